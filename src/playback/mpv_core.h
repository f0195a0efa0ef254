#pragma once

#include <QtCore/qnamespace.h>
#include <mpv/client.h>

namespace stellacast {

// The libmpv player handle, shared by an engine and the video surface drawing it. Whoever lets
// go last ends it, so a surface's render context is always freed before the handle.
// Ending a player (mpv_terminate_destroy) waits for its threads and its network; the last owner
// may be the GUI thread or the render thread, so the handle ends on a thread of its own.
class MpvCore {
public:
    explicit MpvCore(mpv_handle* handle) : m_handle(handle) {}
    ~MpvCore();
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;

    mpv_handle* handle() const { return m_handle; }

    // Handles handed over for ending that have not ended yet.
    static int releasesPending();
    // The thread that ended the last handle, for checks that it was neither the GUI thread
    // nor a render thread.
    static Qt::HANDLE lastReleaseThread();

private:
    mpv_handle* const m_handle;
};

}  // namespace stellacast
