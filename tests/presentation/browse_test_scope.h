/*
 * Provides a test fixture whose reset() rebuilds an AppContainer over an in-memory secure store, a
 * preference file in a temporary folder and a removed database file, with recording UI services
 * wired in.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "recording_ui_services.h"

namespace stellacast::test {

// A state container over a fresh store and preference file, with recording UI services. reset()
// starts over with empty files.
struct BrowseTestScope {
    QTemporaryDir dir;
    RecordingNavigator navigator;
    RecordingSheets sheets;
    RecordingNotices notices;
    RecordingDialogs dialogs;
    std::unique_ptr<AppContainer> container;

    void reset() {
        // The old container goes first so that nothing of it is still using the files removed
        // below.
        container.reset();
        const QString db = QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
        // The database file is removed together with its -wal and -shm companion files, so the new
        // container starts without any earlier rows.
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(db + QLatin1String(suffix));
        QFile::remove(dir.filePath("prefs.ini"));
        container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(dir.filePath("prefs.ini")); },
            nullptr, false});
        container->setUiServices(&navigator, &notices, &dialogs, &sheets);
        // Cleared after the container is built and wired, so recordings from earlier tests and
        // from construction are dropped.
        navigator.pushed.clear();
        navigator.roots.clear();
        navigator.results.clear();
        navigator.pops = 0;
        sheets.opened.clear();
        sheets.results.clear();
        notices.shown.clear();
    }
};

}  // namespace stellacast::test
