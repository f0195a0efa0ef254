#pragma once

#include <mpv/render_gl.h>

#include <QImage>
#include <memory>

namespace stellacast {

class MpvCore;
class SurfaceBridge;

// One mpv render context. It keeps the player and the bridge alive for as long as it exists and
// frees itself first, so the player's handle always outlives its render context.
class RenderContext {
public:
    // OpenGL: must be created and destroyed with the scene graph's OpenGL context current.
    static std::unique_ptr<RenderContext> createOpenGl(std::shared_ptr<MpvCore> core,
                                                       std::shared_ptr<SurfaceBridge> bridge);
    static std::unique_ptr<RenderContext> createSoftware(std::shared_ptr<MpvCore> core,
                                                         std::shared_ptr<SurfaceBridge> bridge);
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    void renderToFramebuffer(int framebuffer, int width, int height);
    // Draws the current picture into an opaque RGB32 image of the given size.
    void renderToImage(QImage& image);

private:
    RenderContext(std::shared_ptr<MpvCore> core, std::shared_ptr<SurfaceBridge> bridge,
                  mpv_render_param* params);

    std::shared_ptr<MpvCore> m_core;
    std::shared_ptr<SurfaceBridge> m_bridge;
    mpv_render_context* m_context = nullptr;
};

}  // namespace stellacast
