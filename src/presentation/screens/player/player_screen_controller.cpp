/*
 * Turns the playback session's state into what the player screen shows, and routes the screen's
 * input back into that session. The controller creates a PlayerSession as its child, forwards the
 * session's changed signal as its own, and computes every display value from the session each time
 * it is read. Each overlay action first calls showControlsTemporarily so the controls reappear.
 * Starting publishes an MprisPlayer only when the session opened; back() and the destructor drop
 * it before closing the session. The coroutine actions hold a QPointer to themselves and recheck
 * it and the session after each await, because the screen can close while they wait.
 */
#include "presentation/screens/player/player_screen_controller.h"

#include <QQuickItem>
#include <cstdio>

#include "data/services/local_database_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/player/mpris_player.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"

namespace stellacast {
namespace {

// A track's row label: its title, else its language, else "Track " and its id.
QString trackLabel(const MediaTrack& track) {
    // An empty title falls through as if absent: title "" with language "en" gives "en", and
    // neither gives "Track " plus the id.
    if (track.title && !track.title->isEmpty()) return *track.title;
    if (track.language && !track.language->isEmpty()) return *track.language;
    return QStringLiteral("Track ") + track.id;
}

// The row shape the track pickers read, for example {"label": "Auto", "value": "auto"}.
QVariantMap choice(const QString& label, const QString& value) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

}  // namespace

// The session is a QObject child, so Qt deletes it only after this destructor's body has run,
// which lets the destructor still call close() on it.
PlayerScreenController::PlayerScreenController(QObject* parent)
    : QObject(parent), m_session(new PlayerSession(this)) {
    connect(m_session, &PlayerSession::changed, this, &PlayerScreenController::changed);
}

PlayerScreenController::~PlayerScreenController() {
    // The MPRIS object goes first so the bus stops reading this screen before the session shuts
    // down; close() returns at once when back() already closed the session.
    m_mpris.reset();
    m_session->close();
}

AppContainer* PlayerScreenController::container() const {
    return m_container;
}

void PlayerScreenController::setContainer(AppContainer* container) {
    // Setting the same container again neither reconfigures the session nor re-emits
    // containerChanged.
    if (container == m_container) return;
    m_container = container;
    m_session->useContainer(container);
    Q_EMIT containerChanged();
}

void PlayerScreenController::start(const QVariantMap& entry, const QVariantList& entries,
                                   QObject* engine, QQuickItem* surface) {
    QList<ChannelItem> list;
    // A parse failure in fromJson is caught and logged, so the screen stays unstarted and no MPRIS
    // object is published.
    try {
        list.reserve(entries.size());
        for (const QVariant& value : entries) list.append(ChannelItem::fromJson(value.toMap()));
        // qobject_cast yields null for an object of another type, and the session then creates its
        // own engine and surface.
        start(ChannelItem::fromJson(entry), std::move(list), qobject_cast<MediaEngine*>(engine),
              qobject_cast<VideoSurface*>(surface));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "player: %s\n", failure.what());
    }
}

void PlayerScreenController::start(ChannelItem item, QList<ChannelItem> list,
                                   MediaEngine* engine, VideoSurface* surface) {
    m_session->start(std::move(item), std::move(list), engine, surface);
    // publish returns null when there is no session bus or the name is taken, leaving m_mpris
    // empty.
    if (m_session->isOpen()) m_mpris = MprisPlayer::publish(this);
}

void PlayerScreenController::back() {
    // The back button and a back key can both arrive, so only the first call closes the session
    // and pops the route.
    if (m_closed) return;
    m_closed = true;
    m_mpris.reset();
    const QVariantMap result = m_session->closeSession();
    // The navigator receives the closed entry's map as this route's result.
    if (m_container && m_container->navigator()) m_container->navigator()->pop(result);
}

QString PlayerScreenController::groupText() const {
    const std::optional<QString>& group = m_session->current().groupName;
    // An absent or empty group name both show "—".
    return group && !group->isEmpty() ? *group : QStringLiteral("—");
}

