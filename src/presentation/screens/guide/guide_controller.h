#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QVariantList>
#include <functional>

#include "data/models/channel.h"
#include "data/models/epg_program.h"

namespace stellacast {

class AppContainer;

// The short guide of one live channel, for the now-playing line under a channel row and for
// the guide sheet. Only channels of Xtream Codes playlists with a stream id have one; for the
// others the answers stay empty. The channel arrives as its map form.
class GuideController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(stellacast::AppContainer* container MEMBER m_container NOTIFY changed)
    Q_PROPERTY(QVariantMap channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasNow READ hasNow NOTIFY changed)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY changed)
    Q_PROPERTY(double nowProgress READ nowProgress NOTIFY changed)
    // Rows of the sheet: "time" (local HH:mm), "title", "description" (empty when blank), "isNow".
    Q_PROPERTY(QVariantList programmes READ programmes NOTIFY changed)
public:
    explicit GuideController(QObject* parent = nullptr);

    QVariantMap channel() const { return m_channelMap; }
    void setChannel(const QVariantMap& channel);
    bool isLoading() const { return m_loading; }
    bool hasNow() const { return m_now.has_value(); }
    QString nowTitle() const { return m_now ? m_now->title : QString(); }
    double nowProgress() const;
    QVariantList programmes() const;
    const QList<EpgProgram>& programmeList() const { return m_programmes; }

    void setContainer(AppContainer* container) { m_container = container; }
    // The zone the sheet shows times in (the machine's own by default) and the clock; tests
    // set them.
    void setTimeZone(const QTimeZone& zone) { m_zone = zone; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The now-playing line's answer (what the line shows).
    Q_INVOKABLE void loadNowPlaying() { fetchNow(); }
    QCoro::Task<void> fetchNow();
    // The sheet's listing: up to ten programmes.
    Q_INVOKABLE void loadGuide() { fetchGuide(); }
    QCoro::Task<void> fetchGuide();
    // Opens the guide sheet for this channel.
    Q_INVOKABLE void openSheet();

signals:
    void changed();
    // Only a new channel: views reload the programme on it, which must not announce a new
    // channel again (a programme already at hand would loop).
    void channelChanged();

private:
    QDateTime now() const;

    QPointer<AppContainer> m_container;
    QVariantMap m_channelMap;
    std::optional<ChannelItem> m_channel;
    std::optional<EpgProgram> m_now;
    QList<EpgProgram> m_programmes;
    bool m_loading = false;
    quint64 m_generation = 0;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    std::function<QDateTime()> m_clock;
};

}  // namespace stellacast
