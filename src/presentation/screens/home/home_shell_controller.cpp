#include "presentation/screens/home/home_shell_controller.h"

#include <QDebug>

#include "data/services/local_database_service.h"
#include "data/services/session_secure_store.h"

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
    start();
}

void HomeShellController::showMissingKeyringNotice() {
    auto* session = dynamic_cast<SessionSecureStore*>(&m_container->secureStore());
    if (!session) return;
    const QString notice = session->takeMissingKeyringNotice();
    Notices* notices = m_container->notices();
    if (!notice.isEmpty() && notices) notices->show(notice, std::chrono::seconds(10));
}

void HomeShellController::openPlaylistsScreen() {
    if (Navigator* navigator = m_container->navigator())
        navigator->push(QString::fromLatin1(kPlaylistsScreen),
                        {{QStringLiteral("openAddSheet"), false}});
}

QCoro::Task<void> HomeShellController::start() {
    if (m_started || !stillShown()) co_return;
    m_started = true;
    showMissingKeyringNotice();
    QPointer<HomeShellController> self(this);

    // Playlists kept by the cloud service are stored by the first synchronisation.
    co_await m_container->waitForFirstCloudSync();
    if (!self || !self->stillShown()) co_return;

    PlaylistsNotifier* playlists = m_container->playlists();
    if (playlists->state() == PlaylistsNotifier::State::Failed) co_return;
    if (playlists->state() == PlaylistsNotifier::State::Loading) {
        co_await playlists->init();
        if (!self || !self->stillShown()) co_return;
        playlists = m_container->playlists();
        if (playlists->state() == PlaylistsNotifier::State::Failed) co_return;
    }
    const QList<Playlist> list = playlists->state() == PlaylistsNotifier::State::Loaded
                                     ? playlists->list()
                                     : QList<Playlist>();
    if (list.isEmpty()) {
        openPlaylistsScreen();
        co_return;
    }

    LocalDatabaseService& db = m_container->localDatabaseService();
    for (const Playlist& playlist : list) {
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
