#pragma once

#include <QObject>
#include <QPointer>

namespace stellacast {

class AppContainer;
class PlaylistsNotifier;

// Tells a browse screen when a playlist refresh finished writing its entries. It listens to the
// playlist state manager the container holds now and follows the new one after each cloud
// synchronisation. Progress and failed refreshes are not reported: a failed refresh keeps what
// it had saved, so the screen keeps the user's place.
class RefreshFollower : public QObject {
    Q_OBJECT
public:
    explicit RefreshFollower(QObject* parent = nullptr);

    void setContainer(AppContainer* container);

signals:
    void refreshSucceeded();

private:
    void follow();

    QPointer<AppContainer> m_container;
    QPointer<PlaylistsNotifier> m_playlists;
};

}  // namespace stellacast
