// Scrolling the browse screens from top to bottom with a key held down, in a real window (run
// under xvfb-run or on a desktop): the Live TV channel list, then the Movies poster grid, each
// from its first entry to its last by auto-repeated PageDown presses. Prints the largest gap
// between two frames put on screen while scrolling, the longest wait from a key press to the
// next frame, the longest stall of the GUI thread, and the private memory (RssAnon) after each.
//
// Usage: bench_browse_scroll <data-folder> [width height]
// The data folder is the XDG_DATA_HOME of a loaded store (bench/browse_bench.sh makes one from
// the 500k playlist with its pictures served from 127.0.0.1). SCROLL_RATE sets the key repeat
// rate in presses per second (default 30); SCROLL_KEY=down holds Down instead of PageDown;
// SCROLL_ONLY=live|movie scrolls one section; SCROLL_SHOTS=<folder> saves a picture of each;
// SCROLL_GAPS=1 lists every frame gap over 50 ms with the row the keys were at.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "core/utils/app_identity.h"
#include "core/utils/memory_return.h"
#include "data/services/app_preferences_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/browse/channel_page_model.h"
#include "presentation/screens/browse/content_browser_controller.h"
#include "presentation/services/image_network_factory.h"
#include "recording_ui_services.h"

Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;

namespace {

long rssAnonKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').first().toLong();
    return -1;
}

// Frame times as the window swaps them (the render thread emits), in ms since start. The times
// live in a shared block, so a frame swapped while the log goes away still has somewhere to go.
class FrameLog {
    struct Times {
        QElapsedTimer clock;
        std::mutex mutex;
        std::vector<double> frames;
    };

public:
    explicit FrameLog(QQuickWindow* window) : m_times(std::make_shared<Times>()) {
        m_times->clock.start();
        m_connection = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [times = m_times] {
                std::lock_guard lock(times->mutex);
                times->frames.push_back(double(times->clock.nsecsElapsed()) / 1e6);
            },
            Qt::DirectConnection);
    }
    ~FrameLog() { QObject::disconnect(m_connection); }
    double now() const { return double(m_times->clock.nsecsElapsed()) / 1e6; }
    std::vector<double> frames() {
        std::lock_guard lock(m_times->mutex);
        return m_times->frames;
    }

private:
    std::shared_ptr<Times> m_times;
    QMetaObject::Connection m_connection;
};

struct Figures {
    int keys = 0;
    int frames = 0;
    double seconds = 0;
    double largestGap = 0;
    double largestGapAt = 0;
    int largestGapRow = 0;  // the current row when the largest gap began
    double largestKeyToFrame = 0;
    double largestStall = 0;
    int gapsOverGoal = 0;  // frame gaps over 50 ms
    int rows = 0;
};

QQuickItem* findView(QQuickItem* root, QObject* model) {
    for (QQuickItem* item : root->findChildren<QQuickItem*>()) {
        if (!item->inherits("QQuickItemView") || !item->isVisible() || item->height() <= 0) continue;
        // The poster grid is a list of rows over the entries.
        auto* shown = item->property("model").value<QObject*>();
        if (shown == model || (shown && shown->property("source").value<QObject*>() == model))
            return item;
    }
    return nullptr;
}

// The entry the keys are on: the channel list's current row, the poster grid's current tile.
int currentEntry(QQuickItem* view) {
    const QVariant entry = view->property("currentEntry");
    return entry.isValid() ? entry.toInt() : view->property("currentIndex").toInt();
}

// Waits as the player's event loop does: asleep until an event comes (a timer looks again every
// few milliseconds). Polling instead would keep the GUI thread busy, taking a core from the
// render thread and the picture decoders that the player leaves to them.
bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    QTimer look;
    look.start(5);
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // No event loop runs here, so items let go with deleteLater() need this to go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void sendKey(QQuickWindow* window, Qt::Key key, QEvent::Type type, bool repeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QGuiApplication::sendEvent(window, &event);
}

void press(QQuickWindow* window, Qt::Key key) {
    sendKey(window, key, QEvent::KeyPress, false);
    sendKey(window, key, QEvent::KeyRelease, false);
}

