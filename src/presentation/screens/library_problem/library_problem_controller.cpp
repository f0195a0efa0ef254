/*
 * Checks at start whether the library opens, and lets the library-problem screen set a damaged
 * file aside. problemRoute awaits the database once and turns only a lasting StoreOpenError into
 * the problem route. setAsideAndStartEmpty renames the file and opens a new library, then reloads
 * playlists, shows a notice and makes home the root screen. m_busy and m_done keep repeated taps
 * from starting a second run, and QPointer copies let either object vanish while a step is
 * suspended.
 */
#include "presentation/screens/library_problem/library_problem_controller.h"

#include <cstdio>

#include "data/services/database/store_open_error.h"
#include "data/services/local_database_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"

namespace stellacast {

LibraryProblemController::LibraryProblemController(QObject* parent) : QObject(parent) {}

void LibraryProblemController::setContainer(AppContainer* container) {
    // An unchanged container sends no changed() signal, so a QML binding that writes the same
    // value does not loop.
    if (container == m_container) return;
    m_container = container;
    emit changed();
}

QCoro::Task<std::optional<Route>> LibraryProblemController::problemRoute(
    QPointer<AppContainer> container) {
    // Stays empty unless opening fails for good; empty means the caller goes on to the home shell.
    std::optional<Route> problem;
    if (!container) co_return problem;
    try {
        co_await container->service<LocalDatabaseService>().database();
    } catch (const StoreOpenError& failure) {
        // A passing failure leaves problem empty, so no problem screen is shown and a later call
        // opens the library again.
        if (!failure.passing()) problem = Route::libraryProblem(failure.path(), failure.reason());
    } catch (const std::exception& failure) {
        // Any other error is only logged and also yields no route.
        std::fprintf(stderr, "library: %s\n", failure.what());
    }
    co_return problem;
}

void LibraryProblemController::startWithEmptyLibrary() {
    // Starts the coroutine and drops its task; progress and errors reach QML through changed().
    setAsideAndStartEmpty();
}

QCoro::Task<void> LibraryProblemController::setAsideAndStartEmpty() {
    // m_done stops a second run after success, and m_busy stops one while another is still
    // running.
    if (!m_container || m_done || m_busy) co_return;
    QPointer<LibraryProblemController> self(this);
    QPointer<AppContainer> container = m_container;
    m_busy = true;
    m_actionError.clear();
    emit changed();
    QString kept;
    try {
        LocalDatabaseService& db = container->service<LocalDatabaseService>();
        // The file is set aside before database() is awaited, so the open that follows creates a
        // new, empty library; kept is the name shown in the notice.
        kept = co_await db.setAsideDamagedFile();
        co_await db.database();
    } catch (const std::exception& failure) {
        if (!self) co_return;
        // After a failure m_done stays false, so the user can try again, and the message is shown
        // through actionError.
        m_busy = false;
        m_actionError = QString::fromUtf8(failure.what());
        emit changed();
        co_return;
    }
    // The controller or container may have been destroyed while the coroutine was suspended.
    if (!self || !container) co_return;
    m_busy = false;
    m_done = true;
    emit changed();
    // The list read from the damaged file failed; read the new, empty one.
    container->invalidatePlaylists();
    if (Notices* notices = container->notices())
        notices->show(QStringLiteral("The damaged library was kept as %1").arg(kept),
                      std::chrono::seconds(8));
    if (Navigator* navigator = container->navigator()) navigator->replaceRoot(Route::home());
}

}  // namespace stellacast
