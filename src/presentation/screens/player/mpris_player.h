#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <memory>

namespace stellacast {

class PlayerScreenController;

// The open full player on the session bus as an MPRIS 2 media player
// (org.mpris.MediaPlayer2.TessalyPlayer), so media keys and desktop widgets reach it: play,
// pause, stop, next and previous channel, seeking, the position and what plays. It exists while
// the player screen is open; destroying it takes the name off the bus.
class MprisPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.TessalyPlayer";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    // Registers on the session bus; none when there is no bus or the name is taken.
    static std::unique_ptr<MprisPlayer> publish(PlayerScreenController* screen);
    ~MprisPlayer() override;

    PlayerScreenController* screen() const { return m_screen; }
    // Property values as the bus shows them.
    QString playbackStatus() const;
    QVariantMap metadata() const;
    qlonglong positionUs() const;
    bool canGoNext() const;
    bool canSeek() const;
    QDBusObjectPath trackId() const;

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    void seek(qlonglong offsetUs);
    void setPosition(const QDBusObjectPath& track, qlonglong positionUs);

private:
    explicit MprisPlayer(PlayerScreenController* screen);
    // Announces the player properties that changed since the last announcement.
    void announceChanges();

    QPointer<PlayerScreenController> m_screen;
    bool m_stopped = false;
    int m_trackSerial = 0;
    QString m_trackEntryId;
    QVariantMap m_announced;
    qlonglong m_lastPositionUs = 0;
};

}  // namespace stellacast
