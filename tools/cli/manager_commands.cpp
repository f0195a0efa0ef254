// Commands that go through the player's playlist manager, so the command line and the app
// behave alike; each prints JSON, and {"error": ...} with exit status 1 on failure.
//   add m3u NAME URL | add xtream NAME HOST USERNAME PASSWORD
//   delete PLAYLIST_ID | load PLAYLIST_ID | device | sync
// Progress of a load goes to stderr. Given before the command, --no-cloud skips every cloud call.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli_command.h"
#include "cli_manager.h"
#include "cli_store.h"
#include "data/models/map_form.h"
#include "data/services/app_preferences_service.h"
#include "data/services/cloud/device_identity.h"
#include "data/services/keychain_secure_store.h"
#include "data/services/local_database_service.h"
#include "presentation/providers/cloud_sync_scheduler.h"
#include "presentation/providers/playlist_operation_chains.h"
#include "presentation/providers/playlists_notifier.h"
#include "stall_meter.h"

namespace stellacast::cli {

// Set by main for each leading --no-cloud before any command runs; openManagerContainer copies it
// into each container it builds.
bool& cloudDisabled() {
    static bool disabled = false;
    return disabled;
}

// Each call builds a new container with the desktop keyring as its secure store and the app's
// preferences. The cloud flag is read at that moment, so a later change does not reach this
// container.
std::unique_ptr<AppContainer> openManagerContainer() {
    AppContainer::Dependencies dependencies;
    dependencies.makeSecureStore = [] { return std::make_unique<KeychainSecureStore>(); };
    dependencies.makePreferences = [] { return std::make_unique<AppPreferencesService>(); };
    dependencies.cloudDisabled = cloudDisabled();
    return std::make_unique<AppContainer>(std::move(dependencies));
}

// The error goes to stdout as a compact one-line object, like the commands' other output; the
// returned 1 is the exit status.
int printJsonError(const QString& message) {
    QJsonObject error;
    error.insert(QStringLiteral("error"), message);
    printLine(QJsonDocument(error).toJson(QJsonDocument::Compact));
    return 1;
}

namespace {

// The playlist as printed: its map form with the Xtream password masked.
QJsonObject printable(const Playlist& playlist) {
    QJsonObject object;
    for (const auto& [key, value] : playlist.toJson()) {
        // Only a non-empty password is masked, so a row without one still shows it empty; every
        // other value is converted as it stands.
        if (key == QLatin1String("xtream_password") && !value.toString().isEmpty())
            object.insert(key, QStringLiteral("***"));
        else
            object.insert(key, QJsonValue::fromVariant(value));
    }
    return object;
}

void printObject(const QJsonObject& object) {
    printLine(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Waits for the manager's first list, then asks the container for the notifier again and returns
// that one. A manager whose list failed to load becomes an Error with its message.
QCoro::Task<PlaylistsNotifier*> readyManager(AppContainer& container) {
    PlaylistsNotifier* notifier = container.playlists();
    co_await notifier->firstListLoaded();
    notifier = container.playlists();
    if (notifier->state() == PlaylistsNotifier::State::Failed)
        throw Error(notifier->errorMessage());
    co_return notifier;
}

// A linear scan of the manager's loaded list; nothing when no playlist has the id.
std::optional<Playlist> findPlaylist(PlaylistsNotifier* notifier, const QString& id) {
    for (const Playlist& playlist : notifier->list())
        if (playlist.id == id) return playlist;
    return std::nullopt;
}

// Passes a command's status through; a thrown Error or std::exception becomes {"error": message}
// and status 1 instead. Other exceptions are not caught here.
QCoro::Task<int> runGuarded(QCoro::Task<int> task) {
    std::optional<QString> failure;
    try {
        co_return co_await std::move(task);
    } catch (const Error& error) {
        failure = error.message();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return printJsonError(*failure);
}

QCoro::Task<int> addCommand(QStringList args) {
    const QString kind = args.value(0);
    // The argument count must be exact: "add m3u NAME URL" is 3 words and "add xtream NAME HOST
    // USERNAME PASSWORD" is 5. So "add xtream N H U" fails with the usage before any container is
    // built.
    const bool m3u = kind == QLatin1String("m3u") && args.size() == 3;
    const bool xtream = kind == QLatin1String("xtream") && args.size() == 5;
    if (!m3u && !xtream)
        throw Error(
            QStringLiteral("usage: add m3u NAME URL | add xtream NAME HOST USERNAME PASSWORD"));
    auto container = openManagerContainer();
    PlaylistsNotifier* notifier = co_await readyManager(*container);
    Playlist added;
    if (m3u)
        added = co_await notifier->addM3u(args[1], args[2]);
    else
        added = co_await notifier->addXtream(args[1], args[2], args[3], args[4]);
    // The stored row is read back and printed. If it is not found, the playlist that addM3u or
    // addXtream returned is printed instead, both with the password masked.
    const std::optional<Playlist> stored =
        co_await container->service<LocalDatabaseService>().getPlaylist(added.id);
    printObject(printable(stored.value_or(added)));
    co_return 0;
}

QCoro::Task<int> deleteCommand(QStringList args) {
    expectPositional(args, 1, "delete PLAYLIST_ID");
    auto container = openManagerContainer();
    PlaylistsNotifier* notifier = co_await readyManager(*container);
    // The id must be in the manager's list, so an unknown id fails before deletePlaylist is
    // called.
    if (!findPlaylist(notifier, args[0]))
        throw Error(QStringLiteral("No playlist with id %1").arg(args[0]));
    co_await notifier->deletePlaylist(args[0]);
    QJsonObject deleted;
    deleted.insert(QStringLiteral("deleted"), args[0]);
    printObject(deleted);
    co_return 0;
}

QCoro::Task<int> loadCommand(QStringList args) {
    expectPositional(args, 1, "load PLAYLIST_ID");
    auto container = openManagerContainer();
    // The command loads the one playlist asked for: the once-per-run automatic refresh of the
    // other stored playlists counts as done, so it cannot queue ahead of the load.
    container->operationChains().takeAutomaticRefreshCheck();
    PlaylistsNotifier* notifier = co_await readyManager(*container);
    const std::optional<Playlist> playlist = findPlaylist(notifier, args[0]);
    if (!playlist) throw Error(QStringLiteral("No playlist with id %1").arg(args[0]));
    const StallMeter stalls;
    // Progress results print their count to stderr as they arrive. Any other result replaces the
    // kept outcome, so the last final result is the one judged after the load.
    std::optional<PlaylistRefreshResult> outcome;
    QObject::connect(notifier, &PlaylistsNotifier::refreshResults, notifier,
                     [&outcome](const PlaylistRefreshResult& result) {
                         if (result.isProgress()) {
                             std::fprintf(stderr, "received %d\n", result.count().value_or(0));
                             std::fflush(stderr);
                         } else {
                             outcome = result;
                         }
                     });
    co_await notifier->selectAndLoad(*playlist);
    // A load that returns without a final result, or with a failed one, is an Error; a failure
    // without a message gives an empty one.
    if (!outcome) throw Error(QStringLiteral("The load ended without a result"));
    if (!outcome->isSuccess()) throw Error(outcome->message().value_or(QString()));
    std::fprintf(stderr, "event loop: longest gap %.0f ms (busy %.0f ms)\n",
                 stalls.longestMilliseconds(), stalls.busiestMilliseconds());
    QJsonObject loaded;
    loaded.insert(QStringLiteral("playlist_id"), playlist->id);
    // The entry count comes from the final result, 0 when it has none.
    loaded.insert(QStringLiteral("entries"), outcome->count().value_or(0));
    printObject(loaded);
    // The playlist is loaded from here on; the command ends once the store has built its
    // indexes (closing the store waits for them).
    std::fflush(stdout);
    co_return 0;
}

QCoro::Task<int> deviceCommand(QStringList args) {
    expectPositional(args, 0, "device");
    auto container = openManagerContainer();
    const std::optional<DeviceCredentials> device =
        co_await container->service<DeviceIdentity>().credentials();
    if (!device) throw Error(QStringLiteral("This device has no cloud identity."));
    QJsonObject object;
    object.insert(QStringLiteral("device_id"), device->deviceId);
    // A device without a key prints device_key as null.
    object.insert(QStringLiteral("device_key"),
                  device->deviceKey ? QJsonValue(*device->deviceKey) : QJsonValue());
    printObject(object);
    co_return 0;
}

QCoro::Task<int> syncCommand(QStringList args) {
    expectPositional(args, 0, "sync");
    auto container = openManagerContainer();
    CloudSyncScheduler scheduler(*container);
    const bool completed = co_await scheduler.runOnce();
    if (!completed) throw Error(QStringLiteral("The cloud service's list could not be obtained."));
    // The list is read only after a completed sync, so it shows the merged playlists, passwords
    // masked.
    PlaylistsNotifier* notifier = co_await readyManager(*container);
    QJsonArray list;
    for (const Playlist& playlist : notifier->list()) list.append(printable(playlist));
    QJsonObject object;
    object.insert(QStringLiteral("playlists"), list);
    printObject(object);
    co_return 0;
}

// Wraps a command so that its registry entry keeps the plain Task<int>(QStringList) form while
// failures print as JSON through runGuarded.
template <QCoro::Task<int> (*Command)(QStringList)>
QCoro::Task<int> guarded(QStringList args) {
    auto task = Command(std::move(args));
    co_return co_await runGuarded(std::move(task));
}

const CliCommandRegistration add{
    {"add", "add m3u NAME URL | add xtream NAME HOST USERNAME PASSWORD", guarded<addCommand>}};
// These usage texts carry a padded description so the usage screen lines them up; the add entry
// has none.
const CliCommandRegistration remove{
    {"delete", "delete PLAYLIST_ID   delete a playlist (and on the cloud service)",
     guarded<deleteCommand>}};
const CliCommandRegistration load{
    {"load", "load PLAYLIST_ID     make a playlist the loaded one", guarded<loadCommand>}};
const CliCommandRegistration device{
    {"device", "device               the device's cloud identity, registering when needed",
     guarded<deviceCommand>}};
const CliCommandRegistration sync{
    {"sync", "sync                 one cloud synchronisation, then the merged list",
     guarded<syncCommand>}};

}  // namespace
}  // namespace stellacast::cli