int PlayerScreenController::indexInList() const {
    const QString& id = m_session->current().id;
    const QList<ChannelItem>& list = m_session->entries();
    // This is a linear search by id; -1 means the playing entry is not in the list, and callers
    // then skip the position or the switch.
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).id == id) return i;
    return -1;
}

QString PlayerScreenController::liveInfoLine() const {
    const int index = indexInList();
    if (index < 0) return QStringLiteral("Group: ") + groupText();
    // The position is one-based: index 2 with group "News" gives "3 • Group: News".
    return QString::number(index + 1) + QStringLiteral(" • Group: ") + groupText();
}

QString PlayerScreenController::videoSizeText() const {
    const auto width = m_session->width();
    const auto height = m_session->height();
    // The size text stays empty until both dimensions are known.
    if (!width || !height) return {};
    return QStringLiteral("%1x%2").arg(*width).arg(*height);
}

bool PlayerScreenController::showBottomPanel() const {
    return !m_session->isLoading() && m_session->errorText().isEmpty();
}

double PlayerScreenController::seekMax() const {
    const qint64 length = m_session->duration().count();
    // The maximum is at least 1, so the slider never has a zero range; a stream with no known
    // duration gets 1.
    return length < 1 ? 1.0 : double(length);
}

double PlayerScreenController::seekValue() const {
    const qint64 length = m_session->duration().count();
    if (length < 1) return 0.0;
    // With a duration of 10000 ms, a position of 12000 shows as 10000 and a negative one as 0;
    // with no duration the bar rests at 0.
    return double(std::clamp<qint64>(m_session->position().count(), 0, length));
}

QString PlayerScreenController::positionText() const {
    return PlayerSession::formatDuration(m_session->position());
}

QString PlayerScreenController::durationText() const {
    return PlayerSession::formatDuration(m_session->duration());
}

QVariantList PlayerScreenController::audioChoices() const {
    // "auto" always comes first, so the picker offers Auto even before the stream lists any
    // tracks.
    QVariantList rows{choice(QStringLiteral("Auto"), QStringLiteral("auto"))};
    for (const MediaTrack& track : m_session->audioTracks())
        rows.append(choice(trackLabel(track), track.id));
    return rows;
}

QVariantList PlayerScreenController::subtitleChoices() const {
    // The "no" value matches the check in subtitleAccent, so choosing Off removes the accent.
    QVariantList rows{choice(QStringLiteral("Off"), QStringLiteral("no")),
                      choice(QStringLiteral("Auto"), QStringLiteral("auto"))};
    for (const MediaTrack& track : m_session->subtitleTracks())
        rows.append(choice(trackLabel(track), track.id));
    return rows;
}

void PlayerScreenController::switchChannel(int step) {
    m_session->showControlsTemporarily();
    const QList<ChannelItem>& list = m_session->entries();
    if (list.isEmpty() || !m_session->isOpen()) return;
    const int index = indexInList();
    if (index < 0) return;
    const int size = int(list.size());
    // The wrap also works for negative steps: with 5 entries, index 0 and step -1 give ((-1 % 5) +
    // 5) % 5 = 4, and index 4 with step +1 gives 0.
    const int next = ((index + step) % size + size) % size;
    m_session->load(list.at(next));
}

// Seeking to the duration jumps to the newest part of a live stream; with a zero duration the seek
// is skipped and only playback resumes.
QCoro::Task<void> PlayerScreenController::syncLive() {
    m_session->showControlsTemporarily();
    QPointer<PlayerScreenController> self(this);
    MediaEngine* engine = m_session->engine();
    if (!engine || !m_session->isOpen()) co_return;
    const std::chrono::milliseconds length = m_session->duration();
    if (length > std::chrono::milliseconds(0)) {
        try {
            co_await engine->seek(length);
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "player: %s\n", failure.what());
        }
        // self is checked first, so the session is never touched after the screen was destroyed
        // during the seek.
        if (!self || !m_session->isOpen()) co_return;
    }
    // The engine is read again here because closing clears it while the seek is pending.
    if (!m_session->isPlaying() && m_session->engine()) m_session->engine()->play();
    if (m_container && m_container->notices())
        m_container->notices()->show(QStringLiteral("Synced to live"), std::chrono::seconds(1));
}

