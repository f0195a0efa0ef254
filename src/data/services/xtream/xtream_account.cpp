/*
 * Builds the request and stream addresses of an Xtream Codes account from a stored playlist.
 * fromPlaylist trims the host and turns missing fields into empty text. apiUrl and streamAddress
 * then only join the parts, and apiUrl percent-encodes the query values itself.
 */
#include "data/services/xtream/xtream_account.h"

#include "data/models/playlist.h"

namespace stellacast {

namespace {

// Query values encoded as HTML forms encode them: unreserved characters stay, a space becomes
// "+", everything else is percent-encoded as UTF-8.
void appendQueryValue(QByteArray& out, const QString& value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char c : value.toUtf8()) {
        // Bytes are read as unsigned so that UTF-8 bytes above 0x7F index the hex table correctly.
        // Example: "a b/é" gives "a+b%2F%C3%A9".
        const auto byte = uchar(c);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                                byte == '.' || byte == '!' || byte == '~' || byte == '*' ||
                                byte == '\'' || byte == '(' || byte == ')';
        if (unreserved) {
            out += char(byte);
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
}

}  // namespace

XtreamAccount XtreamAccount::fromPlaylist(const Playlist& playlist) {
    XtreamAccount account;
    account.base = playlist.xtreamHost.value_or(QString());
    if (account.base.endsWith(QLatin1Char('/'))) account.base.chop(1);
    account.username = playlist.xtreamUsername.value_or(QString());
    account.password = playlist.xtreamPassword.value_or(QString());
    return account;
}

QUrl XtreamAccount::apiUrl(const QString& action,
                           const QList<std::pair<QString, QString>>& extra) const {
    QByteArray query;
    const auto add = [&query](QLatin1String key, const QString& value) {
        if (!query.isEmpty()) query += '&';
        query += key.latin1();
        query += '=';
        appendQueryValue(query, value);
    };
    add(QLatin1String("username"), username);
    add(QLatin1String("password"), password);
    // The action is left out when it is empty, which is how the bare login request is made.
    if (!action.isEmpty()) add(QLatin1String("action"), action);
    for (const auto& [key, value] : extra) {
        // Extra keys go in as Latin-1 without any encoding; only their values are encoded.
        const QByteArray latin = key.toLatin1();
        add(QLatin1String(latin), value);
    }
    QUrl url(base + QStringLiteral("/player_api.php"));
    // The query is already encoded, and StrictMode takes it as given.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QString XtreamAccount::streamAddress(QStringView kind, QStringView id,
                                     QStringView extension) const {
    QString address;
    // The buffer is sized for all the parts plus their separators, so the appends below do not
    // keep reallocating.
    address.reserve(base.size() + kind.size() + username.size() + password.size() + id.size() +
                    extension.size() + 6);
    address += base;
    address += u'/';
    address += kind;
    address += u'/';
    address += username;
    address += u'/';
    address += password;
    address += u'/';
    address += id;
    address += u'.';
    address += extension;
    return address;
}

}  // namespace stellacast
