#pragma once

#include <QObject>
#include <memory>

namespace stellacast {

// Lives on the event loop's thread and carries news from the render thread and from mpv's
// threads to the surface and its engine as queued signals. Owned jointly by the surface and its
// render context, and deleted (later, on its own thread) after the render context is freed, so
// mpv's update callback never reaches a dead object.
class SurfaceBridge : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<SurfaceBridge> create() {
        return std::shared_ptr<SurfaceBridge>(new SurfaceBridge,
                                              [](SurfaceBridge* bridge) { bridge->deleteLater(); });
    }

Q_SIGNALS:
    void frameReady();   // mpv has a new picture to draw
    void renderReady();  // the render context exists: the engine may open media now

private:
    SurfaceBridge() = default;
};

}  // namespace stellacast
