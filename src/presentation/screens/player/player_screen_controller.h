#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "presentation/screens/player/player_session.h"

class QQuickItem;

namespace stellacast {

class AppContainer;
class MprisPlayer;

// The rules of the full player's screen over its playback session: what the top bar and the
// bottom panel show, channel switching through the list the entry came from, "Sync to live",
// the favorite toggle, the track pickers' rows, the controls' timer triggers and how keys from a
// remote act. The view (PlayerScreen.qml) only lays these out and forwards input.
class PlayerScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   containerChanged)
    Q_PROPERTY(stellacast::PlayerSession* session READ session CONSTANT)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    Q_PROPERTY(bool hasList READ hasList NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)
    Q_PROPERTY(QString liveInfoLine READ liveInfoLine NOTIFY changed)
    Q_PROPERTY(QString videoSizeText READ videoSizeText NOTIFY changed)
    Q_PROPERTY(bool audioAccent READ audioAccent NOTIFY changed)
    Q_PROPERTY(bool subtitleAccent READ subtitleAccent NOTIFY changed)
    Q_PROPERTY(bool showBottomPanel READ showBottomPanel NOTIFY changed)
    Q_PROPERTY(double seekMax READ seekMax NOTIFY changed)
    Q_PROPERTY(double seekValue READ seekValue NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QVariantList audioChoices READ audioChoices NOTIFY changed)
    Q_PROPERTY(QVariantList subtitleChoices READ subtitleChoices NOTIFY changed)

public:
    // What a key press reached in the view.
    enum class KeyTarget { Video, SeekBar, Button };
    Q_ENUM(KeyTarget)
    static constexpr std::chrono::milliseconds kKeySeekStep{10000};

    explicit PlayerScreenController(QObject* parent = nullptr);
    ~PlayerScreenController() override;

    AppContainer* container() const;
    void setContainer(AppContainer* container);
    PlayerSession* session() const { return m_session; }

    // Starts the session with the route's arguments (entry and list in map form, and an engine
    // with its surface when the live preview hands its own over).
    Q_INVOKABLE void start(const QVariantMap& entry, const QVariantList& entries,
                           QObject* engine = nullptr, QQuickItem* surface = nullptr);
    void start(ChannelItem item, QList<ChannelItem> list, MediaEngine* engine = nullptr,
               VideoSurface* surface = nullptr);
    // The back button and the back keys: closes the screen with the entry being played.
    Q_INVOKABLE void back();

    QString name() const { return m_session->current().name; }
    bool isLive() const { return m_session->current().category == ContentCategory::live; }
    bool hasList() const { return !m_session->entries().isEmpty(); }
    QString logoUrl() const { return m_session->current().logoUrl.value_or(QString()); }
    // "3 • Group: News", or "Group: News" when the entry is not in the list; "—" for no group.
    QString liveInfoLine() const;
    QString videoSizeText() const;
    // The audio button is accented once the stream offers a choice; the subtitle button while
    // subtitles are on.
    bool audioAccent() const { return m_session->audioTracks().size() >= 2; }
    bool subtitleAccent() const { return m_session->subtitleTrack() != QLatin1String("no"); }
    bool showBottomPanel() const;
    double seekMax() const;
    double seekValue() const;
    QString positionText() const;
    QString durationText() const;
    // Picker rows: maps with "label" and "value".
    QVariantList audioChoices() const;
    QVariantList subtitleChoices() const;

    // Overlay actions; each shows the controls for a while first.
    Q_INVOKABLE void switchChannel(int step);
    Q_INVOKABLE void syncToLive() { syncLive(); }
    QCoro::Task<void> syncLive();
    Q_INVOKABLE void toggleFavorite() { favorite(); }
    QCoro::Task<void> favorite();
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void openingPicker();
    Q_INVOKABLE void chooseAudio(const QString& value);
    Q_INVOKABLE void chooseSubtitle(const QString& value);
    // The seek bar while dragged (no timer restart: the drag itself keeps the user there).
    Q_INVOKABLE void seekTo(double positionMs);
    Q_INVOKABLE void seekBy(qint64 deltaMs);
    // A pointer press anywhere that no visible overlay button took.
    Q_INVOKABLE void pointerPressed();
    // A key press that reached the video, the seek bar, or (unused) a button. Every key shows the
    // controls. True when the key was used up here: the first key that shows hidden controls
    // does nothing else, so no button acts on it; on a movie or an episode Left/Right seek by
    // 10 s and Space pauses or plays; media keys play, pause and switch channels.
    Q_INVOKABLE bool handleKey(int key, stellacast::PlayerScreenController::KeyTarget target);

Q_SIGNALS:
    void containerChanged();
    void changed();

private:
    QString groupText() const;
    int indexInList() const;

    QPointer<AppContainer> m_container;
    PlayerSession* m_session;
    std::unique_ptr<MprisPlayer> m_mpris;
    bool m_closed = false;
};

}  // namespace stellacast
