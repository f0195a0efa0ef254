/*
 * Exposes the player on the session bus as the two MPRIS interfaces. Both adaptors are children of
 * an MprisPlayer. The root adaptor answers with fixed values, and the player adaptor forwards
 * status, metadata, position and the control slots to its MprisPlayer. Rate and volume are fixed
 * at 1.0, and writes to them are ignored.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

namespace stellacast {

class MprisPlayer;

// org.mpris.MediaPlayer2: who the player is. It cannot quit or raise the window from the bus.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supported)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supported)
public:
    explicit MprisRootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    // Fixed false, so clients do not offer quit or raise; the Quit and Raise slots do nothing.
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Tessaly Player"); }
    QString desktopEntry() const { return QStringLiteral("tessaly-player"); }
    // Empty for both schemes and MIME types, so clients are told no URI can be opened; OpenUri
    // does nothing.
    QStringList supported() const { return {}; }
public Q_SLOTS:
    void Quit() {}
    void Raise() {}
};

// org.mpris.MediaPlayer2.Player: playback of the open player.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoNext)
    Q_PROPERTY(bool CanPlay READ yes)
    Q_PROPERTY(bool CanPause READ yes)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ yes)
public:
    MprisPlayerAdaptor(QObject* parent, MprisPlayer* player)
        : QDBusAbstractAdaptor(parent), m_player(player) {}
    QString playbackStatus() const;
    // Rate, MinimumRate and MaximumRate all read this, so clients see the speed fixed at 1.0.
    double rate() const { return 1.0; }
    void setRate(double) {}
    QVariantMap metadata() const;
    double volume() const { return 1.0; }
    void setVolume(double) {}
    // In microseconds, as MPRIS expects.
    qlonglong position() const;
    // Also answers CanGoPrevious, since moving works in both directions through the same list.
    bool canGoNext() const;
    bool canSeek() const;
    // Backs CanPlay, CanPause and CanControl, which are always true.
    bool yes() const { return true; }
public Q_SLOTS:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString&) {}
Q_SIGNALS:
    // Emitted by MprisPlayer when the position jumps between two reports.
    void Seeked(qlonglong position);

private:
    // Not owned: in MprisPlayer's constructor the player is both this adaptor's parent and its
    // target.
    MprisPlayer* m_player;
};

}  // namespace stellacast
