#include "presentation/providers/core_providers.h"

#include <QCoro/QCoroSignal>
#include <QJSEngine>
#include <QPointer>
#include <array>

#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "data/services/parental_control_service.h"
#include "data/services/secure_store.h"

namespace stellacast {

namespace {

QPointer<AppContainer> g_qmlInstance;

// A store query whose answer is kept until the entry views are invalidated. An answer that
// arrives after an invalidation is handed to its reader but not kept.
template <typename T>
struct CachedView {
    std::optional<T> value;
    quint64 generation = 0;
};

}  // namespace

struct AppContainer::Shared {
    Dependencies dependencies;
    std::unique_ptr<SecureStore> secureStore;
    std::unique_ptr<LocalDatabaseService> database;
    std::unique_ptr<AppPreferencesService> preferences;
    std::unique_ptr<ParentalControlService> parental;
    QPointer<ThemeController> theme;
    QPointer<AppColors> colors;
    QPointer<HomeLayoutController> homeLayout;
    QPointer<AutoUpdateController> autoUpdate;
    QPointer<PlaylistsNotifier> playlists;
    QSet<QString> loading;
    CachedView<QList<ChannelItem>> recentlyWatched;
    CachedView<QList<ChannelItem>> favorites;
    std::array<CachedView<QList<ChannelItem>>, 4> bySection;  // by ContentCategory
    quint64 viewGeneration = 0;
    quint64 sectionGeneration = 0;  // the section views also follow the playlist list
    bool firstCloudSyncFinished = true;
    QPointer<Navigator> navigator;
    QPointer<Notices> notices;
    QPointer<Dialogs> dialogs;
};

AppContainer::AppContainer(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_shared(std::make_unique<Shared>()) {
    m_shared->dependencies = std::move(dependencies);
    m_shared->firstCloudSyncFinished = !m_shared->dependencies.firstCloudSyncPending;
}

AppContainer::AppContainer(AppContainer& outer, Overrides overrides, QObject* parent)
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

AppContainer::~AppContainer() {
    // State managers go before the services they hold references to.
    delete m_colors.data();
    delete m_theme.data();
    delete m_homeLayout.data();
    if (m_shared) {
        delete m_shared->colors.data();
        delete m_shared->theme.data();
        delete m_shared->homeLayout.data();
        delete m_shared->autoUpdate.data();
        delete m_shared->playlists.data();
    }
}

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

// --- services -------------------------------------------------------------------------------

SecureStore& AppContainer::secureStore() {
    Shared& s = *outermost().m_shared;
    if (!s.secureStore) s.secureStore = s.dependencies.makeSecureStore();
    return *s.secureStore;
}

LocalDatabaseService& AppContainer::localDatabaseService() {
    Shared& s = *outermost().m_shared;
    if (!s.database) s.database = std::make_unique<LocalDatabaseService>(secureStore());
    return *s.database;
}

AppPreferencesService& AppContainer::appPreferencesService() {
    Shared& s = *outermost().m_shared;
    if (!s.preferences) s.preferences = s.dependencies.makePreferences();
    return *s.preferences;
}

ParentalControlService& AppContainer::parentalControlService() {
    Shared& s = *outermost().m_shared;
    if (!s.parental) s.parental = std::make_unique<ParentalControlService>(secureStore());
    return *s.parental;
}

// --- state managers -------------------------------------------------------------------------

ThemeController* AppContainer::themeController() {
    if (m_overrides.palette) {
        if (!m_theme) m_theme = new ThemeController(appPreferencesService(), *m_overrides.palette);
        return m_theme;
    }
    if (m_outer) return outermost().themeController();
    Shared& s = *m_shared;
    if (!s.theme) s.theme = new ThemeController(appPreferencesService(), AppPalette::red());
    return s.theme;
}

AppColors* AppContainer::colors() {
    // The colours follow the controller of the scope they were read from.
    if (m_overrides.palette) {
        if (!m_colors) m_colors = new AppColors(*themeController());
        return m_colors;
    }
    if (m_outer) return outermost().colors();
    Shared& s = *m_shared;
    if (!s.colors) s.colors = new AppColors(*themeController());
    return s.colors;
}

HomeLayoutController* AppContainer::homeLayoutController() {
    if (m_overrides.homeLayout) {
        if (!m_homeLayout)
            m_homeLayout =
                new HomeLayoutController(appPreferencesService(), *m_overrides.homeLayout);
        return m_homeLayout;
    }
    if (m_outer) return outermost().homeLayoutController();
    Shared& s = *m_shared;
    if (!s.homeLayout) s.homeLayout = new HomeLayoutController(appPreferencesService());
    return s.homeLayout;
}

AutoUpdateController* AppContainer::autoUpdateController() {
    Shared& s = *outermost().m_shared;
    if (!s.autoUpdate) s.autoUpdate = new AutoUpdateController(appPreferencesService());
    return s.autoUpdate;
}

PlaylistsNotifier* AppContainer::playlists() {
    AppContainer& root = outermost();
    Shared& s = *root.m_shared;
    if (!s.playlists) root.adoptPlaylists(new PlaylistsNotifier(root));
    return s.playlists;
}

void AppContainer::adoptPlaylists(PlaylistsNotifier* notifier) {
    m_shared->playlists = notifier;
    connect(notifier, &PlaylistsNotifier::stateChanged, this, &AppContainer::dropSectionViews);
    dropSectionViews();
}

void AppContainer::invalidatePlaylists() {
    AppContainer& root = outermost();
    Shared& s = *root.m_shared;
    if (PlaylistsNotifier* old = s.playlists) {
        old->dispose();
        old->deleteLater();  // screens may still be reading it during this event
    }
    root.adoptPlaylists(new PlaylistsNotifier(root));
    emit root.playlistsChanged();
}

WindowFullscreenController* AppContainer::fullscreen() const {
    return outermost().m_shared->dependencies.fullscreen;
}

// --- derived values -------------------------------------------------------------------------

QSet<QString> AppContainer::playlistLoading() const {
    return outermost().m_shared->loading;
}

QStringList AppContainer::loadingPlaylistIds() const {
    const QSet<QString> ids = playlistLoading();
    return QStringList(ids.begin(), ids.end());
}

void AppContainer::setPlaylistLoading(const QString& id, bool loading) {
    AppContainer& root = outermost();
    QSet<QString>& set = root.m_shared->loading;
    if (set.contains(id) == loading) return;
    if (loading)
        set.insert(id);
    else
        set.remove(id);
    emit root.playlistLoadingChanged();
}

std::optional<Playlist> AppContainer::playlistById(const QString& id) {
    const PlaylistsNotifier* notifier = playlists();
    if (notifier->state() != PlaylistsNotifier::State::Loaded) return std::nullopt;
    for (const Playlist& playlist : notifier->list())
        if (playlist.id == id) return playlist;
    return std::nullopt;
}

namespace {

template <typename Fetch>
QCoro::Task<QList<ChannelItem>> readThrough(QPointer<AppContainer> owner,
                                            CachedView<QList<ChannelItem>>* view,
                                            const quint64* currentGeneration, Fetch fetch) {
    if (view->value && view->generation == *currentGeneration) co_return *view->value;
    const quint64 generation = *currentGeneration;
    QList<ChannelItem> value = co_await fetch();
    if (owner && generation == *currentGeneration) {
        view->value = value;
        view->generation = generation;
    }
    co_return value;
}

}  // namespace

QCoro::Task<QList<ChannelItem>> AppContainer::recentlyWatched() {
    AppContainer& root = outermost();
    Shared& s = *root.m_shared;
    LocalDatabaseService* db = &localDatabaseService();
    return readThrough(&root, &s.recentlyWatched, &s.viewGeneration,
                       [db]() -> QCoro::Task<QList<ChannelItem>> {
                           const QStringList ids = co_await db->getRecentlyWatchedChannelIds();
                           co_return co_await db->getChannelsByIds(ids);
                       });
}

QCoro::Task<QList<ChannelItem>> AppContainer::favoriteChannels() {
    AppContainer& root = outermost();
    Shared& s = *root.m_shared;
    LocalDatabaseService* db = &localDatabaseService();
    return readThrough(&root, &s.favorites, &s.viewGeneration,
                       [db] { return db->getFavoriteChannels(); });
}

QCoro::Task<QList<ChannelItem>> AppContainer::channelsByCategory(ContentCategory section) {
    AppContainer& root = outermost();
    Shared& s = *root.m_shared;
    LocalDatabaseService* db = &localDatabaseService();
    return readThrough(&root, &s.bySection[size_t(enumIndex(section))], &s.sectionGeneration,
                       [db, section] { return db->getChannelsPaged(section); });
}

void AppContainer::invalidateEntryViews() {
    AppContainer& root = outermost();
    Shared& s = *root.m_shared;
    ++s.viewGeneration;
    s.recentlyWatched.value.reset();
    s.favorites.value.reset();
    root.dropSectionViews();
    emit root.entryViewsInvalidated();
}

void AppContainer::dropSectionViews() {
    Shared& s = *outermost().m_shared;
    ++s.sectionGeneration;
    for (auto& view : s.bySection) view.value.reset();
}

// --- first cloud synchronisation --------------------------------------------------------------

bool AppContainer::isFirstCloudSyncFinished() const {
    return outermost().m_shared->firstCloudSyncFinished;
}

void AppContainer::markFirstCloudSyncFinished() {
    AppContainer& root = outermost();
    if (root.m_shared->firstCloudSyncFinished) return;
    root.m_shared->firstCloudSyncFinished = true;
    emit root.firstCloudSyncFinished();
}

QCoro::Task<void> AppContainer::waitForFirstCloudSync() {
    AppContainer* root = &outermost();
    if (root->isFirstCloudSyncFinished()) co_return;
    co_await qCoro(root, &AppContainer::firstCloudSyncFinished);
}

// --- UI services ------------------------------------------------------------------------------

Navigator* AppContainer::navigator() const {
    return outermost().m_shared->navigator;
}

Notices* AppContainer::notices() const {
    return outermost().m_shared->notices;
}

Dialogs* AppContainer::dialogs() const {
    return outermost().m_shared->dialogs;
}

void AppContainer::openScreen(const QString& screen, const QVariantMap& arguments) {
    if (Navigator* nav = navigator()) nav->push(screen, arguments);
}

bool AppContainer::back() {
    Navigator* nav = navigator();
    if (!nav || nav->depth() <= 1) return false;
    nav->pop();
    return true;
}

void AppContainer::setUiServices(Navigator* navigator, Notices* notices, Dialogs* dialogs) {
    Shared& s = *outermost().m_shared;
    s.navigator = navigator;
    s.notices = notices;
    s.dialogs = dialogs;
}

// --- QML ------------------------------------------------------------------------------------

void AppContainer::setQmlInstance(AppContainer* container) {
    g_qmlInstance = container;
}

AppContainer* AppContainer::create(QQmlEngine*, QJSEngine*) {
    Q_ASSERT_X(g_qmlInstance, "AppContainer", "setQmlInstance must run before QML loads");
    QJSEngine::setObjectOwnership(g_qmlInstance, QJSEngine::CppOwnership);
    return g_qmlInstance;
}

}  // namespace stellacast
