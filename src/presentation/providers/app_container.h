#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/theme/app_palette.h"
#include "core/utils/window_fullscreen_controller.h"
#include "data/models/channel.h"
#include "data/models/enums.h"
#include "data/models/playlist.h"
#include "presentation/providers/app_colors.h"
#include "presentation/providers/auto_update_provider.h"
#include "presentation/providers/home_layout_provider.h"
#include "presentation/providers/playlist_provider.h"
#include "presentation/providers/theme_provider.h"
#include "presentation/services/dialogs.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"

class QQmlEngine;
class QJSEngine;

namespace stellacast {

class AppPreferencesService;
class LocalDatabaseService;
class ParentalControlService;
class SecureStore;

// The state container: every service and app-wide state manager, created the first time it is
// read and then kept for the run (each service exists once). A nested scope overrides the
// theme and home layout controllers, so the app root starts from the values read at start-up;
// every other entry is shared with the outer scope. Also holds the UI services that the QML
// root provides, so controllers reach the screen only through them.
// The playlist parser, programme guide, cloud client and cloud synchronisation services join
// the registry as they arrive; until then the first cloud synchronisation counts as finished.
class AppContainer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeController* theme READ themeController CONSTANT)
    Q_PROPERTY(AppColors* colors READ colors CONSTANT)
    Q_PROPERTY(HomeLayoutController* homeLayout READ homeLayoutController CONSTANT)
    Q_PROPERTY(AutoUpdateController* autoUpdate READ autoUpdateController CONSTANT)
    Q_PROPERTY(PlaylistsNotifier* playlists READ playlists NOTIFY playlistsChanged)
    Q_PROPERTY(WindowFullscreenController* fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(QStringList loadingPlaylistIds READ loadingPlaylistIds NOTIFY playlistLoadingChanged)
public:
    struct Dependencies {
        std::function<std::unique_ptr<SecureStore>()> makeSecureStore;
        std::function<std::unique_ptr<AppPreferencesService>()> makePreferences;
        WindowFullscreenController* fullscreen = nullptr;  // outlives the container
        // Whether a first cloud synchronisation will run; until the cloud client is wired in,
        // none does and waiting for it ends at once.
        bool firstCloudSyncPending = false;
    };
    struct Overrides {
        std::optional<AppPalette> palette;
        std::optional<HomeLayout> homeLayout;
    };

    // The outermost scope, with no overrides.
    explicit AppContainer(Dependencies dependencies, QObject* parent = nullptr);
    // A nested scope inside outer (which must outlive it).
    AppContainer(AppContainer& outer, Overrides overrides, QObject* parent = nullptr);
    ~AppContainer() override;

    // --- services ---
    SecureStore& secureStore();
    LocalDatabaseService& localDatabaseService();
    AppPreferencesService& appPreferencesService();
    ParentalControlService& parentalControlService();

    // --- state managers ---
    ThemeController* themeController();
    AppColors* colors();
    HomeLayoutController* homeLayoutController();
    AutoUpdateController* autoUpdateController();
    PlaylistsNotifier* playlists();
    // Discards the playlist manager and creates a new one at once, which reloads the list.
    Q_INVOKABLE void invalidatePlaylists();
    WindowFullscreenController* fullscreen() const;

    // --- derived values ---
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
    // Until the cloud client exists there is nothing to wait for, so it counts as finished.
    bool isFirstCloudSyncFinished() const;
    void markFirstCloudSyncFinished();
    QCoro::Task<void> waitForFirstCloudSync();

    // --- UI services, provided by the QML root ---
    Navigator* navigator() const;
    Notices* notices() const;
    Dialogs* dialogs() const;
    // For views: open a screen without waiting for its result; the back action.
    Q_INVOKABLE void openScreen(const QString& screen, const QVariantMap& arguments = {});
    Q_INVOKABLE bool back();
    Q_INVOKABLE void setUiServices(stellacast::Navigator* navigator, stellacast::Notices* notices,
                                   stellacast::Dialogs* dialogs);

    // The scope QML sees; main sets it before loading the root.
    static void setQmlInstance(AppContainer* container);
    static AppContainer* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

signals:
    void playlistsChanged();
    void playlistLoadingChanged();
    void entryViewsInvalidated();
    void firstCloudSyncFinished();

private:
    struct Shared;  // the entries every scope shares
    AppContainer& outermost();
    const AppContainer& outermost() const;
    // Outermost scope: takes a new playlists notifier, whose list changes drop the section views.
    void adoptPlaylists(PlaylistsNotifier* notifier);
    void dropSectionViews();

    AppContainer* m_outer = nullptr;
    std::unique_ptr<Shared> m_shared;  // outermost scope only
    Overrides m_overrides;
    QPointer<ThemeController> m_theme;
    QPointer<AppColors> m_colors;
    QPointer<HomeLayoutController> m_homeLayout;
};

}  // namespace stellacast
