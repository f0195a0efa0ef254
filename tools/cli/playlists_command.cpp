// stellacast-cli playlists [--show-secrets]
// Opens the current user's store (creating or upgrading it as the player would) and prints each
// stored playlist as one JSON object per line in its map form. Xtream passwords, and passwords
// inside an M3U address, are shown as "***" so that a listing can be pasted into a bug report;
// --show-secrets prints them as stored.

#include <QCoro/QCoroTask>
#include <QRegularExpression>

#include "cli_command.h"
#include "core/utils/error.h"
#include "data/services/keychain_secure_store.h"
#include "data/services/local_database_service.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "playlists [--show-secrets]";

// A password in the address's query ("password=..."), or in its user part ("user:pw@host").
QString maskedAddress(QString address) {
    static const QRegularExpression queryPassword(QStringLiteral("([?&;]password=)[^&#;]*"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userPassword(
        QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*://[^/?#@:]*:)[^/?#@]*@"));
    address.replace(queryPassword, QStringLiteral("\\1***"));
    address.replace(userPassword, QStringLiteral("\\1***@"));
    return address;
}

MapForm maskedForm(const Playlist& playlist) {
    MapForm form = playlist.toJson();
    for (auto& [key, value] : form) {
        if (key == QLatin1String("xtream_password") && !value.toString().isEmpty())
            value = QStringLiteral("***");
        else if (key == QLatin1String("m3u_url") && !value.isNull())
            value = maskedAddress(value.toString());
    }
    return form;
}

QCoro::Task<int> listPlaylists(QStringList args) {
    const bool showSecrets = args.removeAll(QStringLiteral("--show-secrets")) > 0;
    if (!args.isEmpty()) throw Error(QStringLiteral("usage: stellacast-cli %1").arg(kUsage));
    // The real keyring: passwords that live there count as set. Without a keyring (no session
    // bus, nothing unlocked) reads fail fast and the store falls back to the rows.
    KeychainSecureStore secureStore;
    LocalDatabaseService db(secureStore);
    db.setReadOnlyFallback(true);
    const QList<Playlist> playlists = co_await db.getPlaylists();
    for (const Playlist& playlist : playlists)
        printLine(toJsonLine(showSecrets ? playlist.toJson() : maskedForm(playlist)));
    co_return 0;
}

const CliCommandRegistration registration{
    {"playlists", "playlists [--show-secrets]  list the stored playlists, one JSON object per line",
     listPlaylists}};

}  // namespace
}  // namespace stellacast::cli
