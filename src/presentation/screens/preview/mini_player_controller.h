#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "data/models/channel.h"

class QQuickItem;

namespace stellacast {

class MediaEngine;
class VideoSurface;

// The inline mini player of the Live TV preview: plays one channel on a small engine of its own
// (no resume, no history, no wake lock). Every load makes older ones give up; an overtaken load
// disposes the engine it made. Only this object disposes its engine, also while the full player
// borrows it.
class MiniPlayerController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap channel READ channelMap WRITE setChannelMap NOTIFY channelChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // The surface to draw: the running engine's, or that of the load in progress.
    Q_PROPERTY(QQuickItem* surface READ surfaceItem NOTIFY changed)
    Q_PROPERTY(bool hasVideo READ hasEngine NOTIFY changed)

public:
    using EngineFactory = std::function<std::unique_ptr<MediaEngine>()>;
    using SurfaceFactory = std::function<VideoSurface*(MediaEngine*)>;

    explicit MiniPlayerController(QObject* parent = nullptr);
    ~MiniPlayerController() override;  // releases the engine without waiting

    void setEngineFactory(EngineFactory factory) { m_engineFactory = std::move(factory); }
    void setSurfaceFactory(SurfaceFactory factory) { m_surfaceFactory = std::move(factory); }

    QVariantMap channelMap() const;
    void setChannelMap(const QVariantMap& map);
    const ChannelItem& channel() const { return m_channel; }
    // A channel with another id than the current one starts a new load.
    void setChannel(const ChannelItem& channel);

    Q_INVOKABLE void retry() { load(); }
    QCoro::Task<void> load();

    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    // The running engine and its surface, once a load has opened its stream.
    MediaEngine* engine() const { return m_engine.get(); }
    VideoSurface* surface() const { return m_surface; }
    bool hasEngine() const { return bool(m_engine); }
    int loadGeneration() const { return m_generation; }

Q_SIGNALS:
    void channelChanged();
    void changed();

private:
    QQuickItem* surfaceItem() const;
    void showPending(VideoSurface* surface);

    EngineFactory m_engineFactory;
    SurfaceFactory m_surfaceFactory;
    ChannelItem m_channel;
    bool m_hasChannel = false;
    std::unique_ptr<MediaEngine> m_engine;
    QPointer<VideoSurface> m_surface;
    QPointer<VideoSurface> m_pendingSurface;  // drawn while its load opens the stream
    bool m_loading = true;
    QString m_error;
    int m_generation = 0;
};

}  // namespace stellacast
