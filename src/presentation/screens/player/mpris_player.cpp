/*
 * Publishes a PlayerScreenController on the session bus under the MPRIS interfaces and keeps
 * listeners up to date. publish registers the object and the service name, and undoes the first
 * step if the second fails. On every screen change, the constructor's handler sends
 * PropertiesChanged for the values that differ from the last ones sent, and Seeked when the
 * position jumps. Bus controls become calls on the screen and its session, with m_stopped added on
 * top because the session only knows playing and paused. Bus times are microseconds, and the
 * session's are milliseconds.
 */
#include "presentation/screens/player/mpris_player.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdlib>

#include "presentation/screens/player/mpris_adaptors.h"
#include "presentation/screens/player/player_screen_controller.h"

namespace stellacast {
namespace {

const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// A jump of the position by more than this between two reports is a seek for listeners.
constexpr qlonglong kJumpUs = 3'000'000;

}  // namespace

std::unique_ptr<MprisPlayer> MprisPlayer::publish(PlayerScreenController* screen) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus nothing is published, and the caller gets nullptr.
    if (!bus.isConnected()) return nullptr;
    std::unique_ptr<MprisPlayer> player(new MprisPlayer(screen));
    // ExportAdaptors makes the child adaptors' interfaces visible at the object path.
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), player.get(),
                            QDBusConnection::ExportAdaptors))
        return nullptr;
    // If the name cannot be taken, the object path is released again so nothing is left half
    // published.
    if (!bus.registerService(QString::fromLatin1(kServiceName))) {
        bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return nullptr;
    }
    return player;
}

MprisPlayer::MprisPlayer(PlayerScreenController* screen) : m_screen(screen) {
    new MprisRootAdaptor(this);
    auto* adaptor = new MprisPlayerAdaptor(this, this);
    connect(screen, &PlayerScreenController::changed, this, [this, adaptor] {
        announceChanges();
        const qlonglong position = positionUs();
        // For example, a last report of 10,000,000 µs and a new one of 15,000,000 µs differ by
        // 5,000,000, which is above 3,000,000, so Seeked(15,000,000) is sent.
        if (std::llabs(position - m_lastPositionUs) > kJumpUs) Q_EMIT adaptor->Seeked(position);
        m_lastPositionUs = position;
    });
    // The baseline that the first announceChanges compares against, so unchanged values are not
    // sent again.
    m_announced = {{QStringLiteral("PlaybackStatus"), playbackStatus()},
                   {QStringLiteral("Metadata"), metadata()},
                   {QStringLiteral("CanGoNext"), canGoNext()},
                   {QStringLiteral("CanGoPrevious"), canGoNext()},
                   {QStringLiteral("CanSeek"), canSeek()}};
}

MprisPlayer::~MprisPlayer() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(kServiceName));
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

QString MprisPlayer::playbackStatus() const {
    // A stop requested over the bus overrides the session's playing or paused state.
    if (!m_screen || m_stopped) return QStringLiteral("Stopped");
    return m_screen->session()->isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QDBusObjectPath MprisPlayer::trackId() const {
    // The serial changes with each new entry, so clients see a new track, and SetPosition can
    // reject a path from an earlier one.
    return QDBusObjectPath(QStringLiteral("/org/stellacast/TessalyPlayer/track/%1").arg(m_trackSerial));
}

QVariantMap MprisPlayer::metadata() const {
    if (!m_screen) return {};
    const ChannelItem& item = m_screen->session()->current();
    QVariantMap map{{QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId())},
                    {QStringLiteral("xesam:title"), item.name}};
    if (item.logoUrl && !item.logoUrl->isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), *item.logoUrl);
    if (item.groupName && !item.groupName->isEmpty())
        map.insert(QStringLiteral("xesam:album"), *item.groupName);
    const qint64 length = m_screen->session()->duration().count();
    // A length is given only for non-live entries with a known duration, converted from
    // milliseconds to microseconds.
    if (length > 0 && !m_screen->isLive())
        map.insert(QStringLiteral("mpris:length"), qlonglong(length) * 1000);
    return map;
}

qlonglong MprisPlayer::positionUs() const {
    return m_screen ? qlonglong(m_screen->session()->position().count()) * 1000 : 0;
}

