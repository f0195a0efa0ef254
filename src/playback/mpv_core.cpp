#include "playback/mpv_core.h"

#include <QThread>
#include <QThreadPool>
#include <atomic>

namespace stellacast {

namespace {

// Waited for when the process ends, so no player is cut off half-way through its shutdown.
QThreadPool& releasePool() {
    static QThreadPool pool;
    return pool;
}

std::atomic_int g_pending{0};
std::atomic<Qt::HANDLE> g_lastReleaseThread{nullptr};

}  // namespace

MpvCore::~MpvCore() {
    ++g_pending;
    mpv_handle* const handle = m_handle;
    releasePool().start([handle] {
        mpv_terminate_destroy(handle);
        g_lastReleaseThread = QThread::currentThreadId();
        --g_pending;
    });
}

int MpvCore::releasesPending() {
    return g_pending.load();
}

Qt::HANDLE MpvCore::lastReleaseThread() {
    return g_lastReleaseThread.load();
}

}  // namespace stellacast
