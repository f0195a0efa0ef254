/*
 * Serves cached channel lists through readThrough, which returns a kept value while its generation
 * still matches and otherwise fetches from the store, keeping the answer only if no invalidation
 * happened meanwhile. Entry views follow m_viewGeneration and section views follow
 * m_sectionGeneration; invalidateEntryViews bumps both because it also calls dropSectionViews.
 */
#include "presentation/providers/derived_value_cache.h"

#include <QPointer>

#include "data/services/local_database_service.h"

namespace stellacast {

namespace {

QCoro::Task<QList<ChannelItem>> readRecentlyWatched(LocalDatabaseService* db) {
    const QStringList ids = co_await db->getRecentlyWatchedChannelIds();
    co_return co_await db->getChannelsByIds(ids);
}

}  // namespace

QCoro::Task<QList<ChannelItem>> DerivedValueCache::readThrough(View* view,
                                                               const quint64* generation,
                                                               Fetch fetch) {
    // A kept value counts only while its recorded generation equals the current counter; for
    // example, a value stored at 3 is fetched again once an invalidation has moved the counter to
    // 4.
    if (view->value && view->generation == *generation) co_return *view->value;
    // The cache can be destroyed while the fetch is suspended, so self is checked before view or
    // generation, which point into it, are read again.
    QPointer<DerivedValueCache> self(this);
    const quint64 asked = *generation;
    QList<ChannelItem> value = co_await fetch();
    // If an invalidation bumped the counter during the fetch, asked no longer matches, and the
    // answer is returned without being kept.
    if (self && asked == *generation) {
        view->value = value;
        view->generation = asked;
    }
    co_return value;
}

QCoro::Task<QList<ChannelItem>> DerivedValueCache::recentlyWatched(LocalDatabaseService& db) {
    LocalDatabaseService* store = &db;
    return readThrough(&m_recentlyWatched, &m_viewGeneration,
                       [store] { return readRecentlyWatched(store); });
}

QCoro::Task<QList<ChannelItem>> DerivedValueCache::favoriteChannels(LocalDatabaseService& db) {
    LocalDatabaseService* store = &db;
    return readThrough(&m_favorites, &m_viewGeneration,
                       [store] { return store->getFavoriteChannels(); });
}

QCoro::Task<QList<ChannelItem>> DerivedValueCache::channelsByCategory(LocalDatabaseService& db,
                                                                      ContentCategory section) {
    LocalDatabaseService* store = &db;
    return readThrough(&m_bySection[size_t(enumIndex(section))], &m_sectionGeneration,
                       [store, section] { return store->getChannelsPaged(section); });
}

void DerivedValueCache::invalidateEntryViews() {
    ++m_viewGeneration;
    m_recentlyWatched.value.reset();
    m_favorites.value.reset();
    dropSectionViews();
    emit entryViewsInvalidated();
}

void DerivedValueCache::dropSectionViews() {
    ++m_sectionGeneration;
    for (View& view : m_bySection) view.value.reset();
}

void DerivedValueCache::setPlaylistLoading(const QString& id, bool loading) {
    // No change and no signal when the id is already in the requested state, so repeating a call
    // with the same flag does nothing.
    if (m_loading.contains(id) == loading) return;
    if (loading)
        m_loading.insert(id);
    else
        m_loading.remove(id);
    emit playlistLoadingChanged();
}

}  // namespace stellacast
