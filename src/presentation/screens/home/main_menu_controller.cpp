/*
 * Backs the main menu: the fixed action list, what each key does, the account expiry of the first
 * Xtream playlist and the category counts of each section. The container's playlistsChanged drives
 * watchPlaylists and loadExpiry, and entryViewsInvalidated drives loadCounts. Each coroutine takes
 * a QPointer and a generation or visit number before it awaits, so a newer run or a hide makes an
 * older answer be dropped.
 */
#include "presentation/screens/home/main_menu_controller.h"

#include <QCoreApplication>
#include <QDebug>
#include <cstdio>
#include <cstdlib>

#include "data/services/local_database_service.h"
#include "data/services/playlist_parser_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/screens/home/home_clock.h"
#include "presentation/screens/home/home_metrics.h"
#include "presentation/services/dialogs.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"

namespace stellacast {

namespace {

// One menu item map; its key is what activate receives.
QVariantMap action(const char* key, const char* icon, const char* label) {
    return {{"key", QLatin1String(key)},
            {"icon", QLatin1String(icon)},
            {"label", QLatin1String(label)}};
}

// What tells one Xtream account's expiry from another's.
QString expiryKey(const Playlist& playlist) {
    // The NUL separator keeps the fields from running together, so a change of id, host, username
    // or password gives a different key and a fresh read.
    return QStringList{playlist.id, playlist.xtreamHost.value_or(QString()),
                       playlist.xtreamUsername.value_or(QString()),
                       playlist.xtreamPassword.value_or(QString())}
        .join(QChar(0));
}

}  // namespace

MainMenuController::MainMenuController(QObject* parent) : QObject(parent) {}

MainMenuController::~MainMenuController() = default;

void MainMenuController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    // Drops every connection from the old container to this object before wiring the new one.
    if (m_container) disconnect(m_container, nullptr, this, nullptr);
    m_container = container;
    if (m_container) {
        connect(m_container, &AppContainer::playlistsChanged, this,
                &MainMenuController::watchPlaylists);
        connect(m_container, &AppContainer::entryViewsInvalidated, this, [this] { loadCounts(); });
        // Called directly so the expiry loads for the container's current playlists without
        // waiting for a signal.
        watchPlaylists();
    }
    emit containerChanged();
}

void MainMenuController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    // Each hide starts a new visit, so a reload that finishes after the menu was left shows no
    // "reloaded" notice.
    if (!shown) ++m_visit;
    emit shownChanged();
}

QVariantList MainMenuController::actions() {
    return {action("live", "live_tv", "Live"),
            action("movie", "movie", "Movies"),
            action("series", "video_library", "Series"),
            action("sports", "sports_soccer", "Sports"),
            action("playlists", "playlist_play", "Playlist"),
            action("settings", "settings", "Settings"),
            action("reload", "refresh", "Reload"),
            action("exit", "logout", "Exit")};
}

QString MainMenuController::versionText() const {
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version gives an empty text rather than a bare "v".
    return version.isEmpty() ? QString() : QStringLiteral("v") + version;
}

QString MainMenuController::expiryLine() const {
    // While loading, the clock's expiry line stays empty, whereas the pill shows the ellipsis.
    return m_expiryLoading ? QString() : expiryClockLine(m_expiry);
}

QString MainMenuController::expiryPill() const {
    return expiryPillText(m_expiryLoading, m_expiry);
}

// Any key other than the ones handled below does nothing, and without a container every key is
// ignored.
void MainMenuController::activate(const QString& key) {
    if (!m_container) return;
    if (key == QLatin1String("live") || key == QLatin1String("sports")) {
        // Sports has no list of its own: it is the whole Live TV section.
        emit openSection(QStringLiteral("live"));
    } else if (key == QLatin1String("movie") || key == QLatin1String("series")) {
        emit openSection(key);
    } else if (key == QLatin1String("playlists")) {
        if (Navigator* navigator = m_container->navigator())
            navigator->push(Route::playlists(false));
    } else if (key == QLatin1String("settings")) {
        if (Navigator* navigator = m_container->navigator()) navigator->push(Route::settings());
    } else if (key == QLatin1String("reload")) {
        reloadSelectedPlaylist();
    } else if (key == QLatin1String("exit")) {
        confirmExit();
    }
}

QVariantMap MainMenuController::classicMetrics(qreal windowHeight, qreal width,
                                               qreal height) const {
    return classicHomeMetrics(windowHeight, width, height).toMap();
}

qreal MainMenuController::dashboardScale(qreal width, qreal height) const {
    return stellacast::dashboardScale(width, height);
}

QCoro::Task<void> MainMenuController::reloadSelectedPlaylist() {
    if (!m_container) co_return;
    QPointer<MainMenuController> self(this);
    const quint64 visit = m_visit;
    PlaylistsNotifier* playlists = m_container->playlists();
    const QList<Playlist> list = playlists->loadedList();
    Notices* notices = m_container->notices();
    if (list.isEmpty()) {
        if (notices) notices->show(QStringLiteral("No playlists to reload \u2014 add one first"));
        co_return;
    }
    // The playlist in use is the one that has been loaded; without one, the first.
    Playlist target = list.first();
    // The first refreshed playlist wins: with [A never refreshed, B refreshed] the target is B,
    // and with none refreshed it stays A.
    for (const Playlist& playlist : list)
        if (playlist.lastRefreshedAt) {
            target = playlist;
            break;
        }
    if (notices)
        notices->show(QStringLiteral("Reloading ") + target.name + QStringLiteral("\u2026"));
    // A failed refresh is only logged; no notice follows the "Reloading" one.
    try {
        co_await playlists->refreshPlaylist(target);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Reload failed:" << e.what();
        co_return;
    }
    // The notice shows only if the menu still exists and has not been hidden since the reload
    // began.
    if (!self || !self->stillShown(visit)) co_return;
    if (Notices* after = m_container->notices())
        after->show(target.name + QStringLiteral(" reloaded"));
}