// Chooses `count` groups spread over the sidebar with Down and Enter (the sidebar has the keys),
// so groups late in their section are among them. Each figure runs from the Enter press: the
// first to the group's first page in the model, the second to the first frame swapped after
// that. The group "All" is chosen again at the end.
struct GroupSwitches {
    std::vector<double> inModel;
    std::vector<double> onScreen;
};

GroupSwitches groupSwitches(QQuickView* view, ContentBrowserController* browser, int count) {
    FrameLog log(view);
    GroupSwitches times;
    ChannelPageModel* entries = browser->entries();
    const int step = std::max(1, browser->groups()->rowCount() / count);
    press(view, Qt::Key_Down);  // "Favorites" is a pane, not a group: step over it
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < step; ++k) press(view, Qt::Key_Down);
        waitFor([] { return false; }, 300);
        const QString before = browser->selectedKey();
        const double pressed = log.now();
        press(view, Qt::Key_Return);
        if (!waitFor([&] { return browser->selectedKey() != before && entries->rowCount() > 0 && !entries->isLoading(); },
                     10000))
            break;
        const double ready = log.now();
        double shown = -1;
        waitFor([&] {
            for (double frame : log.frames())
                if (frame > ready) shown = frame;
            return shown > 0;
        }, 2000);
        if (shown < 0) continue;
        times.inModel.push_back(ready - pressed);
        times.onScreen.push_back(shown - pressed);
    }
    std::sort(times.inModel.begin(), times.inModel.end());
    std::sort(times.onScreen.begin(), times.onScreen.end());
    browser->chooseGroup(QStringLiteral("all"));
    waitFor([&] { return browser->selectedKey() == QLatin1String("all") && entries->rowCount() > 0; }, 10000);
    return times;
}

// Holds the key down until the view's current entry is the last one and no page is left.
Figures scrollToEnd(QQuickView* view, ContentBrowserController* browser, Qt::Key key, int rate) {
    Figures figures;
    ChannelPageModel* entries = browser->entries();
    QQuickItem* items = findView(view->rootObject(), entries);
    if (!items) {
        std::fprintf(stderr, "no list or grid found\n");
        return figures;
    }
    std::printf("  %s: current %d, height %.0f, content height %.0f, %d rows\n", items->metaObject()->className(),
                currentEntry(items), items->height(),
                items->property("contentHeight").toDouble(), entries->rowCount());
    FrameLog log(view);
    std::vector<double> keyTimes;
    std::vector<int> keyRows;  // the current row as each key went down
    double lastTick = log.now();
    // SCROLL_ROWS stops early, for quick comparisons.
    const int rowLimit = qEnvironmentVariableIntValue("SCROLL_ROWS");
    const auto atEnd = [&] {
        const int current = currentEntry(items);
        if (rowLimit > 0 && current >= rowLimit) return true;
        return !entries->hasMore() && !entries->isLoading() && current >= entries->rowCount() - 1;
    };
    // The GUI thread's stalls: a 5 ms timer that fires late shows how long it was kept busy.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const double now = log.now();
        figures.largestStall = std::max(figures.largestStall, now - lastTick - 5);
        lastTick = now;
    });
    const auto pressKey = [&] {
        keyTimes.push_back(log.now());
        keyRows.push_back(currentEntry(items));
        sendKey(view, key, QEvent::KeyPress, figures.keys++ > 0);
    };
    QTimer repeat;
    repeat.setTimerType(Qt::PreciseTimer);
    repeat.setInterval(1000 / rate);
    QObject::connect(&repeat, &QTimer::timeout, pressKey);
    QTimer progress;
    progress.setInterval(30000);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        std::printf("  ... row %d of %d loaded, RssAnon %ld MB\n", currentEntry(items),
                    entries->rowCount(), rssAnonKb() / 1024);
    });
    progress.start();
    const double start = log.now();
    lastTick = start;
    watch.start();
    pressKey();  // the key goes down now; auto-repeat follows
    repeat.start();
    waitFor([&] { return atEnd(); }, 3600 * 1000);
    repeat.stop();
    watch.stop();
    sendKey(view, key, QEvent::KeyRelease, false);
    const double end = log.now();
    figures.seconds = (end - start) / 1000;
    figures.rows = entries->rowCount();

    const std::vector<double> frames = log.frames();
    figures.frames = int(frames.size());
    // The row the keys were at when a moment began.
    const auto rowAt = [&](double moment) {
        const auto pressed = std::upper_bound(keyTimes.begin(), keyTimes.end(), moment);
        return pressed == keyTimes.begin() ? 0 : keyRows[size_t(pressed - keyTimes.begin()) - 1];
    };
    // Gaps between frames, the first from the key going down.
    for (size_t i = 0; i < frames.size(); ++i) {
        const double previous = i == 0 ? start : frames[i - 1];
        const double gap = frames[i] - previous;
        if (gap > 50) {
            ++figures.gapsOverGoal;
            // SCROLL_GAPS=1 lists each one: when, how long, and the row the keys were at.
            if (qEnvironmentVariableIsSet("SCROLL_GAPS")) {
                std::printf("  gap %.1f ms at %.1f s, row %d\n", gap, (previous - start) / 1000,
                            rowAt(previous));
            }
        }
        if (gap > figures.largestGap) {
            figures.largestGap = gap;
            figures.largestGapAt = previous - start;
            figures.largestGapRow = rowAt(previous);
        }
    }
    for (double pressed : keyTimes) {
        const auto next = std::upper_bound(frames.begin(), frames.end(), pressed);
        if (next != frames.end())
            figures.largestKeyToFrame = std::max(figures.largestKeyToFrame, *next - pressed);
    }
    return figures;
}

