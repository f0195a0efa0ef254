#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

namespace stellacast {

// The home clock's texts; fixed English names, whatever the system locale.
// "Fri, 03.Jan.2025"
QString clockDateLine(const QDateTime& now);
// "09:05:07", or "09:05" without seconds; always 24-hour.
QString clockTimeLine(const QDateTime& now, bool withSeconds);
// The classic clock's third line, "Playlist expires: 31/12/2025"; empty without a date.
QString expiryClockLine(const std::optional<QDate>& expiry);
// The expiry pill: "Playlist Expiry: " and "…" while loading, "N/A" without a date, else
// "Friday 3, Jan 2025".
QString expiryPillText(bool loading, const std::optional<QDate>& expiry);

// One layout's clock: takes the local time when made and again every second while it lives.
// Each home layout makes its own, so the timer goes with the layout.
class HomeClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY ticked)
    Q_PROPERTY(QString timeLine READ timeLine NOTIFY ticked)
    Q_PROPERTY(QString shortTimeLine READ shortTimeLine NOTIFY ticked)
public:
    explicit HomeClock(QObject* parent = nullptr);

    QString dateLine() const { return clockDateLine(m_now); }
    QString timeLine() const { return clockTimeLine(m_now, true); }
    QString shortTimeLine() const { return clockTimeLine(m_now, false); }
    QDateTime now() const { return m_now; }
    bool isTicking() const { return m_timer.isActive(); }

    // Tests: where the time comes from; read at once.
    void setClock(std::function<QDateTime()> clock);

signals:
    void ticked();

private:
    void tick();

    std::function<QDateTime()> m_clock;
    QDateTime m_now;
    QTimer m_timer;
};

}  // namespace stellacast
