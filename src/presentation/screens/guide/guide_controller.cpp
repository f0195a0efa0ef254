/*
 * Serves one channel's short guide. setChannel parses the map and resets every answer; fetchNow
 * and fetchGuide then ask EpgService for the current programme and for the sheet's listing. Each
 * fetch notes m_generation before it awaits, and drops its answer if the channel changed or the
 * object was destroyed meanwhile. programmes() builds its rows from the stored list each time it
 * is read, using the injected clock or the system's.
 */
#include "presentation/screens/guide/guide_controller.h"

#include <QDebug>

#include "data/services/epg_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/services/route.h"
#include "presentation/services/sheets.h"

namespace stellacast {

GuideController::GuideController(QObject* parent) : QObject(parent) {}

void GuideController::setChannel(const QVariantMap& channel) {
    // An equal map returns before any signal, so rebinding the same channel neither clears the
    // answers nor asks views to reload.
    if (channel == m_channelMap) return;
    m_channelMap = channel;
    // Bumping the generation makes fetches still waiting for the old channel discard their
    // answers.
    ++m_generation;
    m_now.reset();
    m_programmes.clear();
    m_channel.reset();
    try {
        // An empty or unreadable map leaves m_channel empty, and both fetches then return at once.
        if (!channel.isEmpty()) m_channel = ChannelItem::fromJson(channel);
    } catch (const std::exception& e) {
        qWarning().noquote() << "A guide was asked for an unreadable channel:" << e.what();
    }
    emit channelChanged();
    emit changed();
}

QDateTime GuideController::now() const {
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

double GuideController::nowProgress() const {
    return m_now ? m_now->progress(now()) : 0.0;
}

QCoro::Task<void> GuideController::fetchNow() {
    if (!m_container || !m_channel) co_return;
    // Without its playlist among the loaded ones the line shows nothing.
    const std::optional<Playlist> playlist = m_container->playlistById(m_channel->playlistId);
    if (!playlist) co_return;
    QPointer<GuideController> self(this);
    const quint64 generation = m_generation;
    EpgService& epg = m_container->service<EpgService>();
    const std::optional<EpgProgram> answer = co_await epg.fetchNowPlaying(*playlist, *m_channel);
    if (!self || generation != m_generation) co_return;
    m_now = answer;
    emit changed();
}

QCoro::Task<void> GuideController::fetchGuide() {
    if (!m_container || !m_channel) co_return;
    QPointer<GuideController> self(this);
    const quint64 generation = m_generation;
    const std::optional<Playlist> playlist = m_container->playlistById(m_channel->playlistId);
    // Without the playlist the listing is emptied rather than left over from an earlier answer.
    if (!playlist) {
        m_programmes.clear();
        emit changed();
        co_return;
    }
    m_loading = true;
    emit changed();
    EpgService& epg = m_container->service<EpgService>();
    QList<EpgProgram> answer =
        co_await epg.fetchShortEpg(*playlist, *m_channel, EpgService::kGuideSheetLimit);
    if (!self || generation != m_generation) co_return;
    m_programmes = std::move(answer);
    m_loading = false;
    emit changed();
}

QVariantList GuideController::programmes() const {
    QVariantList rows;
    const QDateTime at = now();
    // isNow is judged against one clock reading taken before the loop, so every row uses the same
    // moment.
    for (const EpgProgram& p : m_programmes) {
        const QString description = p.description.value_or(QString()).trimmed();
        rows.append(QVariantMap{
            {QStringLiteral("time"), p.start.toTimeZone(m_zone).toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("title"), p.title},
            {QStringLiteral("description"), description},
            {QStringLiteral("isNow"), p.isNow(at)},
        });
    }
    return rows;
}

void GuideController::openSheet() {
    if (!m_container || !m_channel) return;
    // The route carries the map form the channel arrived as, not the parsed item.
    if (Sheets* sheets = m_container->sheets()) sheets->open(Route::guideSheet(m_channelMap));
}

}  // namespace stellacast