std::unique_ptr<QQuickView> showBrowser(const QString& folder, const QString& category, QSize size,
                                        QQmlNetworkAccessManagerFactory* network) {
    const QString path = folder + QStringLiteral("/Scroll.qml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    file.write("import QtQuick\nimport Stellacast\nContentBrowserScreen { focus: true; category: \"" +
               category.toUtf8() + "\" }\n");
    file.close();
    auto view = std::make_unique<QQuickView>();
    view->engine()->setNetworkAccessManagerFactory(network);
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    view->setColor(Qt::black);
    view->setSource(QUrl::fromLocalFile(path));
    if (view->status() != QQuickView::Ready) {
        for (const auto& error : view->errors()) std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return nullptr;
    }
    view->show();
    view->requestActivate();
    return view;
}

// Missing pictures are part of the test data: they are counted, not printed.
int missingPictures = 0;
QtMessageHandler defaultHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("Error transferring")) || message.contains(QLatin1String("mini player")) ||
        message.contains(QLatin1String("media engine"))) {
        ++missingPictures;
        return;
    }
    defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_browse_scroll <data-folder> [width height]\n");
        return 2;
    }
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", argv[1]);
    qputenv("XDG_CACHE_HOME", scratch.filePath(QStringLiteral("cache")).toUtf8());  // pictures start cold
    setvbuf(stdout, nullptr, _IOLBF, 0);  // figures show as they come, also through a pipe
    defaultHandler = qInstallMessageHandler(quietHandler);
    // As the player does (main.cpp); BENCH_KEEP_ALLOCATOR=1 leaves the allocator as it is.
    const bool allocatorAsApp = !qEnvironmentVariableIsSet("BENCH_KEEP_ALLOCATOR");
    if (allocatorAsApp) MemoryReturn::configureAllocator();
    QGuiApplication app(argc, argv);
    std::unique_ptr<MemoryReturn> memoryReturn;
    if (allocatorAsApp) memoryReturn = std::make_unique<MemoryReturn>();
    applyAppIdentity();
    const QSize size = argc >= 4 ? QSize(atoi(argv[2]), atoi(argv[3])) : QSize(1280, 720);
    const int rate = qEnvironmentVariableIsSet("SCROLL_RATE") ? qEnvironmentVariableIntValue("SCROLL_RATE") : 30;
    const Qt::Key key = qgetenv("SCROLL_KEY") == "down" ? Qt::Key_Down : Qt::Key_PageDown;

    test::RecordingNavigator navigator;
    test::RecordingSheets sheets;
    test::RecordingNotices notices;
    test::RecordingDialogs dialogs;
    AppContainer container(AppContainer::Dependencies{
        [] { return std::make_unique<test::InMemorySecureStore>(); },
        [&scratch] { return std::make_unique<AppPreferencesService>(scratch.filePath("p.ini")); },
        nullptr});
    container.setUiServices(&navigator, &notices, &dialogs, &sheets);
    AppContainer::setQmlInstance(&container);
    ImageNetworkFactory pictures;

    std::printf("bench_browse_scroll: %dx%d, %s held at %d presses/s, load %.2f, RssAnon at start %ld MB\n",
                size.width(), size.height(), key == Qt::Key_Down ? "Down" : "PageDown", rate,
                [] {
                    double load = -1;
                    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
                        if (std::fscanf(f, "%lf", &load) != 1) load = -1;
                        std::fclose(f);
                    }
                    return load;
                }(),
                rssAnonKb() / 1024);
    double worstGap = 0;
    for (const QString& category : {QStringLiteral("live"), QStringLiteral("movie")}) {
        if (qEnvironmentVariableIsSet("SCROLL_ONLY") && qEnvironmentVariable("SCROLL_ONLY") != category) continue;
        auto view = showBrowser(scratch.path(), category, size, &pictures);
        if (!view) return 1;
        auto* browser = view->rootObject()->findChild<ContentBrowserController*>();
        if (!browser || !waitFor([&] { return browser->groupsLoaded() && browser->entries()->isStarted(); }, 60000)) {
            std::fprintf(stderr, "%s: the first page never came\n", qPrintable(category));
            return 1;
        }
        waitFor([] { return false; }, 1000);
        const GroupSwitches switches = groupSwitches(view.get(), browser, 8);
        if (!switches.onScreen.empty())
            std::printf("%-5s choosing a group: first page on screen after %.1f ms (median of %zu), "
                        "%.1f ms at most (goal 100 ms); in the model after %.1f ms (median), "
                        "%.1f ms at most\n",
                        qPrintable(category), switches.onScreen[switches.onScreen.size() / 2],
                        switches.onScreen.size(), switches.onScreen.back(),
                        switches.inModel[switches.inModel.size() / 2], switches.inModel.back());
        // Into the list or grid from the sidebar, as a user would, and let the first pictures come.
        sendKey(view.get(), Qt::Key_Right, QEvent::KeyPress, false);
        sendKey(view.get(), Qt::Key_Right, QEvent::KeyRelease, false);
        waitFor([] { return false; }, 1500);
        if (qEnvironmentVariableIsSet("SCROLL_SHOTS"))
            view->grabWindow().save(qEnvironmentVariable("SCROLL_SHOTS") + "/scroll_" + category + ".png");
        const Figures f = scrollToEnd(view.get(), browser, key, rate);
        waitFor([] { return false; }, 1500);  // the last pictures arrive
        std::printf("%-5s %d rows in %.1f s, %d key presses, %d frames: largest frame gap %.1f ms "
                    "(at %.1f s, row %d; goal 50 ms), %d gaps over 50 ms, longest key to frame %.1f ms, "
                    "longest GUI stall %.1f ms; RssAnon %ld MB\n",
                    qPrintable(category), f.rows, f.seconds, f.keys, f.frames, f.largestGap,
                    f.largestGapAt / 1000, f.largestGapRow, f.gapsOverGoal, f.largestKeyToFrame, f.largestStall,
                    rssAnonKb() / 1024);
        worstGap = std::max(worstGap, f.largestGap);
    }
    std::printf("largest frame gap %.1f ms (goal 50 ms); RssAnon after both %ld MB (goal 150 MB); "
                "%d pictures or streams missing (as served)\n",
                worstGap, rssAnonKb() / 1024, missingPictures);
    // How much of it is free memory the allocator has not handed back yet.
    QElapsedTimer trim;
    trim.start();
    MemoryReturn::trimNow();
    std::printf("RssAnon after a trim %ld MB (the trim took %lld ms)\n", rssAnonKb() / 1024,
                trim.elapsed());
    return 0;
}
