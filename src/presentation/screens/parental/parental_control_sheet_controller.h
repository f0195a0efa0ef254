#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace stellacast {

class AppContainer;

// The parental control sheet: whether a PIN protects adult categories, and setting, changing
// and removing it. Every action asks for the current PIN first (or sets up a first one).
class ParentalControlSheetController : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed
                   REQUIRED)
    Q_PROPERTY(bool reading READ isReading NOTIFY changed)
    Q_PROPERTY(bool hasPin READ hasPin NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
public:
    explicit ParentalControlSheetController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isReading() const { return m_reading; }
    bool hasPin() const { return m_hasPin; }
    QString statusText() const;
    QString mainLabel() const;

    // "Change PIN" or "Set PIN".
    Q_INVOKABLE void mainAction();
    Q_INVOKABLE void removePin();

    QCoro::Task<void> readPinState();
    QCoro::Task<void> changeOrSetPin();
    QCoro::Task<void> removePinNow();

signals:
    void changed();

private:
    QPointer<AppContainer> m_container;
    bool m_reading = true;
    bool m_hasPin = false;
    bool m_acting = false;
};

}  // namespace stellacast
