#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>

namespace stellacast {

// Long lists and grids free decoded pictures, textures and pages all the time while they
// scroll. The C allocator keeps freed memory for reuse, and by default it moves big blocks
// (a poster is half a megabyte) from their own mappings into its heaps, where holes between
// live blocks are never handed back: a scrolled grid's memory would only grow. This fixes the
// size from which blocks get their own mapping, and every little while hands the free pages
// of the heaps back, off the GUI thread.
class MemoryReturn : public QObject {
public:
    static constexpr int kPeriodMs = 15000;

    explicit MemoryReturn(QObject* parent = nullptr);
    ~MemoryReturn() override;

    // Once, before the first big allocations.
    static void configureAllocator();
    // Hands free heap pages back now (blocks the calling thread while it runs).
    static void trimNow();

private:
    void trimInBackground();

    QTimer m_timer;
    std::atomic<bool> m_running{false};
};

}  // namespace stellacast
