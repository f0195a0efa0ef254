#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace stellacast {

struct Playlist;

// The parts of an Xtream Codes account every request is built from: the server base (the
// stored host with one trailing "/" removed), the username and the password (missing counts as
// empty). The password is part of every request address and every stream address, so neither
// kind of address may ever reach a message, a log or stderr.
struct XtreamAccount {
    QString base;
    QString username;
    QString password;

    static XtreamAccount fromPlaylist(const Playlist& playlist);

    // base + "/player_api.php" with "username", "password", then "action" when given, then the
    // extra keys in order.
    QUrl apiUrl(const QString& action = {},
                const QList<std::pair<QString, QString>>& extra = {}) const;

    // base, "/<kind>/", username, "/", password, "/", id, ".", extension.
    QString streamAddress(QStringView kind, QStringView id, QStringView extension) const;
};

}  // namespace stellacast
