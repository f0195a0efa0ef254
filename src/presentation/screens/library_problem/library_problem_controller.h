#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

namespace stellacast {

class AppContainer;

// A library file that cannot be opened (not a database, cut short) must not pass for a fresh
// install. This controller opens the library once at start; when that fails for good it shows
// the file and the reason, and offers to keep the file aside and start with an empty library,
// or to quit.
class LibraryProblemController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY changed
                   REQUIRED)
    Q_PROPERTY(bool damaged READ damaged NOTIFY changed)
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString reason READ reason NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString actionError READ actionError NOTIFY changed)
public:
    explicit LibraryProblemController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool damaged() const { return m_damaged; }
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }
    bool busy() const { return m_busy; }
    const QString& actionError() const { return m_actionError; }

    // Opens the library; a lasting failure makes the controller damaged.
    Q_INVOKABLE void check();
    QCoro::Task<void> checkLibrary();
    // Renames the damaged file (never deletes it) and starts with an empty library.
    Q_INVOKABLE void startWithEmptyLibrary();
    QCoro::Task<void> setAsideAndStartEmpty();
    Q_INVOKABLE void quit() { emit quitRequested(); }

signals:
    void changed();
    void quitRequested();

private:
    QPointer<AppContainer> m_container;
    bool m_damaged = false;
    bool m_busy = false;
    QString m_path;
    QString m_reason;
    QString m_actionError;
};

}  // namespace stellacast
