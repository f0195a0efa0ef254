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
    if (container == m_container) return;
    m_container = container;
    emit changed();
}

void LibraryProblemController::check() {
    checkLibrary();
}

QCoro::Task<void> LibraryProblemController::checkLibrary() {
    if (!m_container) co_return;
    QPointer<LibraryProblemController> self(this);
    try {
        co_await m_container->service<LocalDatabaseService>().database();
    } catch (const StoreOpenError& failure) {
        if (!self || failure.passing()) co_return;  // another process held it: later calls retry
        m_damaged = true;
        m_path = failure.path();
        m_reason = failure.reason();
        emit changed();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "library: %s\n", failure.what());
    }
}

void LibraryProblemController::startWithEmptyLibrary() {
    setAsideAndStartEmpty();
}

QCoro::Task<void> LibraryProblemController::setAsideAndStartEmpty() {
    if (!m_container || !m_damaged || m_busy) co_return;
    QPointer<LibraryProblemController> self(this);
    QPointer<AppContainer> container = m_container;
    m_busy = true;
    m_actionError.clear();
    emit changed();
    QString kept;
    try {
        LocalDatabaseService& db = container->service<LocalDatabaseService>();
        kept = co_await db.setAsideDamagedFile();
        co_await db.database();
    } catch (const std::exception& failure) {
        if (!self) co_return;
        m_busy = false;
        m_actionError = QString::fromUtf8(failure.what());
        emit changed();
        co_return;
    }
    if (!self || !container) co_return;
    m_busy = false;
    m_damaged = false;
    emit changed();
    // The list read from the damaged file failed; read the new, empty one. With nothing
    // stored, the playlists screen opens, as on a first start.
    container->invalidatePlaylists();
    if (Notices* notices = container->notices())
        notices->show(QStringLiteral("The damaged library was kept as %1").arg(kept),
                      std::chrono::seconds(8));
    if (Navigator* navigator = container->navigator())
        navigator->push(Route::playlists(false));
}

}  // namespace stellacast
