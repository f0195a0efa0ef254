/*
 * Lists the stored playlists as cards followed by one trailing add card, so the row count is the
 * playlist count plus one. update replaces the list and the set of ids still loading: a change in
 * ids or their order resets the model, otherwise only rows whose playlist or loading state changed
 * are reported.
 */
#include "presentation/screens/playlists/playlist_card_model.h"

namespace stellacast {

int PlaylistCardModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_playlists.size()) + 1;
}

QString PlaylistCardModel::subtitle(const Playlist& playlist) {
    // A PIN hides the address; otherwise the host or M3U URL is shown, or the type name when that
    // is missing or empty.
    if (playlist.hasPin) return QStringLiteral("🔒 Protected");
    if (playlist.type == PlaylistType::xtream)
        return playlist.xtreamHost.value_or(QString()).isEmpty() ? QStringLiteral("Xtream Codes")
                                                                 : *playlist.xtreamHost;
    return playlist.m3uUrl.value_or(QString()).isEmpty() ? QStringLiteral("M3U") : *playlist.m3uUrl;
}

QVariant PlaylistCardModel::data(const QModelIndex& index, int role) const {
    // The row equal to the playlist count is the add card, so only rows beyond it are out of
    // range.
    if (!index.isValid() || index.row() > m_playlists.size()) return {};
    if (index.row() == m_playlists.size()) {  // the add card
        switch (role) {
            case IdRole:
            case NameRole:
            case SubtitleRole:
                return QString();
            case IsAddCardRole:
                return true;
            default:
                // HasPin, Loading and Connected are all false for the add card.
                return false;
        }
    }
    const Playlist& p = m_playlists.at(index.row());
    switch (role) {
        case IdRole:
            return p.id;
        case NameRole:
            return p.name;
        case SubtitleRole:
            return subtitle(p);
        case HasPinRole:
            return p.hasPin;
        case LoadingRole:
            return m_loading.contains(p.id);
        case ConnectedRole:
            // Connected means the playlist has been refreshed at least once.
            return p.lastRefreshedAt.has_value();
        case IsAddCardRole:
            return false;
        default:
            return {};
    }
}

QHash<int, QByteArray> PlaylistCardModel::roleNames() const {
    return {{IdRole, "playlistId"},      {NameRole, "name"},       {SubtitleRole, "subtitle"},
            {HasPinRole, "hasPin"},      {LoadingRole, "loading"}, {ConnectedRole, "connected"},
            {IsAddCardRole, "isAddCard"}};
}

void PlaylistCardModel::update(const QList<Playlist>& playlists, const QSet<QString>& loadingIds) {
    bool sameRows = playlists.size() == m_playlists.size();
    // Two lists of five cards with the same ids in the same order keep their rows; a moved, added
    // or removed playlist resets the model.
    for (qsizetype i = 0; sameRows && i < playlists.size(); ++i)
        sameRows = playlists.at(i).id == m_playlists.at(i).id;
    if (!sameRows) {
        beginResetModel();
        m_playlists = playlists;
        m_loading = loadingIds;
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < playlists.size(); ++i) {
        const QString& id = playlists.at(i).id;
        const bool changed = !(playlists.at(i) == m_playlists.at(i)) ||
                             m_loading.contains(id) != loadingIds.contains(id);
        m_playlists[i] = playlists.at(i);
        // The add card never needs a notice here, as it stays last and its values are fixed.
        if (changed) emit dataChanged(index(int(i)), index(int(i)));
    }
    // Stored after the loop, because the comparison above needs the old set.
    m_loading = loadingIds;
}

}  // namespace stellacast