QCoro::Task<void> MainMenuController::confirmExit() {
    if (!m_container || !m_container->dialogs()) co_return;
    QPointer<MainMenuController> self(this);
    Dialogs::Confirmation question;
    question.message = QStringLiteral("Exit the app?");
    question.confirmLabel = QStringLiteral("Exit");
    const bool yes = co_await m_container->dialogs()->confirm(std::move(question));
    // Declining, or the menu being destroyed during the dialog, leaves the app running.
    if (!yes || !self) co_return;
    exitApp();
}

void MainMenuController::exitApp() {
    if (m_exitApp) {
        m_exitApp();
        return;
    }
    // std::_Exit skips destructors and atexit handlers, so buffered C streams are flushed first;
    // an injected m_exitApp replaces this whole path.
    std::fflush(nullptr);
    std::_Exit(0);
}

void MainMenuController::watchPlaylists() {
    if (!m_container) return;
    PlaylistsNotifier* playlists = m_container->playlists();
    // A new notifier from the container gets the stateChanged connection, and the old one loses
    // all its connections to this object.
    if (playlists != m_watched) {
        if (m_watched) disconnect(m_watched, nullptr, this, nullptr);
        m_watched = playlists;
        connect(playlists, &PlaylistsNotifier::stateChanged, this, [this] { loadExpiry(); });
    }
    loadExpiry();
}

QCoro::Task<void> MainMenuController::loadExpiry() {
    if (!m_container) co_return;
    PlaylistsNotifier* playlists = m_container->playlists();
    std::optional<Playlist> xtream;
    // Only a Loaded list is searched; in any other state no Xtream playlist is found and the
    // expiry is cleared.
    if (playlists->state() == PlaylistsNotifier::State::Loaded)
        for (const Playlist& playlist : playlists->list())
            if (playlist.type == PlaylistType::xtream) {
                xtream = playlist;
                break;
            }
    const QString key = xtream ? expiryKey(*xtream) : QString();
    // The same account as last time returns at once, so repeated state changes do not fetch again.
    if (m_expiryFor == key) co_return;
    m_expiryFor = key;
    // Taken after the key check, so only a real change of account supersedes a read in flight.
    const quint64 generation = ++m_expiryGeneration;
    if (!xtream) {
        m_expiry.reset();
        m_expiryLoading = false;
        emit expiryChanged();
        co_return;
    }
    m_expiryLoading = true;
    emit expiryChanged();
    QPointer<MainMenuController> self(this);
    std::optional<QDateTime> answer;
    try {
        answer = co_await m_container->service<PlaylistParserService>().fetchXtreamAccountExpiry(
            *xtream);
    } catch (const std::exception& e) {
        // A failed read leaves the answer empty, so the expiry ends up unset and the pill reads
        // "N/A".
        qWarning().noquote() << "Could not read the account's expiry:" << e.what();
    }
    if (!self || generation != m_expiryGeneration) co_return;
    // Only the date part is kept; an invalid QDateTime counts as no date.
    m_expiry = answer && answer->isValid() ? std::optional<QDate>(answer->date()) : std::nullopt;
    m_expiryLoading = false;
    emit expiryChanged();
}

void MainMenuController::setCountsWanted(bool wanted) {
    if (wanted == m_countsWanted) return;
    m_countsWanted = wanted;
    emit countsChanged();
    // Turning counts off keeps the last values and makes loadCounts return at once when entry
    // views are invalidated.
    if (wanted) loadCounts();
}

QCoro::Task<void> MainMenuController::loadCounts() {
    if (!m_container || !m_countsWanted) co_return;
    QPointer<MainMenuController> self(this);
    const quint64 generation = ++m_countsGeneration;
    LocalDatabaseService& db = m_container->service<LocalDatabaseService>();
    // One awaited read per section, each into its own variable (docs/coroutines.md).
    QList<GroupCount> live, movie, series;
    try {
        // The reads run one after another, with the object checked between them.
        live = co_await db.getGroups(ContentCategory::live);
        if (!self) co_return;
        movie = co_await db.getGroups(ContentCategory::movie);
        if (!self) co_return;
        series = co_await db.getGroups(ContentCategory::series);
    } catch (const std::exception& e) {
        // The last counts stay on screen.
        qWarning().noquote() << "Could not count the categories:" << e.what();
        co_return;
    }
    // A newer loadCounts started meanwhile makes this one drop its results.
    if (!self || generation != m_countsGeneration) co_return;
    // Each count is the number of groups in a section, in the order live, movie, series.
    m_counts = {int(live.size()), int(movie.size()), int(series.size())};
    emit countsChanged();
}

}  // namespace stellacast
