#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "data/models/channel.h"
#include "data/models/enums.h"
#include "data/models/playlist.h"
#include "presentation/providers/scope_overrides.h"
#include "presentation/providers/service_registry.h"

class QQmlEngine;
class QJSEngine;

namespace stellacast {

class AppColors;
class AppPreferencesService;
class AutoUpdateController;
class DerivedValueCache;
class Dialogs;
class HomeLayoutController;
class Navigator;
class Notices;
class PlaylistOperationChains;
class PlaylistsNotifier;
class SecureStore;
class Sheets;
class ThemeController;
class UiServiceRegistry;
class WindowFullscreenController;

// The state container: every service and app-wide state manager, created the first time it is
// read and kept for the run, then destroyed in reverse order of creation. Its parts:
// - services (service<T>()): how each is made is listed once, in app_container_services.cpp;
// - state managers: the controllers screens bind to, and the playlist manager;
// - derived values (DerivedValueCache): store reads kept until invalidated;
// - UI services (UiServiceRegistry): navigator, notices, dialogs and sheets from the QML root.
// A nested scope overrides what its ScopeOverrides name (the theme and home layout controllers
// start from the values read at start-up); everything else is shared with the outermost scope.
class AppContainer : public QObject {
    Q_OBJECT
    // The types QML reaches through the container; only the generated code needs them whole.
    Q_MOC_INCLUDE("core/utils/window_fullscreen_controller.h")
    Q_MOC_INCLUDE("presentation/providers/app_colors.h")
    Q_MOC_INCLUDE("presentation/providers/auto_update_controller.h")
    Q_MOC_INCLUDE("presentation/providers/home_layout_controller.h")
    Q_MOC_INCLUDE("presentation/providers/playlists_notifier.h")
    Q_MOC_INCLUDE("presentation/providers/theme_controller.h")
    Q_MOC_INCLUDE("presentation/services/dialogs.h")
    Q_MOC_INCLUDE("presentation/services/navigator.h")
    Q_MOC_INCLUDE("presentation/services/notices.h")
    Q_MOC_INCLUDE("presentation/services/sheets.h")
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(stellacast::ThemeController* theme READ themeController CONSTANT)
    Q_PROPERTY(stellacast::AppColors* colors READ colors CONSTANT)
    Q_PROPERTY(stellacast::HomeLayoutController* homeLayout READ homeLayoutController CONSTANT)
    Q_PROPERTY(stellacast::AutoUpdateController* autoUpdate READ autoUpdateController CONSTANT)
    Q_PROPERTY(stellacast::PlaylistsNotifier* playlists READ playlists NOTIFY playlistsChanged)
    Q_PROPERTY(stellacast::WindowFullscreenController* fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(QStringList loadingPlaylistIds READ loadingPlaylistIds NOTIFY playlistLoadingChanged)
public:
    struct Dependencies {
        std::function<std::unique_ptr<SecureStore>()> makeSecureStore;
        std::function<std::unique_ptr<AppPreferencesService>()> makePreferences;
        WindowFullscreenController* fullscreen = nullptr;  // outlives the container
        // Whether a first cloud synchronisation will run (the app's scheduler); without one,
        // waiting for it ends at once.
        bool firstCloudSyncPending = false;
        // No secure store on this machine: the device has no cloud identity.
        bool noSecureStore = false;
        // The first wait before re-sending a cloud request after a network failure (tests).
        std::optional<std::chrono::milliseconds> cloudRetryBase;
        // Every cloud call is skipped (the command line's --no-cloud).
        bool cloudDisabled = false;
    };
    using Overrides = ScopeOverrides;

    // The outermost scope, with no overrides.
    explicit AppContainer(Dependencies dependencies, QObject* parent = nullptr);
    // A nested scope inside outer (which must outlive it).
    AppContainer(AppContainer& outer, ScopeOverrides overrides, QObject* parent = nullptr);
    ~AppContainer() override;

    // --- services: one per run, made on first use (app_container_services.cpp) ---
    template <typename T>
    T& service();

    // --- state managers ---
    ThemeController* themeController();
    AppColors* colors();
    HomeLayoutController* homeLayoutController();
    AutoUpdateController* autoUpdateController();
    PlaylistsNotifier* playlists();
    // Discards the playlist manager and creates a new one at once, which reloads the list.
    Q_INVOKABLE void invalidatePlaylists();
    // The serial chain and per-playlist cloud chains every playlist manager of the run shares.
    PlaylistOperationChains& operationChains();
    WindowFullscreenController* fullscreen() const;

    // --- derived values ---
    DerivedValueCache& derivedValues();
    QSet<QString> playlistLoading() const;
    QStringList loadingPlaylistIds() const;
    void setPlaylistLoading(const QString& id, bool loading);
    // The playlist with this id from the current list; nothing while loading or failed.
    std::optional<Playlist> playlistById(const QString& id);
    QCoro::Task<QList<ChannelItem>> recentlyWatched();
    QCoro::Task<QList<ChannelItem>> favoriteChannels();
    // The first page of one section; read again after every change of the playlist list.
    QCoro::Task<QList<ChannelItem>> channelsByCategory(ContentCategory section);
    // Forgets the cached entry views so that the next reader queries the store again.
    void invalidateEntryViews();

    // --- the run's first cloud synchronisation ---
    // The wait ends when the first run has ended, or after at most 3 s.
    bool isFirstCloudSyncFinished() const;
    void markFirstCloudSyncFinished();
    QCoro::Task<void> waitForFirstCloudSync();

    // --- UI services, provided by the QML root ---
    Navigator* navigator() const;
    Notices* notices() const;
    Dialogs* dialogs() const;
    Sheets* sheets() const;
    // For views: opens a screen that takes no arguments (Screens.Playlists, ...) without
    // waiting for its result.
    Q_INVOKABLE void open(int screen);
    // The back action for views: a notice waiting for its "OK" first, then the topmost sheet,
    // then the top screen.
    Q_INVOKABLE bool back();
    // For sheet views: closes the topmost sheet with this result.
    Q_INVOKABLE void closeSheet(const QVariant& result);
    Q_INVOKABLE void setUiServices(stellacast::Navigator* navigator, stellacast::Notices* notices,
                                   stellacast::Dialogs* dialogs, stellacast::Sheets* sheets);

    // The scope QML sees; main sets it before loading the root.
    static void setQmlInstance(AppContainer* container);
    static AppContainer* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

signals:
    void playlistsChanged();
    void playlistLoadingChanged();
    void entryViewsInvalidated();
    void firstCloudSyncFinished();

private:
    struct Shared;  // the outermost scope's parts, which every scope shares
    AppContainer& outermost();
    const AppContainer& outermost() const;
    const Dependencies& dependencies() const;
    // Outermost scope: takes a new playlists notifier, whose list changes drop the section views.
    void adoptPlaylists(std::unique_ptr<PlaylistsNotifier> notifier);

    AppContainer* m_outer = nullptr;
    ScopeOverrides m_overrides;
    ServiceRegistry m_entries;         // what this scope made: services, controllers
    std::unique_ptr<Shared> m_shared;  // outermost scope only; declared last, so it goes first
};

}  // namespace stellacast
