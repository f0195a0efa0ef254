#pragma once

#include <mpv/client.h>

namespace stellacast {

// The libmpv player handle, shared by an engine and the video surface drawing it. Whoever lets
// go last destroys it, so a surface's render context is always freed before the handle.
class MpvCore {
public:
    explicit MpvCore(mpv_handle* handle) : m_handle(handle) {}
    ~MpvCore() { mpv_terminate_destroy(m_handle); }
    MpvCore(const MpvCore&) = delete;
    MpvCore& operator=(const MpvCore&) = delete;

    mpv_handle* handle() const { return m_handle; }

private:
    mpv_handle* const m_handle;
};

}  // namespace stellacast
