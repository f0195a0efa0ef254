// stellacast-cli playlists
// Opens the current user's store (creating or upgrading it as the player would) and prints each
// stored playlist as one JSON object per line in its map form. Xtream passwords are shown as
// "***" so that a listing can be pasted into a bug report.

#include <QCoro/QCoroTask>

#include "cli_command.h"
#include "core/utils/error.h"
#include "data/services/keychain_secure_store.h"
#include "data/services/local_database_service.h"

namespace stellacast::cli {
namespace {

constexpr const char* kUsage = "playlists";

MapForm maskedForm(const Playlist& playlist) {
    MapForm form = playlist.toJson();
    for (auto& [key, value] : form)
        if (key == QLatin1String("xtream_password") && !value.toString().isEmpty())
            value = QStringLiteral("***");
    return form;
}

QCoro::Task<int> listPlaylists(QStringList args) {
    if (!args.isEmpty()) throw Error(QStringLiteral("usage: stellacast-cli %1").arg(kUsage));
    // The real keyring: passwords that live there count as set. Without a keyring (no session
    // bus, nothing unlocked) reads fail fast and the store falls back to the rows.
    KeychainSecureStore secureStore;
    LocalDatabaseService db(secureStore);
    const QList<Playlist> playlists = co_await db.getPlaylists();
    for (const Playlist& playlist : playlists) printLine(toJsonLine(maskedForm(playlist)));
    co_return 0;
}

const CliCommandRegistration registration{
    {"playlists", "playlists          list the stored playlists, one JSON object per line",
     listPlaylists}};

}  // namespace
}  // namespace stellacast::cli
