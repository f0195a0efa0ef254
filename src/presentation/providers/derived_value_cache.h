#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "data/models/channel.h"
#include "data/models/enums.h"

namespace stellacast {

class LocalDatabaseService;

// Values the state container derives from the store and keeps until they are invalidated: the
// recently watched and favourite entries, the first page of each section, and the set of
// playlists being loaded. An answer that arrives after an invalidation is handed to its reader
// but not kept.
class DerivedValueCache : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<QList<ChannelItem>> recentlyWatched(LocalDatabaseService& db);
    QCoro::Task<QList<ChannelItem>> favoriteChannels(LocalDatabaseService& db);
    // Read again after every change of the playlist list (dropSectionViews).
    QCoro::Task<QList<ChannelItem>> channelsByCategory(LocalDatabaseService& db,
                                                       ContentCategory section);
    // Forgets every entry view, so that the next reader queries the store again.
    void invalidateEntryViews();
    // Forgets the per-section views only.
    void dropSectionViews();

    const QSet<QString>& playlistLoading() const { return m_loading; }
    void setPlaylistLoading(const QString& id, bool loading);

signals:
    void entryViewsInvalidated();
    void playlistLoadingChanged();

private:
    using Fetch = std::function<QCoro::Task<QList<ChannelItem>>()>;
    struct View {
        std::optional<QList<ChannelItem>> value;
        quint64 generation = 0;
    };
    QCoro::Task<QList<ChannelItem>> readThrough(View* view, const quint64* generation,
                                                Fetch fetch);

    View m_recentlyWatched;
    View m_favorites;
    std::array<View, 4> m_bySection;  // by ContentCategory
    quint64 m_viewGeneration = 0;
    quint64 m_sectionGeneration = 0;  // the section views also follow the playlist list
    QSet<QString> m_loading;
};

}  // namespace stellacast
