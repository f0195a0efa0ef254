/*
 * Implements the container's scope chain. The outermost scope owns a Shared block (dependencies,
 * UI service registry, derived value cache, operation chains and playlist manager), and accessors
 * walk m_outer up to that scope before reading it. Controllers are built lazily in m_entries,
 * either of the overriding scope or of the outermost one, so a nested scope gets its own theme,
 * colours or home layout only when its overrides name them. Nested scopes re-emit the outermost
 * scope's signals, so QML bound to any scope sees them. The playlist manager is replaced rather
 * than reset: an old one is disposed and left to delete itself when idle.
 */
#include "presentation/providers/app_container.h"

#include <QCoro/QCoroSignal>
#include <QJSEngine>
#include <QPointer>

#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "presentation/providers/app_colors.h"
#include "presentation/providers/auto_update_controller.h"
#include "presentation/providers/derived_value_cache.h"
#include "presentation/providers/home_layout_controller.h"
#include "presentation/providers/playlist_operation_chains.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/providers/theme_controller.h"
#include "presentation/providers/ui_service_registry.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/sheets.h"

namespace stellacast {

namespace {

// The scope handed to QML by create(). Being a QPointer, it reads null once that container is
// deleted.
QPointer<AppContainer> g_qmlInstance;

}  // namespace

// Declared in destruction order reversed: the playlist manager goes before the derived values
// it feeds, and all of it before the scope's services (m_entries).
struct AppContainer::Shared {
    // Moved in by the outermost constructor; every scope reads it through dependencies().
    Dependencies dependencies;
    UiServiceRegistry ui;
    DerivedValueCache derived;
    PlaylistOperationChains chains;
    std::unique_ptr<PlaylistsNotifier> playlists;
    // The constructor overwrites this from firstCloudSyncPending.
    bool firstCloudSyncFinished = true;
};

AppContainer::AppContainer(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_shared(std::make_unique<Shared>()) {
    m_shared->dependencies = std::move(dependencies);
    // For example, firstCloudSyncPending true gives false here, so waitForFirstCloudSync() waits
    // for markFirstCloudSyncFinished() or for 3 s.
    m_shared->firstCloudSyncFinished = !m_shared->dependencies.firstCloudSyncPending;
    // The cache's signals are re-emitted as the container's own, and nested scopes in turn forward
    // these.
    connect(&m_shared->derived, &DerivedValueCache::playlistLoadingChanged, this,
            &AppContainer::playlistLoadingChanged);
    connect(&m_shared->derived, &DerivedValueCache::entryViewsInvalidated, this,
            &AppContainer::entryViewsInvalidated);
}

// m_shared stays null in a nested scope, so every shared read must go through outermost().
AppContainer::AppContainer(AppContainer& outer, ScopeOverrides overrides, QObject* parent)
    : QObject(parent), m_outer(&outer), m_overrides(std::move(overrides)) {
    // Signals of shared entries reach QML through whichever scope it holds.
    AppContainer& root = outermost();
    connect(&root, &AppContainer::playlistsChanged, this, &AppContainer::playlistsChanged);
    connect(&root, &AppContainer::playlistLoadingChanged, this,
            &AppContainer::playlistLoadingChanged);
    connect(&root, &AppContainer::entryViewsInvalidated, this,
            &AppContainer::entryViewsInvalidated);
    connect(&root, &AppContainer::firstCloudSyncFinished, this,
            &AppContainer::firstCloudSyncFinished);
}

// The shared parts go first (m_shared is declared last), then this scope's entries, newest first.
AppContainer::~AppContainer() {
    // A list load still waiting on the store when the container goes must not be resumed into a
    // deleted manager: the manager is let go instead, and deletes itself once that load is over.
    if (m_shared && m_shared->playlists) {
        // Released first, so that m_shared's destructor does not delete the manager along with the
        // rest.
        PlaylistsNotifier* manager = m_shared->playlists.release();
        manager->dispose();
        manager->releaseWhenIdle();
    }
}

// Follows m_outer links up to the scope that has none; the outermost scope returns itself.
AppContainer& AppContainer::outermost() {
    AppContainer* scope = this;
    while (scope->m_outer) scope = scope->m_outer;
    return *scope;
}

const AppContainer& AppContainer::outermost() const {
    const AppContainer* scope = this;
    while (scope->m_outer) scope = scope->m_outer;
    return *scope;
}

const AppContainer::Dependencies& AppContainer::dependencies() const {
    // Nested scopes have no Shared block, so this reads the outermost one's.
    return outermost().m_shared->dependencies;
}

// --- state managers -------------------------------------------------------------------------

ThemeController* AppContainer::themeController() {
    // Made by the scope that overrides the palette, else shared from the outermost scope.
    AppContainer& owner = m_overrides.palette ? *this : outermost();
    // With no palette override, the controller is handed AppPalette::red() as its initial palette.
    const AppPalette initial = owner.m_overrides.palette.value_or(AppPalette::red());
    // get<T> runs the factory only on the first call for T in that scope; later calls return the
    // stored instance.
    return &owner.m_entries.get<ThemeController>([&] {
        // service<T>() resolves in the outermost scope, so an overriding scope still shares the
        // preferences service.
        return std::make_unique<ThemeController>(service<AppPreferencesService>(), initial);
    });
}

AppColors* AppContainer::colors() {
    // The colours follow the controller of the scope they were read from.
    AppContainer& owner = m_overrides.palette ? *this : outermost();
    // owner.themeController() makes the same overriding-or-outermost choice, so these colours fade
    // with the controller of the same scope.
    return &owner.m_entries.get<AppColors>(
        [&] { return std::make_unique<AppColors>(*owner.themeController()); });
}

HomeLayoutController* AppContainer::homeLayoutController() {
    AppContainer& owner = m_overrides.homeLayout ? *this : outermost();
    return &owner.m_entries.get<HomeLayoutController>([&] {
        AppPreferencesService& preferences = service<AppPreferencesService>();
        // An overriding scope passes its layout as the starting value; otherwise the controller
        // gets only the preferences.
        if (owner.m_overrides.homeLayout)
            return std::make_unique<HomeLayoutController>(preferences,
                                                          *owner.m_overrides.homeLayout);
        return std::make_unique<HomeLayoutController>(preferences);
    });
}

AutoUpdateController* AppContainer::autoUpdateController() {
    // Never overridden: there is one controller per run, kept in the outermost scope.
    return &outermost().m_entries.get<AutoUpdateController>(
        [&] { return std::make_unique<AutoUpdateController>(service<AppPreferencesService>()); });
}

PlaylistsNotifier* AppContainer::playlists() {
    AppContainer& root = outermost();
    // Made on the first read from any scope, always in the outermost one.
    if (!root.m_shared->playlists) root.adoptPlaylists(std::make_unique<PlaylistsNotifier>(root));
    return root.m_shared->playlists.get();
}

void AppContainer::adoptPlaylists(std::unique_ptr<PlaylistsNotifier> notifier) {
    DerivedValueCache* derived = &m_shared->derived;
    // Any state change of the adopted manager drops the cached section views.
    connect(notifier.get(), &PlaylistsNotifier::stateChanged, derived,
            &DerivedValueCache::dropSectionViews);
    m_shared->playlists = std::move(notifier);
    // Dropped once more on adoption, because views cached from an earlier manager's list no longer
    // match.
    derived->dropSectionViews();
}

void AppContainer::invalidatePlaylists() {
    AppContainer& root = outermost();
    // release() takes the old manager out of m_shared; from then on, dispose and releaseWhenIdle
    // decide when it is deleted.
    if (PlaylistsNotifier* old = root.m_shared->playlists.release()) {
        old->dispose();
        // Screens may still be reading it during this event, and its running loads finish
        // their store work: it goes once they have ended.
        old->releaseWhenIdle();
    }
    // The replacement is in place before playlistsChanged, so a binding that reads playlists again
    // gets the new manager.
    root.adoptPlaylists(std::make_unique<PlaylistsNotifier>(root));
    // Emitted on the outermost scope; nested scopes pass it on through the connections made in
    // their constructor.
    emit root.playlistsChanged();
}

PlaylistOperationChains& AppContainer::operationChains() {
    return outermost().m_shared->chains;
}

WindowFullscreenController* AppContainer::fullscreen() const {
    return outermost().m_shared->dependencies.fullscreen;
}

// --- derived values -------------------------------------------------------------------------

DerivedValueCache& AppContainer::derivedValues() {
    return outermost().m_shared->derived;
}

QSet<QString> AppContainer::playlistLoading() const {
    return outermost().m_shared->derived.playlistLoading();
}

QStringList AppContainer::loadingPlaylistIds() const {
    const QSet<QString> ids = playlistLoading();
    // The order follows QSet iteration, which is unspecified.
    return QStringList(ids.begin(), ids.end());
}

void AppContainer::setPlaylistLoading(const QString& id, bool loading) {
    derivedValues().setPlaylistLoading(id, loading);
}

std::optional<Playlist> AppContainer::playlistById(const QString& id) {
    const PlaylistsNotifier* notifier = playlists();
    // A list that is loading or has failed gives nullopt rather than a match from an older state.
    if (notifier->state() != PlaylistsNotifier::State::Loaded) return std::nullopt;
    for (const Playlist& playlist : notifier->list())
        if (playlist.id == id) return playlist;
    return std::nullopt;
}

QCoro::Task<QList<ChannelItem>> AppContainer::recentlyWatched() {
    // The cache decides whether to query the store; the database service is made here if nothing
    // made it before.
    return derivedValues().recentlyWatched(service<LocalDatabaseService>());
}

QCoro::Task<QList<ChannelItem>> AppContainer::favoriteChannels() {
    return derivedValues().favoriteChannels(service<LocalDatabaseService>());
}

QCoro::Task<QList<ChannelItem>> AppContainer::channelsByCategory(ContentCategory section) {
    return derivedValues().channelsByCategory(service<LocalDatabaseService>(), section);
}

void AppContainer::invalidateEntryViews() {
    derivedValues().invalidateEntryViews();
}

// --- first cloud synchronisation --------------------------------------------------------------

bool AppContainer::isFirstCloudSyncFinished() const {
    return outermost().m_shared->firstCloudSyncFinished;
}

void AppContainer::markFirstCloudSyncFinished() {
    AppContainer& root = outermost();
    // A repeated call returns early, so firstCloudSyncFinished is emitted at most once per run.
    if (root.m_shared->firstCloudSyncFinished) return;
    root.m_shared->firstCloudSyncFinished = true;
    emit root.firstCloudSyncFinished();
}

QCoro::Task<void> AppContainer::waitForFirstCloudSync() {
    // The wait is on the outermost scope, because that is where markFirstCloudSyncFinished emits.
    AppContainer* root = &outermost();
    if (root->isFirstCloudSyncFinished()) co_return;
    // A player started offline must not sit waiting for a network: at most 3 s.
    co_await qCoro(root, &AppContainer::firstCloudSyncFinished, std::chrono::seconds(3));
}

// --- UI services ------------------------------------------------------------------------------

Navigator* AppContainer::navigator() const {
    return outermost().m_shared->ui.navigator();
}

Notices* AppContainer::notices() const {
    return outermost().m_shared->ui.notices();
}

Dialogs* AppContainer::dialogs() const {
    return outermost().m_shared->ui.dialogs();
}

Sheets* AppContainer::sheets() const {
    return outermost().m_shared->ui.sheets();
}

void AppContainer::open(int screen) {
    // Ignored while no navigator is registered.
    if (Navigator* nav = navigator()) nav->push(Route::of(Screen(screen)));
}

bool AppContainer::back() {
    // dismissSticky() returning false lets the press fall through to the sheets.
    if (Notices* shown = notices(); shown && shown->dismissSticky()) return true;
    if (Sheets* open = sheets(); open && open->openCount() > 0) {
        open->close();
        return true;
    }
    Navigator* nav = navigator();
    // With one screen or none left, the press is not consumed and false goes back to the view. For
    // example, depth 1 returns false.
    if (!nav || nav->depth() <= 1) return false;
    nav->pop();
    return true;
}

void AppContainer::closeSheet(const QVariant& result) {
    if (Sheets* open = sheets()) open->close(result);
}

void AppContainer::setUiServices(Navigator* navigator, Notices* notices, Dialogs* dialogs,
                                 Sheets* sheets) {
    // Stored once in the outermost scope, so the accessors of every scope return the same four
    // services.
    outermost().m_shared->ui.set({navigator, notices, dialogs, sheets});
}

// --- QML ------------------------------------------------------------------------------------

void AppContainer::setQmlInstance(AppContainer* container) {
    g_qmlInstance = container;
}

AppContainer* AppContainer::create(QQmlEngine*, QJSEngine*) {
    Q_ASSERT_X(g_qmlInstance, "AppContainer", "setQmlInstance must run before QML loads");
    // C++ ownership keeps the QML engine from deleting the container it was handed.
    QJSEngine::setObjectOwnership(g_qmlInstance, QJSEngine::CppOwnership);
    return g_qmlInstance;
}

}  // namespace stellacast
