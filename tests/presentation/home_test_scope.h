#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "recording_ui_services.h"

namespace stellacast::test {

// A state container over a fresh store and preference file with recording UI services, M3U
// sources served on 127.0.0.1 and a cloud service stand-in that fails every call. The device
// has an identifier but no key.
struct HomeTestScope {
    QTemporaryDir dir;
    FixtureHttpServer sources;
    FixtureHttpServer cloud;
    RecordingNavigator navigator;
    RecordingSheets sheets;
    RecordingNotices notices;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContainer> container;
    int added = 0;

    void reset(const QByteArray& preferences = {}) {
        // The playlist manager's first load ends before its store goes.
        if (container) awaitTask(container->playlists()->firstListLoaded());
        container.reset();
        added = 0;
        const QString db = QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(db + QLatin1String(suffix));
        QFile::remove(dir.filePath("prefs.ini"));
        if (!preferences.isEmpty()) {
            QFile file(dir.filePath("prefs.ini"));
            if (file.open(QIODevice::WriteOnly)) file.write(preferences);
        }
        cloud.setResponse(QStringLiteral("/api.php"), FixtureResponse{500, "{}"});
        qputenv("STELLACAST_CLOUD_URL", cloud.url({}).toString().toUtf8());
        container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] {
                auto store = std::make_unique<InMemorySecureStore>();
                store->values.insert(QStringLiteral("device_id"),
                                     QStringLiteral("02:00:00:00:00:01"));
                return store;
            },
            [this] { return std::make_unique<AppPreferencesService>(dir.filePath("prefs.ini")); },
            nullptr, false, false, std::chrono::milliseconds(5)});
        container->setUiServices(&navigator, &notices, &dialogs, &sheets);
        navigator.pushed.clear();
        sheets.opened.clear();
        sheets.closed = 0;
        notices.shown.clear();
        dialogs.asked.clear();
        dialogs.answers.clear();
    }

    // A stored M3U playlist whose source serves `entries` live channels in group "News".
    Playlist addM3u(const QString& id, int entries, bool refreshed = false,
                    const QString& group = QStringLiteral("News")) {
        QByteArray text = "#EXTM3U\n";
        for (int i = 0; i < entries; ++i)
            text += "#EXTINF:-1 group-title=\"" + group.toUtf8() + "\"," + id.toUtf8() +
                    QByteArray::number(i) + "\nhttp://127.0.0.1:9/" + id.toUtf8() +
                    QByteArray::number(i) + ".ts\n";
        const QString path = QStringLiteral("/%1.m3u").arg(id);
        sources.setResponse(path, FixtureResponse{200, text});
        Playlist playlist;
        playlist.id = id;
        playlist.name = QStringLiteral("Playlist ") + id;
        playlist.m3uUrl = sources.url(path).toString();
        // Each playlist is a second older than the one added before, so the list (newest first)
        // keeps the order they were added in.
        playlist.createdAt = Timestamp{QDateTime::currentDateTime().addSecs(-++added), 0};
        if (refreshed) playlist.lastRefreshedAt = Timestamp::now();
        awaitTask(container->service<LocalDatabaseService>().upsertPlaylist(playlist));
        return playlist;
    }

    // The playlist manager once its list has loaded.
    PlaylistsNotifier* loadedPlaylists() {
        awaitTask(container->playlists()->firstListLoaded());
        return container->playlists();
    }

    // How many times the source at this path was asked for.
    int downloads(const QString& path) const {
        int n = 0;
        for (const RecordedRequest& request : sources.requests())
            if (request.path == path.toUtf8()) ++n;
        return n;
    }

    QStringList noticeTexts() const {
        QStringList texts;
        for (const RecordedNotice& notice : notices.shown) texts << notice.text;
        return texts;
    }
};

}  // namespace stellacast::test
