#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <memory>

namespace stellacast {

class MediaEngine;
class MpvCore;
class SurfaceBridge;

// Draws one engine's video (and its subtitles) into the Qt Quick scene through mpv's render
// API: with OpenGL when the scene graph runs on OpenGL and accelerated rendering is wanted,
// otherwise with mpv's software renderer (the offscreen platform, the mini player). It holds
// no playback state: that lives in the engine and the session controlling it.
//
// Creating a surface binds it to its engine, whose opens then wait until the surface's render
// context exists (the first time the scene graph draws the item). The render context is freed
// on the render thread before the surface lets go of the engine's player.
class VideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
public:
    enum class Rendering { Accelerated, Software };

    explicit VideoSurface(MediaEngine* engine, Rendering rendering = Rendering::Accelerated,
                          QQuickItem* parent = nullptr);
    ~VideoSurface() override;

    MediaEngine* engine() const { return m_engine; }
    Rendering rendering() const { return m_rendering; }

    Renderer* createRenderer() const override;

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    enum class Path { Undecided, OpenGl, Software };

    QPointer<MediaEngine> m_engine;
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<SurfaceBridge> m_bridge;
    Rendering m_rendering;
    Path m_path = Path::Undecided;
};

}  // namespace stellacast
