/*
 * Fills a series detail page. load reads the seasons from the local store, fetches episodes from
 * the source playlist when there are none, and shows the first season. loadSeason switches to
 * another season. The episodes go to the page model as a single page through givenPage, and
 * loadProgress then fills in watch fractions one episode at a time. load and loadSeason share
 * m_generation, so only the call started last applies its result.
 */
#include "presentation/screens/series/series_detail_controller.h"

#include <QDebug>

#include "core/utils/error_sanitizer.h"
#include "data/services/local_database_service.h"
#include "data/services/playlist_parser_service.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/browse/source_playlist.h"

namespace stellacast {

namespace {

// The page model asks by offset. Only offset 0 returns the list and any later offset returns
// nothing, so the model ends after one page.
QCoro::Task<QList<ChannelItem>> givenPage(QList<ChannelItem> episodes, int offset) {
    if (offset > 0) co_return {};
    co_return episodes;
}

}  // namespace

SeriesDetailController::SeriesDetailController(QObject* parent)
    : QObject(parent), m_episodes(new ChannelPageModel(this)) {}

void SeriesDetailController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    m_container = container;
    emit containerChanged();
}

void SeriesDetailController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    emit shownChanged();
}

void SeriesDetailController::setSeries(const QVariantMap& series) {
    m_series = SeriesItem{};
    // A map without a series_id leaves an empty series, and load then does nothing.
    if (!series.value(QStringLiteral("series_id")).toString().isEmpty())
        m_series = SeriesItem::fromRow(series);
    emit seriesChanged();
}

QString SeriesDetailController::seasonLabel(int season) {
    // Season 0 is labelled "All Episodes", any other number as "Season N".
    return season == 0 ? QStringLiteral("All Episodes") : QStringLiteral("Season %1").arg(season);
}

QVariantList SeriesDetailController::seasonList() const {
    QVariantList list;
    for (int season : m_seasons)
        list.append(QVariantMap{{QStringLiteral("season"), season},
                                {QStringLiteral("label"), seasonLabel(season)}});
    return list;
}

int SeriesDetailController::selectedSeasonRow() const {
    // -1 when no season is selected or the selected one is not listed.
    return m_selectedSeason ? int(m_seasons.indexOf(*m_selectedSeason)) : -1;
}

void SeriesDetailController::showEpisodes(QList<ChannelItem> episodes) {
    // The reader holds its own copy of the list for the page requests.
    m_episodes->reset([episodes](int offset) { return givenPage(episodes, offset); });
    // Progress loads in the background and is not awaited.
    loadProgress();
}

QCoro::Task<void> SeriesDetailController::load() {
    if (!alive() || m_series.seriesId.isEmpty()) co_return;
    QPointer<SeriesDetailController> self(this);
    // Raising the shared counter makes any earlier load or loadSeason drop its result.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    m_canRetry = false;
    emit contentChanged();
    LocalDatabaseService* db = &m_container->service<LocalDatabaseService>();
    const QString id = m_series.seriesId;
    QList<int> seasons;
    QList<ChannelItem> episodes;
    try {
        seasons = co_await db->getSeasons(id);
        if (!self || !self->alive() || generation != m_generation) co_return;
        // A series with no stored seasons is fetched once, and the seasons are reread only if the
        // fetch stored episodes.
        if (seasons.isEmpty()) {
            const bool stored = co_await fetchIfNeeded();
            if (!self || !self->alive() || generation != m_generation) co_return;
            if (stored) seasons = co_await db->getSeasons(id);
        }
        if (!self || !self->alive() || generation != m_generation) co_return;
        // Only the first season's episodes are read. The others load on demand through loadSeason.
        if (!seasons.isEmpty()) episodes = co_await db->getEpisodes(id, seasons.first());
    } catch (const std::exception& e) {
        // A failure keeps whatever seasons and episodes were read before it, then shows them with
        // the error and allows a retry.
        if (!self || !self->alive() || generation != m_generation) co_return;
        m_error = QStringLiteral("Could not load episodes: ") +
                  sanitizeErrorMessage(QString::fromUtf8(e.what()));
        m_canRetry = true;
    }
    if (!self || !self->alive() || generation != m_generation) co_return;
    m_seasons = seasons;
    // The first season listed becomes the selected one.
    m_selectedSeason = seasons.isEmpty() ? std::nullopt : std::optional<int>(seasons.first());
    m_loading = false;
    showEpisodes(std::move(episodes));
    emit contentChanged();
}

