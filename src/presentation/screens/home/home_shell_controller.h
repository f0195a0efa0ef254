#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include "presentation/providers/app_container.h"

namespace stellacast {

// The home shell's start logic: once per shell, after the home screen's first frame and the
// run's first cloud synchronisation, open the playlists screen on top when there is no
// playlist whose entries are stored.
class HomeShellController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged REQUIRED)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
public:
    explicit HomeShellController(QObject* parent = nullptr);

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    // Called by the view after its first frame.
    Q_INVOKABLE void firstFrameShown();
    // Opens the browser of one section ("live", "movie" or "series").
    Q_INVOKABLE void openSection(const QString& category);
    QCoro::Task<void> start();
    bool hasStarted() const { return m_started; }

signals:
    void containerChanged();
    void shownChanged();

private:
    bool stillShown() const { return m_shown && m_container; }
    void openPlaylistsScreen();
    // Once per run: what a missing keyring means for the user's secrets.
    void showMissingKeyringNotice();

    QPointer<AppContainer> m_container;
    bool m_shown = true;
    bool m_started = false;
};

}  // namespace stellacast
