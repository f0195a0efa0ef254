/*
 * Connects a VideoSurface item to its engine's player: the constructor binds the engine and routes
 * the bridge's signals, and updatePaintNode picks OpenGL or software once, at the first draw. On
 * the OpenGL path the render-thread renderer creates the render context when it first makes a
 * framebuffer; on the software path the texture node creates it when built. Either way, emitting
 * renderReady is what lets the engine attach and open media.
 */
#include "playback/video_surface.h"

#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <cstdio>

#include "core/utils/error.h"
#include "playback/media_engine.h"
#include "playback/render_context.h"
#include "playback/surface_bridge.h"

namespace stellacast {
namespace {

void announceReady(const std::shared_ptr<SurfaceBridge>& bridge) {
    Q_EMIT bridge->renderReady();
}

// OpenGL drawing on the render thread; Qt Quick creates and deletes it there with the scene
// graph's context current.
class OpenGlRenderer : public QQuickFramebufferObject::Renderer {
public:
    OpenGlRenderer(std::shared_ptr<MpvCore> core, std::shared_ptr<SurfaceBridge> bridge)
        : m_core(std::move(core)), m_bridge(std::move(bridge)) {}

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        // Runs once: after the first attempt m_core is empty, so a failed creation is not retried
        // and render() draws nothing.
        if (!m_context && m_core) {
            try {
                m_context = RenderContext::createOpenGl(m_core, m_bridge);
                announceReady(m_bridge);
            } catch (const Error& error) {
                std::fprintf(stderr, "video surface: %s\n", error.what());
            }
            // Dropped even on failure, so this renderer no longer keeps the player alive.
            m_core.reset();  // the render context holds the player from now on
        }
        return new QOpenGLFramebufferObject(size);
    }

    void render() override {
        if (!m_context) return;
        QOpenGLFramebufferObject* target = framebufferObject();
        m_context->renderToFramebuffer(int(target->handle()), target->width(), target->height());
    }

private:
    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<SurfaceBridge> m_bridge;
    std::unique_ptr<RenderContext> m_context;
};

// Software drawing: mpv draws into an image that becomes the node's texture. Deleted by the
// scene graph with the item, which frees the render context.
class SoftwareVideoNode : public QSGSimpleTextureNode {
public:
    SoftwareVideoNode(std::shared_ptr<MpvCore> core, std::shared_ptr<SurfaceBridge> bridge) {
        setOwnsTexture(true);
        if (!core) return;
        try {
            m_context = RenderContext::createSoftware(std::move(core), bridge);
            announceReady(bridge);
        } catch (const Error& error) {
            std::fprintf(stderr, "video surface: %s\n", error.what());
        }
    }

    void draw(QQuickWindow* window, const QSize& pixels, const QRectF& rect) {
        if (!m_context || pixels.isEmpty()) return;
        // The image is reallocated only when the pixel size changes; a 640×360 item at device
        // pixel ratio 1.5 needs 960×540.
        if (m_image.size() != pixels) m_image = QImage(pixels, QImage::Format_RGB32);
        m_context->renderToImage(m_image);
        setTexture(window->createTextureFromImage(m_image));
        setRect(rect);
    }

private:
    std::unique_ptr<RenderContext> m_context;
    QImage m_image;
};

}  // namespace

VideoSurface::VideoSurface(MediaEngine* engine, Rendering rendering, QQuickItem* parent)
    : QQuickFramebufferObject(parent),
      m_engine(engine),
      m_core(engine ? engine->core() : nullptr),
      m_bridge(SurfaceBridge::create()),
      m_rendering(rendering) {
    // frameReady is emitted on mpv's threads and reaches update() queued on this item's thread.
    connect(m_bridge.get(), &SurfaceBridge::frameReady, this, &QQuickItem::update);
    if (engine) {
        engine->bindSurface();
        // The engine learns that the render context exists only through renderReady; until then
        // its opens wait.
        connect(m_bridge.get(), &SurfaceBridge::renderReady, engine, &MediaEngine::attachSurface);
    }
}

VideoSurface::~VideoSurface() {
    // m_engine is a QPointer, so an engine already deleted is skipped.
    if (m_engine) m_engine->releaseSurface();
}

QQuickFramebufferObject::Renderer* VideoSurface::createRenderer() const {
    return new OpenGlRenderer(m_core, m_bridge);
}

QSGNode* VideoSurface::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) {
    // Decided at the first draw and fixed afterwards, since each path keeps its own render
    // context.
    if (m_path == Path::Undecided) {
        const bool openGl =
            m_rendering == Rendering::Accelerated &&
            window()->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
        m_path = openGl ? Path::OpenGl : Path::Software;
    }
    if (m_path == Path::OpenGl) return QQuickFramebufferObject::updatePaintNode(oldNode, data);

    // The old node can only be a SoftwareVideoNode here, because the path never changes after the
    // first choice.
    auto* node = static_cast<SoftwareVideoNode*>(oldNode);
    if (!node) node = new SoftwareVideoNode(m_core, m_bridge);
    const QRectF rect = boundingRect();
    const qreal ratio = window()->effectiveDevicePixelRatio();
    node->draw(window(), QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)), rect);
    return node;
}

}  // namespace stellacast
