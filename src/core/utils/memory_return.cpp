#include "core/utils/memory_return.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace stellacast {

namespace {
// Pictures, textures and page buffers are at least this big; smaller blocks reuse heap space
// well enough.
constexpr int kOwnMappingBytes = 256 * 1024;
}  // namespace

MemoryReturn::MemoryReturn(QObject* parent) : QObject(parent) {
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &MemoryReturn::trimInBackground);
    m_timer.start();
}

MemoryReturn::~MemoryReturn() {
    m_timer.stop();
    // A trim still running holds no pointer to this object, only to the flag: wait for it.
    while (m_running.load()) QThreadPool::globalInstance()->waitForDone(50);
}

void MemoryReturn::configureAllocator() {
#if defined(__GLIBC__)
    // Setting it also stops glibc from raising it after each big free.
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
}

void MemoryReturn::trimNow() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void MemoryReturn::trimInBackground() {
    bool idle = false;
    if (!m_running.compare_exchange_strong(idle, true)) return;
    QThreadPool::globalInstance()->start([this] {
        trimNow();
        m_running.store(false);
    });
}

}  // namespace stellacast
