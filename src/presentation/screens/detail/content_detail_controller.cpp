/*
 * Backs a detail page for one entry or series. The page sets the container, entry, sibling entries
 * and optional series, then start() runs loadDetails and loadFavoriteState once. Details come from
 * m_loader, which defaults to sourceLoader's Xtream fetch, and the display getters read m_details
 * with fallbacks to the entry or series. act() opens a series' seasons or plays the entry through
 * playChannel. Every coroutine checks itself again through a QPointer and alive() after each
 * await.
 */
#include "presentation/screens/detail/content_detail_controller.h"

#include <QDebug>
#include <QDesktopServices>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "build_settings.h"
#include "data/services/local_database_service.h"
#include "data/services/playlist_parser_service.h"
#include "presentation/screens/browse/entry_actions.h"
#include "presentation/screens/browse/source_playlist.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/route.h"

namespace stellacast {

namespace {

// The details an Xtream Codes account keeps for a series (series id) or a movie or episode
// (stream id); none for every other source. Never fails.
QCoro::Task<std::optional<ContentDetails>> fetchSourceDetails(QPointer<AppContainer> container,
                                                              std::optional<QString> playlistId,
                                                              std::optional<QString> seriesId,
                                                              std::optional<QString> streamId) {
    // Errors from the playlist lookup or the parser are logged and turned into no details, so
    // callers only ever see nullopt.
    try {
        // The sole-playlist fallback applies only to series lookups.
        const auto playlist = co_await findSourcePlaylist(container, playlistId, bool(seriesId));
        if (!container || !playlist || playlist->type != PlaylistType::xtream)
            co_return std::nullopt;
        auto& parser = container->service<PlaylistParserService>();
        // A series id takes precedence over a stream id.
        if (seriesId) co_return co_await parser.fetchXtreamSeriesDetails(*playlist, *seriesId);
        if (streamId) co_return co_await parser.fetchXtreamVodDetails(*playlist, *streamId);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read the details of an entry:" << e.what();
    }
    co_return std::nullopt;
}

// An empty map returns nothing without parsing; a parse error is logged and also returns nothing.
std::optional<ChannelItem> entryFrom(const QVariantMap& map) {
    if (map.isEmpty()) return std::nullopt;
    try {
        return ChannelItem::fromJson(map);
    } catch (const std::exception& e) {
        qWarning().noquote() << "A detail page was opened with an unreadable entry:" << e.what();
        return std::nullopt;
    }
}

}  // namespace

// The trailer opener defaults to the desktop URL handler.
ContentDetailController::ContentDetailController(QObject* parent)
    : QObject(parent), m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

void ContentDetailController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    m_container = container;
    emit containerChanged();
}

void ContentDetailController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    emit shownChanged();
}

void ContentDetailController::setEntry(const QVariantMap& entry) {
    // An unreadable entry clears the current one rather than keeping the previous entry.
    m_entry = entryFrom(entry);
    emit subjectChanged();
}

void ContentDetailController::setEntries(const QVariantList& entries) {
    // The raw maps are kept as given, while unreadable ones are dropped from m_entries, so the two
    // lists can differ in length.
    m_entryMaps = entries;
    m_entries.clear();
    for (const QVariant& map : entries)
        if (auto item = entryFrom(map.toMap())) m_entries.append(*item);
    emit subjectChanged();
}

void ContentDetailController::setSeries(const QVariantMap& series) {
    m_series.reset();
    // Without a non-empty series_id the page has no series, and any earlier one stays cleared.
    if (!series.value(QStringLiteral("series_id")).toString().isEmpty())
        m_series = SeriesItem::fromRow(series);
    emit subjectChanged();
}

QVariantMap ContentDetailController::entryMap() const {
    return m_entry ? toVariantMap(m_entry->toJson()) : QVariantMap();
}

QVariantMap ContentDetailController::seriesMap() const {
    return m_series ? m_series->toRow() : QVariantMap();
}

bool ContentDetailController::isSeries() const {
    // A page counts as a series either through a set series or through an entry of series
    // category.
    return m_series || (m_entry && m_entry->category == ContentCategory::series);
}

QString ContentDetailController::title() const {
    if (m_series) return m_series->title;
    return m_entry ? m_entry->name : QString();
}

QString ContentDetailController::poster() const {
    if (m_series) return m_series->poster.value_or(QString());
    return m_entry ? m_entry->logoUrl.value_or(QString()) : QString();
}

