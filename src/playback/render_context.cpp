/*
 * Wraps one mpv_render_context: the private constructor creates it on the player's handle from a
 * parameter list and routes mpv's update callback to the bridge's frameReady signal. The two
 * factories only build the OpenGL or software parameter lists. The render methods then draw one
 * frame into a framebuffer or into an RGB32 image.
 */
#include "playback/render_context.h"

#include <QOpenGLContext>

#include "core/utils/error.h"
#include "playback/mpv_core.h"
#include "playback/surface_bridge.h"

namespace stellacast {
namespace {

// Resolves OpenGL functions for mpv through whichever context is current on the calling thread;
// with none current it returns null.
void* glProcAddress(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

RenderContext::RenderContext(std::shared_ptr<MpvCore> core, std::shared_ptr<SurfaceBridge> bridge,
                             mpv_render_param* params)
    : m_core(std::move(core)), m_bridge(std::move(bridge)) {
    const int error = mpv_render_context_create(&m_context, m_core->handle(), params);
    // A negative code is mpv's failure; throwing leaves m_context null, and since the constructor
    // never finished, the destructor does not run for this object.
    if (error < 0)
        throw Error(QStringLiteral("The video surface could not be set up: ") +
                    QString::fromUtf8(mpv_error_string(error)));
    // Called on mpv's threads; the bridge outlives the context, so it is always there.
    mpv_render_context_set_update_callback(
        m_context, [](void* bridge) { Q_EMIT static_cast<SurfaceBridge*>(bridge)->frameReady(); },
        m_bridge.get());
}

RenderContext::~RenderContext() {
    if (m_context) mpv_render_context_free(m_context);
}

std::unique_ptr<RenderContext> RenderContext::createOpenGl(std::shared_ptr<MpvCore> core,
                                                           std::shared_ptr<SurfaceBridge> bridge) {
    mpv_opengl_init_params gl{glProcAddress, nullptr};
    // The INVALID entry marks the end of the list for mpv.
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    return std::unique_ptr<RenderContext>(
        new RenderContext(std::move(core), std::move(bridge), params));
}

std::unique_ptr<RenderContext> RenderContext::createSoftware(
    std::shared_ptr<MpvCore> core, std::shared_ptr<SurfaceBridge> bridge) {
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
        {MPV_RENDER_PARAM_INVALID, nullptr}};
    return std::unique_ptr<RenderContext>(
        new RenderContext(std::move(core), std::move(bridge), params));
}

void RenderContext::renderToFramebuffer(int framebuffer, int width, int height) {
    // The last field is the internal format; 0 leaves it unspecified.
    mpv_opengl_fbo fbo{framebuffer, width, height, 0};
    int flipY = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(m_context, params);
}

void RenderContext::renderToImage(QImage& image) {
    int size[2] = {image.width(), image.height()};
    // QImage::Format_RGB32 keeps each pixel as the bytes B, G, R, X on little-endian machines.
    char format[] = "bgr0";
    // Rows may be padded, so mpv is told the image's real line length rather than width times
    // four.
    size_t stride = size_t(image.bytesPerLine());
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    // On failure the image keeps what it held before and the alpha pass is skipped.
    if (mpv_render_context_render(m_context, params) < 0) return;
    // The fourth byte is left undefined by mpv; RGB32 wants it 0xff (opaque).
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) line[x * 4 + 3] = 0xff;
    }
}

}  // namespace stellacast
