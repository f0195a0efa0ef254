#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "data/models/playlist.h"
#include "presentation/screens/playlists/playlist_card_model.h"

namespace stellacast {

class AppContainer;
class DeviceIdentity;
class PlaylistsNotifier;

// The playlists screen: the grid of playlist cards and what each card does (load, options,
// PINs, edit, delete), the refresh notices, and the device box of the right pane. It only
// collects input and shows state; every change goes through the playlist manager.
class PlaylistsScreenController : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    QML_ELEMENT
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged REQUIRED)
    Q_PROPERTY(QAbstractItemModel* cards READ cards CONSTANT)
    // 0 loading, 1 loaded, 2 failed (the list of playlists).
    Q_PROPERTY(int listState READ listState NOTIFY listChanged)
    Q_PROPERTY(QString listError READ listError NOTIFY listChanged)
    Q_PROPERTY(bool anyLoading READ anyLoading NOTIFY listChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedChanged)
    Q_PROPERTY(QString deviceIdText READ deviceIdText NOTIFY deviceChanged)
    Q_PROPERTY(QString deviceKeyText READ deviceKeyText NOTIFY deviceChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    explicit PlaylistsScreenController(QObject* parent = nullptr);
    ~PlaylistsScreenController() override;

    AppContainer* container() const { return m_container; }
    void setContainer(AppContainer* container);
    QAbstractItemModel* cards() { return &m_cards; }
    int listState() const;
    QString listError() const;
    bool anyLoading() const;
    QString selectedId() const { return m_selectedId; }
    QString deviceIdText() const;
    QString deviceKeyText() const;
    QString versionText() const;

    // After the screen's first frame: listens to refresh results and, when asked, opens the
    // add sheet.
    Q_INVOKABLE void firstFrameShown(bool openAddSheet);
    // A tap on a card: loads that playlist (ignored while any playlist loads).
    Q_INVOKABLE void select(const QString& id);
    // The options icon or a long press.
    Q_INVOKABLE void openOptions(const QString& id);
    Q_INVOKABLE void addPlaylist();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void copyDeviceId();
    Q_INVOKABLE void copyDeviceKey();
    // The screen is going: later steps of running actions end silently.
    Q_INVOKABLE void leave();

    QCoro::Task<void> selectNow(QString id);
    QCoro::Task<void> optionsNow(QString id);
    QCoro::Task<void> showAddSheet(std::optional<Playlist> edited);
    // The PIN prompt of a protected playlist: the PIN that unlocked it, or nothing.
    QCoro::Task<std::optional<QString>> promptPlaylistPin(Playlist playlist);
    QCoro::Task<void> setPinDialog(Playlist playlist, std::optional<QString> currentPin);
    QCoro::Task<void> confirmRemovePin(Playlist playlist, QString currentPin);
    QCoro::Task<void> confirmDelete(Playlist playlist);

    // How "Open Website" reaches the system browser and the clipboard is written (tests
    // replace them).
    std::function<void(const QUrl&)> openUrl;
    std::function<void(const QString&)> copyText;

signals:
    void containerChanged();
    void listChanged();
    void selectedChanged();
    void deviceChanged();

private:
    void watchPlaylists();
    void refreshCards();
    void onRefreshResult(const PlaylistRefreshResult& result);
    // A failed load: a notice that stays until its "OK".
    void showLoadError(const QString& message);
    void copy(const QString& value, const QString& notice);
    std::optional<Playlist> playlist(const QString& id) const;
    bool shown() const { return m_container && !m_left; }
    DeviceIdentity* device() const;

    QPointer<AppContainer> m_container;
    QPointer<PlaylistsNotifier> m_notifier;
    QMetaObject::Connection m_stateConnection;
    QMetaObject::Connection m_resultsConnection;
    PlaylistCardModel m_cards;
    QString m_selectedId;
    bool m_listening = false;
    bool m_left = false;
};

}  // namespace stellacast
