#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "data/models/channel.h"

namespace stellacast {

class AppContainer;
class ContentBrowserController;
class MiniPlayerController;

// The live preview pane of one selected channel in Live TV: its mini player, the "Fullscreen",
// "Favorite" and "EPG" buttons, and the hand-off of the running engine to the full player, which
// borrows it without reopening the stream and gives it back when it closes.
class LivePreviewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("presentation/providers/app_container.h")
    Q_MOC_INCLUDE("presentation/screens/browse/content_browser_controller.h")
    Q_MOC_INCLUDE("presentation/screens/preview/mini_player_controller.h")
    Q_PROPERTY(stellacast::AppContainer* container READ container WRITE setContainer NOTIFY
                   inputsChanged)
    // The browser whose loaded entries are the list the full player switches through.
    Q_PROPERTY(stellacast::ContentBrowserController* browser READ browser WRITE setBrowser NOTIFY
                   inputsChanged)
    Q_PROPERTY(QVariantMap channel READ channelMap WRITE setChannelMap NOTIFY inputsChanged)
    Q_PROPERTY(stellacast::MiniPlayerController* miniPlayer READ miniPlayer CONSTANT)
    Q_PROPERTY(bool handedOff READ handedOff NOTIFY handedOffChanged)
    Q_PROPERTY(bool showEpg READ showEpg NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name NOTIFY inputsChanged)
    Q_PROPERTY(QString groupName READ groupName NOTIFY inputsChanged)

public:
    explicit LivePreviewController(QObject* parent = nullptr);
    ~LivePreviewController() override;

    AppContainer* container() const;
    void setContainer(AppContainer* container);
    ContentBrowserController* browser() const;
    void setBrowser(ContentBrowserController* browser);
    QVariantMap channelMap() const;
    void setChannelMap(const QVariantMap& map);
    void setChannel(const ChannelItem& channel);
    const ChannelItem& channel() const { return m_channel; }
    MiniPlayerController* miniPlayer() const { return m_mini; }
    bool handedOff() const { return m_handedOff; }
    bool showEpg() const;
    QString name() const { return m_channel.name; }
    QString groupName() const { return m_channel.groupName.value_or(QString()); }

    // The "Fullscreen" button, a tap on the mini player and a second choice of the channel.
    Q_INVOKABLE void expandToFullscreen() { expand(); }
    QCoro::Task<void> expand();
    // The "Favorite" button: adds the channel (there is no removal here).
    Q_INVOKABLE void addFavorite() { favorite(); }
    QCoro::Task<void> favorite();

Q_SIGNALS:
    void inputsChanged();
    void handedOffChanged();

private:
    QList<ChannelItem> list() const;
    void setHandedOff(bool handedOff);

    QPointer<AppContainer> m_container;
    QPointer<ContentBrowserController> m_browser;
    ChannelItem m_channel;
    bool m_hasChannel = false;
    MiniPlayerController* m_mini;
    bool m_handedOff = false;
};

}  // namespace stellacast
