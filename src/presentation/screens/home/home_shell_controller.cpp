/*
 * Runs the home shell's start once. After the first frame it shows any missing-keyring notice,
 * waits for the first cloud sync and for the playlist list, then opens the playlists screen when
 * no playlist has stored entries. After each await it checks the QPointer and stillShown, so a
 * shell that was destroyed, hidden or left without a container stops there.
 */
#include "presentation/screens/home/home_shell_controller.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QTimer>
#include <cstdio>

#include "data/services/local_database_service.h"
#include "data/services/session_secure_store.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"

namespace stellacast {

HomeShellController::HomeShellController(QObject* parent) : QObject(parent) {}

void HomeShellController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    m_container = container;
    emit containerChanged();
}

void HomeShellController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    emit shownChanged();
}

void HomeShellController::firstFrameShown() {
    // For the cold-start benchmark (bench/browse_bench.sh): the wall clock of this frame, and
    // with "quit" the run ends here.
    if (const QByteArray bench = qgetenv("STELLACAST_BENCH_FIRST_FRAME"); !bench.isEmpty()) {
        std::fprintf(stderr, "home first frame at %lld ms since the epoch\n",
                     qlonglong(QDateTime::currentMSecsSinceEpoch()));
        if (bench == "quit") QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    start();
}

void HomeShellController::showMissingKeyringNotice() {
    // Only a SessionSecureStore carries the notice, so any other store leaves nothing to show; a
    // non-empty notice stays up for ten seconds.
    auto* session = dynamic_cast<SessionSecureStore*>(&m_container->service<SecureStore>());
    if (!session) return;
    const QString notice = session->takeMissingKeyringNotice();
    Notices* notices = m_container->notices();
    if (!notice.isEmpty() && notices) notices->show(notice, std::chrono::seconds(10));
}

void HomeShellController::openSection(const QString& category) {
    if (!m_container) return;
    Navigator* navigator = m_container->navigator();
    if (!navigator) return;
    // Only "series" has a route of its own; every other name goes to the content browser through
    // enumFromName, with live as its second argument.
    if (category == QLatin1String("series"))
        navigator->push(Route::series());
    else
        navigator->push(Route::contentBrowser(enumFromName(category, ContentCategory::live)));
}

void HomeShellController::openPlaylistsScreen() {
    if (Navigator* navigator = m_container->navigator())
        navigator->push(Route::playlists(false));
}

QCoro::Task<void> HomeShellController::start() {
    // m_started is set before the first await, so a second call made while the first is still
    // suspended returns here.
    if (m_started || !stillShown()) co_return;
    m_started = true;
    showMissingKeyringNotice();
    QPointer<HomeShellController> self(this);

    // Playlists kept by the cloud service are stored by the first synchronisation.
    co_await m_container->waitForFirstCloudSync();
    if (!self || !self->stillShown()) co_return;

    // The list loads once, when the container first makes its manager; a manager discarded
    // meanwhile (a cloud synchronisation ended) hands over to the new one.
    PlaylistsNotifier* playlists = m_container->playlists();
    // The notifier is fetched again after each wait because the container may have replaced it;
    // the loop ends once the current notifier is not Loading.
    while (playlists->state() == PlaylistsNotifier::State::Loading) {
        co_await playlists->firstListLoaded();
        if (!self || !self->stillShown()) co_return;
        playlists = m_container->playlists();
    }
    if (playlists->state() == PlaylistsNotifier::State::Failed) co_return;
    const QList<Playlist> list = playlists->list();
    if (list.isEmpty()) {
        openPlaylistsScreen();
        co_return;
    }

    LocalDatabaseService& db = m_container->service<LocalDatabaseService>();
    for (const Playlist& playlist : list) {
        // Playlists never refreshed are skipped, and the first refreshed one with a stored entry
        // ends the start without navigating. With one unrefreshed playlist and one refreshed
        // playlist holding zero entries, the loop finishes and the playlists screen opens.
        if (!playlist.lastRefreshedAt) continue;
        int count = 0;
        try {
            count = co_await db.countChannels(std::nullopt, playlist.id);
        } catch (const std::exception& e) {
            // Nobody is shown this; the home screen stays as it is.
            qWarning().noquote() << "Could not count the stored entries of a playlist:" << e.what();
            co_return;
        }
        if (!self || !self->stillShown()) co_return;
        if (count > 0) co_return;
    }
    openPlaylistsScreen();
}

}  // namespace stellacast