QString ContentDetailController::backdrop() const {
    // An empty backdrop counts as missing and falls back to the poster.
    if (m_details && m_details->backdrop && !m_details->backdrop->isEmpty())
        return *m_details->backdrop;
    return poster();
}

QString ContentDetailController::actionLabel() const {
    return isSeries() ? QStringLiteral("View Seasons") : QStringLiteral("Watch Now");
}

QString ContentDetailController::actionIcon() const {
    return isSeries() ? QStringLiteral("video_library") : QStringLiteral("play_arrow");
}

QString ContentDetailController::favoriteKey() const {
    if (m_series) return m_series->seriesId;
    if (!m_entry) return {};
    // A series entry's favorite is keyed by its series id, matching a series page. Without one the
    // key is empty, and loadFavoriteState and flipFavorite do nothing.
    if (m_entry->category == ContentCategory::series) return m_entry->seriesId.value_or(QString());
    return m_entry->id;
}

QString ContentDetailController::year() const {
    return m_details && m_details->releaseDate ? yearOf(*m_details->releaseDate) : QString();
}

QString ContentDetailController::genre() const {
    return m_details ? m_details->genre.value_or(QString()) : QString();
}

bool ContentDetailController::hasRating() const {
    return m_details && m_details->rating;
}

int ContentDetailController::filledStars() const {
    return hasRating() ? starsFor(*m_details->rating) : 0;
}

QString ContentDetailController::ratingText() const {
    // Example: 3.456 shows as "3.46".
    return hasRating() ? QString::number(*m_details->rating, 'f', 2) : QString();
}

QString ContentDetailController::duration() const {
    return m_details ? m_details->duration.value_or(QString()) : QString();
}

QString ContentDetailController::dateAdded() const {
    return m_details ? m_details->added.value_or(QString()) : QString();
}

QString ContentDetailController::plot() const {
    if (m_details && m_details->plot && !m_details->plot->trimmed().isEmpty())
        return *m_details->plot;
    // A blank or whitespace-only plot counts as missing.
    return QStringLiteral("No description available.");
}

QVariantList ContentDetailController::cast() const {
    QVariantList list;
    if (!m_details) return list;
    for (const QString& name : m_details->cast)
        list.append(QVariantMap{{QStringLiteral("name"), name.trimmed()},
                                {QStringLiteral("initials"), initialsOf(name)}});
    return list;
}

bool ContentDetailController::hasTrailer() const {
    return m_details && m_details->trailer && !m_details->trailer->trimmed().isEmpty();
}

QString ContentDetailController::yearOf(const QString& date) {
    // Example: "2019-05-01" gives "2019"; a shorter string comes back whole.
    return date.left(4);
}

QString ContentDetailController::initialsOf(const QString& name) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Example: "  jean  luc picard" gives "JL". A blank name gives "?".
    const QStringList words = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    QString initials;
    for (int i = 0; i < std::min<qsizetype>(2, words.size()); ++i) initials += words[i].at(0);
    return initials.isEmpty() ? QStringLiteral("?") : initials.toUpper();
}

int ContentDetailController::starsFor(double rating) {
    // Example: 4.5 rounds to 5, 7.8 rounds to 8 and is clamped to 5, and negatives become 0.
    return std::clamp(int(std::lround(rating)), 0, 5);
}

std::optional<QUrl> ContentDetailController::trailerAddress(const QString& value,
                                                            const QString& siteBase) {
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // A value not starting with "http" is treated as a video id. It is percent-encoded and
    // appended after siteBase and "/watch?v=".
    const QString address = trimmed.startsWith(QLatin1String("http"))
                                ? trimmed
                                : siteBase + QStringLiteral("/watch?v=") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(trimmed));
    const QUrl url(address, QUrl::StrictMode);
    // An address needs a scheme and a host to be returned.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return url;
}

// The loader captures copies, so it does not read the controller's current fields when it runs.
ContentDetailController::DetailsLoader ContentDetailController::sourceLoader() const {
    QPointer<AppContainer> container = m_container;
    std::optional<QString> playlistId;
    std::optional<QString> seriesId;
    std::optional<QString> streamId;
    if (m_series) {
        playlistId = m_series->playlistId;
        seriesId = m_series->seriesId;
    } else if (m_entry) {
        playlistId = m_entry->playlistId;
        if (m_entry->category == ContentCategory::series)
            seriesId = m_entry->seriesId;
        else
            streamId = m_entry->streamId;
        // A series entry without a series id gets an empty loader, and loadDetails then ends with
        // no details.
        if (m_entry->category == ContentCategory::series && !seriesId) return {};
    }
    return [container, playlistId, seriesId, streamId] {
        return fetchSourceDetails(container, playlistId, seriesId, streamId);
    };
}

