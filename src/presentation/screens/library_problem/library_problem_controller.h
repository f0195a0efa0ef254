#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <optional>

#include "presentation/services/route.h"

namespace stellacast {

class AppContainer;

// A library file that cannot be opened (not a database, cut short) must not pass for a fresh
// install. problemRoute() opens the library once at start; when that fails for good, the
// library-problem screen takes the home shell's place. This controller is that screen's: it
// keeps the file aside and starts with an empty library, or quits.
class LibraryProblemController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed
                   REQUIRED)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString actionError READ actionError NOTIFY changed)
public:
    explicit LibraryProblemController(QObject* parent = nullptr);

    // Opens the library: the library-problem screen for a lasting failure, nothing when it
    // opens (or another process only holds it for now: later calls retry).
    static QCoro::Task<std::optional<Route>> problemRoute(QPointer<AppContainer> container);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool busy() const { return m_busy; }
    const QString& actionError() const { return m_actionError; }

    // Renames the damaged file (never deletes it), starts with an empty library and makes the
    // home shell the root screen, which opens the playlists screen as on a first start.
    Q_INVOKABLE void startWithEmptyLibrary();
    QCoro::Task<void> setAsideAndStartEmpty();
    Q_INVOKABLE void quit() { emit quitRequested(); }

signals:
    void changed();
    void quitRequested();

private:
    QPointer<AppContainer> m_container;
    bool m_busy = false;
    bool m_done = false;
    QString m_actionError;
};

}  // namespace stellacast