bool MprisPlayer::canGoNext() const {
    return m_screen && m_screen->hasList();
}

bool MprisPlayer::canSeek() const {
    return m_screen && !m_screen->isLive() && m_screen->session()->duration().count() > 0;
}

void MprisPlayer::announceChanges() {
    if (!m_screen) return;
    // A new entry is a new track for listeners.
    const QString entryId = m_screen->session()->current().id;
    if (entryId != m_trackEntryId) {
        // The first entry keeps serial 0, and each later change adds one: entries A, B, A give
        // serials 0, 1, 2.
        if (!m_trackEntryId.isEmpty()) ++m_trackSerial;
        m_trackEntryId = entryId;
    }
    const QVariantMap now{{QStringLiteral("PlaybackStatus"), playbackStatus()},
                          {QStringLiteral("Metadata"), metadata()},
                          {QStringLiteral("CanGoNext"), canGoNext()},
                          {QStringLiteral("CanGoPrevious"), canGoNext()},
                          {QStringLiteral("CanSeek"), canSeek()}};
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (m_announced.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    if (changed.isEmpty()) return;
    m_announced = now;
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                   QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The PropertiesChanged arguments are the interface name, the changed values and an empty list
    // of invalidated names.
    signal << kPlayerInterface << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// Play and Pause say what they want rather than toggling, so a repeated call changes nothing.
void MprisPlayer::play() {
    m_stopped = false;
    if (m_screen) m_screen->session()->setPaused(false);
    announceChanges();
}

void MprisPlayer::pause() {
    // Leaves m_stopped alone, so pausing a stopped player still reports Stopped.
    if (m_screen) m_screen->session()->setPaused(true);
}

void MprisPlayer::playPause() {
    if (!m_screen) return;
    // From Stopped, PlayPause always plays rather than toggling, since the session is paused
    // underneath.
    if (m_stopped) {
        play();
        return;
    }
    m_screen->togglePlayback();
}

void MprisPlayer::stop() {
    pause();
    // Set after pause() so that the announcement carries Stopped.
    m_stopped = true;
    announceChanges();
}

void MprisPlayer::next() {
    if (m_screen) m_screen->switchChannel(+1);
}

void MprisPlayer::previous() {
    if (m_screen) m_screen->switchChannel(-1);
}

void MprisPlayer::seek(qlonglong offsetUs) {
    // Converts the microsecond offset to milliseconds with truncation: -5,500,700 µs becomes
    // -5,500 ms.
    if (canSeek()) m_screen->seekBy(offsetUs / 1000);
}

void MprisPlayer::setPosition(const QDBusObjectPath& track, qlonglong positionUs) {
    // Positions for an earlier track id, and negative positions, are ignored.
    if (!canSeek() || track != trackId() || positionUs < 0) return;
    // A position past the end of the entry is ignored.
    if (positionUs / 1000 > m_screen->session()->duration().count()) return;
    m_screen->seekTo(double(positionUs / 1000));
}

// --- the adaptors forward to the player ---

QString MprisPlayerAdaptor::playbackStatus() const {
    return m_player->playbackStatus();
}
QVariantMap MprisPlayerAdaptor::metadata() const {
    return m_player->metadata();
}
qlonglong MprisPlayerAdaptor::position() const {
    return m_player->positionUs();
}
bool MprisPlayerAdaptor::canGoNext() const {
    return m_player->canGoNext();
}
bool MprisPlayerAdaptor::canSeek() const {
    return m_player->canSeek();
}
void MprisPlayerAdaptor::Play() {
    m_player->play();
}
void MprisPlayerAdaptor::Pause() {
    m_player->pause();
}
void MprisPlayerAdaptor::PlayPause() {
    m_player->playPause();
}
void MprisPlayerAdaptor::Stop() {
    m_player->stop();
}
void MprisPlayerAdaptor::Next() {
    m_player->next();
}
void MprisPlayerAdaptor::Previous() {
    m_player->previous();
}
void MprisPlayerAdaptor::Seek(qlonglong offset) {
    // The offset is passed on in microseconds; MprisPlayer::seek converts it.
    m_player->seek(offset);
}
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
    m_player->setPosition(trackId, position);
}

}  // namespace stellacast