void ContentDetailController::start() {
    // Runs once per controller; m_started is never cleared here.
    if (m_started || !alive()) return;
    m_started = true;
    // Both coroutines start without being awaited, so the two loads proceed side by side.
    loadDetails();
    loadFavoriteState();
}

QCoro::Task<void> ContentDetailController::loadDetails() {
    QPointer<ContentDetailController> self(this);
    // A loader already present is kept; sourceLoader is built only when none is set.
    if (!m_loader) m_loader = sourceLoader();
    std::optional<ContentDetails> details;
    if (m_loader) {
        try {
            auto load = m_loader();
            details = co_await std::move(load);
        } catch (const std::exception& e) {
            qWarning().noquote() << "Could not load the details of an entry:" << e.what();
        }
    }
    if (!self || !self->alive()) co_return;
    // A failed or empty load still ends the loading state, so the page shows its fallbacks.
    m_details = std::move(details);
    m_loading = false;
    emit detailsChanged();
}

QCoro::Task<void> ContentDetailController::loadFavoriteState() {
    const QString key = favoriteKey();
    if (key.isEmpty() || !alive()) co_return;
    QPointer<ContentDetailController> self(this);
    QStringList ids;
    try {
        ids = co_await m_container->service<LocalDatabaseService>().getFavoriteIds();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read the favorites:" << e.what();
        co_return;
    }
    if (!self || !self->alive()) co_return;
    // The page shows a favorite exactly when its key appears among the stored favorite ids.
    m_favorite = ids.contains(key);
    emit favoriteChanged();
}

QCoro::Task<void> ContentDetailController::flipFavorite() {
    const QString key = favoriteKey();
    if (key.isEmpty() || !alive()) co_return;
    QPointer<ContentDetailController> self(this);
    // The container is held separately because the page may close while the write runs. Entry
    // views are still invalidated in that case.
    QPointer<AppContainer> container = m_container;
    // The new flag comes from the state before the await, not after.
    const bool flag = !m_favorite;
    try {
        co_await container->service<LocalDatabaseService>().setFavorite(key, flag);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not change a favorite:" << e.what();
        co_return;
    }
    if (!container) co_return;
    container->invalidateEntryViews();
    if (!self || !self->alive()) co_return;
    m_favorite = flag;
    emit favoriteChanged();
    if (Notices* notices = container->notices())
        notices->show(flag ? QStringLiteral("Added to favorites")
                           : QStringLiteral("Removed from favorites"));
}

void ContentDetailController::openTrailer() {
    if (!hasTrailer() || !alive()) return;
    // The base address for bare video ids comes from the build settings.
    const auto url = trailerAddress(*m_details->trailer, QString::fromUtf8(build::kTrailerBaseUrl));
    if (!url) return;
    if (m_opener && m_opener(*url)) return;
    // The notice appears when the opener is missing or reports failure.
    if (Notices* notices = m_container->notices())
        notices->show(QStringLiteral("Could not open trailer"));
}

QCoro::Task<void> ContentDetailController::act() {
    if (!alive()) co_return;
    std::optional<SeriesItem> series = m_series;
    // A series-category entry with a series id becomes a minimal SeriesItem. Its title is the
    // series title or, without one, the entry name.
    if (!series && m_entry && m_entry->category == ContentCategory::series && m_entry->seriesId) {
        SeriesItem made;
        made.seriesId = *m_entry->seriesId;
        made.title = m_entry->seriesTitle.value_or(m_entry->name);
        made.poster = m_entry->logoUrl;
        made.groupName = m_entry->groupName;
        made.playlistId = m_entry->playlistId;
        series = made;
    }
    if (series) {
        Navigator* navigator = m_container->navigator();
        if (!navigator) co_return;
        Route route = Route::seriesDetail(*series);
        co_await navigator->push(std::move(route));
        co_return;
    }
    if (!m_entry) co_return;
    QList<ChannelItem> list = m_entries;
    // Without sibling entries, the player gets a one-entry list.
    if (list.isEmpty()) list.append(*m_entry);
    // playChannel passes the parental gate again and picks an outside or in-app player.
    co_await playChannel(m_container, *m_entry, std::move(list));
}

}  // namespace stellacast