// Reads the stored favorites and writes the opposite state for the playing entry's id.
QCoro::Task<void> PlayerScreenController::favorite() {
    m_session->showControlsTemporarily();
    QPointer<PlayerScreenController> self(this);
    QPointer<AppContainer> container = m_container;
    if (!container || !m_session->isOpen()) co_return;
    const QString id = m_session->current().id;
    LocalDatabaseService& db = container->service<LocalDatabaseService>();
    try {
        const QStringList favorites = co_await db.getFavoriteIds();
        const bool remove = favorites.contains(id);
        co_await db.setFavorite(id, !remove);
        if (!container) co_return;
        // Entry views are invalidated even when the screen closed meanwhile, since the stored
        // favorite did change; only the notice needs the open screen.
        container->invalidateEntryViews();
        if (!self || !m_session->isOpen()) co_return;
        if (Notices* notices = container->notices())
            notices->show(remove ? QStringLiteral("Removed from favorites")
                                 : QStringLiteral("Added to favorites"));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "player: changing the favorites failed: %s\n", failure.what());
    }
}

void PlayerScreenController::togglePlayback() {
    m_session->showControlsTemporarily();
    m_session->togglePlayback();
}

void PlayerScreenController::openingPicker() {
    m_session->showControlsTemporarily();
}

void PlayerScreenController::chooseAudio(const QString& value) {
    m_session->chooseAudioTrack(value);
}

void PlayerScreenController::chooseSubtitle(const QString& value) {
    m_session->chooseSubtitleTrack(value);
}

void PlayerScreenController::seekTo(double positionMs) {
    // The slider value is rounded to the nearest millisecond.
    m_session->seekTo(qint64(std::llround(positionMs)));
}

void PlayerScreenController::seekBy(qint64 deltaMs) {
    const qint64 length = m_session->duration().count();
    // The target never drops below 0 and, when the duration is known, never passes it: position
    // 95000 with +10000 and length 100000 gives 100000.
    qint64 target = std::max<qint64>(0, m_session->position().count() + deltaMs);
    if (length > 0) target = std::min(target, length);
    m_session->seekTo(target);
}

void PlayerScreenController::pointerPressed() {
    m_session->showControlsTemporarily();
}

bool PlayerScreenController::handleKey(int key, KeyTarget target) {
    // Visibility is read before the call below makes the controls visible, so the final return can
    // tell whether this key revealed them.
    const bool wasVisible = m_session->controlsVisible();
    m_session->showControlsTemporarily();
    // Media keys work for any target and on live channels.
    switch (key) {
        case Qt::Key_MediaPlay:
        case Qt::Key_MediaPause:
        case Qt::Key_MediaTogglePlayPause:
            m_session->togglePlayback();
            return true;
        case Qt::Key_MediaNext:
        case Qt::Key_ChannelUp:
            switchChannel(+1);
            return true;
        case Qt::Key_MediaPrevious:
        case Qt::Key_ChannelDown:
            switchChannel(-1);
            return true;
        default:
            break;
    }
    // Other keys that reached a button go back to the button itself.
    if (target == KeyTarget::Button) return false;
    if (!isLive() && (key == Qt::Key_Left || key == Qt::Key_Right)) {
        // kKeySeekStep is 10000 ms, so Left seeks back 10 s and Right forward 10 s.
        seekBy(key == Qt::Key_Left ? -kKeySeekStep.count() : kKeySeekStep.count());
        return true;
    }
    if (!isLive() && key == Qt::Key_Space) {
        m_session->togglePlayback();
        return true;
    }
    // Back keys close the screen whatever is shown; the view handles them.
    if (key == Qt::Key_Escape || key == Qt::Key_Back) return false;
    // Any other key is swallowed only when it revealed the hidden controls.
    return !wasVisible;
}

}  // namespace stellacast