QCoro::Task<bool> SeriesDetailController::fetchIfNeeded() {
    QPointer<SeriesDetailController> self(this);
    QPointer<AppContainer> container = m_container;
    // The series is copied so that a setSeries during the awaits cannot change which series is
    // fetched.
    const SeriesItem series = m_series;
    try {
        const auto playlist = co_await findSourcePlaylist(container, series.playlistId, true);
        if (!self || !container) co_return false;
        // With a missing or portal playlist there is no fetch and no error text, so the page
        // simply shows no seasons.
        if (!playlist || playlist->type == PlaylistType::portal) co_return false;
        auto& parser = container->service<PlaylistParserService>();
        QList<ChannelItem> fetched;
        if (playlist->type == PlaylistType::xtream)
            fetched = co_await parser.fetchXtreamSeriesEpisodes(
                series.poster, series.groupName, *playlist, series.seriesId, series.title);
        else
            fetched = co_await parser.fetchM3uSeriesEpisodes(*playlist, series.seriesId);
        if (!self || !container) co_return false;
        // No episodes sets a message but not the retry flag.
        if (fetched.isEmpty()) {
            m_error = QStringLiteral("No episodes found for this series.");
            co_return false;
        }
        co_await container->service<LocalDatabaseService>().replaceSeriesEpisodes(series.seriesId,
                                                                                  fetched);
        co_return true;
    } catch (const std::exception& e) {
        // A thrown error sets the text and allows a retry. load then finds no seasons and shows
        // that error.
        if (!self) co_return false;
        m_error = QStringLiteral("Could not load episodes: ") +
                  sanitizeErrorMessage(QString::fromUtf8(e.what()));
        m_canRetry = true;
    }
    co_return false;
}

QCoro::Task<void> SeriesDetailController::loadSeason(int season) {
    if (!alive() || !m_seasons.contains(season)) co_return;
    QPointer<SeriesDetailController> self(this);
    const quint64 generation = ++m_generation;
    m_loading = true;
    emit contentChanged();
    QList<ChannelItem> episodes;
    try {
        episodes = co_await m_container->service<LocalDatabaseService>().getEpisodes(
            m_series.seriesId, season);
    } catch (const std::exception& e) {
        // A failed read is only logged. The season still becomes selected, with an empty list.
        qWarning().noquote() << "Could not read the episodes of a season:" << e.what();
    }
    if (!self || !self->alive() || generation != m_generation) co_return;
    m_selectedSeason = season;
    m_loading = false;
    showEpisodes(std::move(episodes));
    emit contentChanged();
}

QCoro::Task<void> SeriesDetailController::play(int row) {
    const ChannelItem* picked = m_episodes->at(row);
    if (!picked || !alive()) co_return;
    const ChannelItem episode = *picked;
    // The episode is copied before the await and played along with the episode list on display.
    co_await playChannel(m_container, episode, m_episodes->entries());
}

QCoro::Task<void> SeriesDetailController::loadProgress() {
    if (!alive()) co_return;
    QPointer<SeriesDetailController> self(this);
    LocalDatabaseService* db = &m_container->service<LocalDatabaseService>();
    QStringList ids;
    for (const ChannelItem& item : m_episodes->entries()) ids << item.id;
    // The ids are taken before the first await, and one failed read stops the remaining lookups.
    for (const QString& id : ids) {
        std::optional<double> fraction;
        try {
            fraction = co_await db->getWatchProgressFraction(id);
        } catch (const std::exception&) {
            co_return;
        }
        // Only destruction is checked, so progress may still be written after the screen is
        // hidden.
        if (!self) co_return;
        if (fraction) m_episodes->setProgress(id, *fraction);
    }
}

}  // namespace stellacast
