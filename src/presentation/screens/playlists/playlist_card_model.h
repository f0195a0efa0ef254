#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>

#include "data/models/playlist.h"

namespace stellacast {

// The cards of the playlists grid, one per playlist in list order, then the add card. A change
// that keeps the same playlists in the same order updates the rows in place, so the grid keeps
// its focus.
class PlaylistCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole,
        HasPinRole,
        LoadingRole,
        ConnectedRole,
        IsAddCardRole
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void update(const QList<Playlist>& playlists, const QSet<QString>& loadingIds);
    const QList<Playlist>& playlists() const { return m_playlists; }

    // "🔒 Protected", else the Xtream host or the M3U address (or the type's name).
    static QString subtitle(const Playlist& playlist);

private:
    QList<Playlist> m_playlists;
    QSet<QString> m_loading;
};

}  // namespace stellacast
