// The synchronisation's list request and merge of 200 cloud playlists, against a running
// stellacast-cloud:  bench_cloud_merge http://127.0.0.1:8470
// Registers a fresh device, adds 200 playlists, then times five runs of get_playlists +
// syncFromServer + removeDeletedServerPlaylists into an empty store in a temporary folder.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "core/utils/app_identity.h"
#include "data/services/cloud/device_identity.h"
#include "data/services/cloud/dio_client.h"
#include "data/services/cloud/playlist_api_service.h"
#include "data/services/cloud/server_playlist_sync_service.h"
#include "data/services/local_database_service.h"
#include "data/services/secure_store.h"

using namespace stellacast;

namespace {

// Keeps every value in a hash for the life of the process only, so nothing written during a run
// survives it and each run of the bench starts with an empty secret store.
class MemoryStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override {
        // A missing key gives nullopt rather than an empty string, so callers can tell "never
        // stored" apart from "stored as empty".
        if (!m_values.contains(key)) co_return std::nullopt;
        co_return m_values.value(key);
    }
    QCoro::Task<void> write(const QString& key, const QString& value) override {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(const QString& key) override {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

// Returns the process exit status: 1 when no device could be registered, otherwise 0 after the
// five timed rounds.
QCoro::Task<int> run(QUrl base) {
    MemoryStore store;
    DioClient client(base, &store);
    DeviceIdentity identity(&store, client);
    const std::optional<DeviceCredentials> device = co_await identity.credentials();
    // Both the id and the key are needed by every later playlist call, so a device without a key
    // counts as a failed registration too.
    if (!device || !device->deviceKey) {
        std::fprintf(stderr, "could not register a device\n");
        co_return 1;
    }
    PlaylistApiService api(client);
    // The setup is not timed. Odd indexes make Xtream playlists and even ones M3U (i = 0 is M3U, i
    // = 1 is Xtream), giving 100 of each, and every playlist carries both sets of fields whatever
    // its type.
    for (int i = 0; i < 200; ++i) {
        Playlist playlist;
        playlist.name = QStringLiteral("Playlist %1").arg(i);
        playlist.type = i % 2 ? PlaylistType::xtream : PlaylistType::m3u;
        playlist.m3uUrl = QStringLiteral("http://tv.example/list-%1.m3u").arg(i);
        playlist.xtreamHost = QStringLiteral("http://tv.example:8080");
        playlist.xtreamUsername = QStringLiteral("user%1").arg(i);
        playlist.xtreamPassword = QStringLiteral("pass%1").arg(i);
        co_await api.addPlaylist(device->deviceId, device->deviceKey, playlist);
    }
    // The database service gets the same in-memory store, so its secrets also vanish with the
    // process.
    LocalDatabaseService db(store);
    ServerPlaylistSyncService sync(db);
    co_await db.getPlaylists();  // the store's open is not part of a synchronisation
    // The same store is used by all five rounds and is never reset between them.
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer clock;
        clock.start();
        const QJsonArray list = co_await api.getPlaylists(device->deviceId, device->deviceKey);
        // Read before the merge, so "list" is the request alone while "total" also covers both
        // sync steps.
        const qint64 listed = clock.elapsed();
        co_await sync.syncFromServer(list);
        co_await sync.removeDeletedServerPlaylists(list);
        std::printf("run %d: %lld playlists, list %lld ms, total %lld ms\n", round + 1,
                    qlonglong(list.size()), qlonglong(listed), qlonglong(clock.elapsed()));
    }
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the app identity is applied and before the database service exists, so the store
    // lands in the temporary folder, which is removed when home goes out of scope at the end of
    // main.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    applyAppIdentity();
    const QUrl base(argc > 1 ? QString::fromLocal8Bit(argv[1])
                             : QStringLiteral("http://127.0.0.1:8470"));
    // Stays 1 if the event loop ends before run reports a result.
    int status = 1;
    // Deferred with a zero timer so run starts only once app.exec() is driving the event loop that
    // its network replies need.
    QTimer::singleShot(0, [&] {
        // The lambda captures status by reference, which stays valid because app.exec() below
        // blocks until this exit call ends the loop.
        run(base).then([&](int result) {
            status = result;
            QCoreApplication::exit(result);
        });
    });
    app.exec();
    return status;
}
