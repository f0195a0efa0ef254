// The live preview and the full player in a real window (run under xvfb-run or on a desktop):
// 1. Enter on a channel of the Live TV list to the preview's first drawn frame;
// 2. the preview's "Fullscreen" to the full player's first drawn frame of the same stream,
//    with the stream requests counted at the server (a new open names the full player);
// 3. a movie opened in the full player to its first drawn frame, against the mpv command line
//    (mpv --no-config --ao=null --frames=1, whole process, drawing in its own window) on the
//    same local HTTP file in the same run.
// Medians over alternating runs.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>
#include <algorithm>
#include <cstdio>

#include "app_stack_root.h"
#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "playback/engine_presets.h"
#include "playback/media_engine.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/player/player_screen_controller.h"
#include "presentation/screens/preview/live_preview_controller.h"
#include "presentation/screens/preview/mini_player_controller.h"
#include "presentation/services/navigator.h"
#include "scene_search.h"
#include "test_main.h"
#include "test_media.h"

// Pulls in the statically linked StellacastPlugin so the generated root QML can import the app's
// types.
Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;

namespace {

// Number of measured runs of each kind; it also sizes the channel list built in main.
constexpr int kRuns = 5;


// Returns the upper middle of a sorted copy, for example {3, 1, 2, 5} sorts to 1, 2, 3, 5 and
// gives 3; an empty list gives -1, which is what gets printed when no run succeeded.
double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first player screen in the scene whose session is open, or nullptr while none is.
PlayerScreenController* openPlayer(QQuickItem* root) {
    for (auto* controller : test::findInScene<PlayerScreenController>(root))
        if (controller->session()->isOpen()) return controller;
    return nullptr;
}

// Waits for the next frame the window puts on screen.
bool nextFrame(QQuickWindow* window) {
    // The spy exists before waiting starts, so only a swap after this call counts; false after 5 s
    // without one.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    return swapped.wait(5000);
}

// Counts recorded requests whose user-agent header equals agent, so the full player's own stream
// opens can be told apart from the preview's.
int requestsBy(const test::FixtureHttpServer& server, const char* agent) {
    int count = 0;
    for (const auto& request : server.requests())
        if (request.headers.value("user-agent") == agent) ++count;
    return count;
}

// Times the whole mpv process from start to exit, start-up included; -1 when it runs past 20 s or
// exits non-zero.
double commandLineRun(const QUrl& url) {
    QProcess mpv;
    QElapsedTimer timer;
    timer.start();
    mpv.start(QStringLiteral("mpv"), {QStringLiteral("--no-config"), QStringLiteral("--ao=null"),
                                      QStringLiteral("--frames=1"), url.toString()});
    if (!mpv.waitForFinished(20000) || mpv.exitCode() != 0) return -1;
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    test::TestEnvironment environment;
    QGuiApplication app(argc, argv);
    applyAppIdentity();
    // The graphics API must be chosen before any window exists, hence before the view is made.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    test::FixtureHttpServer server;
    test::FixtureResponse clip;
    clip.filePath = test::TestMedia::clip();
    // Every channel and movie later points at this one path, each with its own query, so the clip
    // is served for all of them.
    server.setResponse(QStringLiteral("/clip.mkv"), clip);

    QTemporaryDir dir;
    AppContainer container(AppContainer::Dependencies{
        [] { return std::make_unique<test::InMemorySecureStore>(); },
        [&dir] { return std::make_unique<AppPreferencesService>(dir.filePath("p.ini")); },
        nullptr});
    // Registered as the QML instance so the screens loaded from the root QML reach this container
    // and its store.
    AppContainer::setQmlInstance(&container);
    QList<ChannelItem> channels;
    // With kRuns 5 this makes 12 channels, live-0 to live-11; each run steps down once, so runs
    // use live-1 to live-5.
    for (int i = 0; i < 2 * kRuns + 2; ++i) {
        ChannelItem item;
        item.id = QStringLiteral("live-%1").arg(i);
        item.playlistId = QStringLiteral("p1");
        item.name = QStringLiteral("Channel %1").arg(i + 1);
        item.groupName = QStringLiteral("News");
        item.streamUrl = server.url(QStringLiteral("/clip.mkv?channel=%1").arg(i)).toString();
        channels.append(item);
    }
    // The channels are stored before the view loads, so the Live TV list has them when it first
    // reads.
    test::awaitTask(container.service<LocalDatabaseService>().insertChannelsChunk(channels, 0));
    // The remembered group and channel put the list on live-0 at start, which is why run n expects
    // the pane to show live-(n+1).
    container.service<AppPreferencesService>().setLastSelectedGroup("live", "all");
    container.service<AppPreferencesService>().setLastSelectedChannelId("live", "live-0");

    const QString path = dir.filePath(QStringLiteral("Root.qml"));
    QFile file(path);
    // The root QML is written to a file in the temporary folder; failing to write it, load it or
    // activate the window ends with 1.
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(test::appStackRoot(true));
    file.close();
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(1280, 720);
    view.setSource(QUrl::fromLocalFile(path));
    if (view.status() != QQuickView::Ready) return 1;
    view.show();
    view.requestActivate();
    if (!QTest::qWaitForWindowActive(&view)) return 1;
    QQuickItem* root = view.rootObject();
    QTest::qWait(1000);
    QTest::keyClick(&view, Qt::Key_Right);  // into the channel list

    std::vector<double> preview, handOff;
    int fullPlayerOpens = 0, runs = 0;
    // Each run measures the preview and then the hand-off; a timeout at any step skips the rest of
    // that run with continue, so preview can hold more figures than handOff.
    for (int run = 0; run < kRuns; ++run) {
        // Down to the next channel and Enter: the preview starts it.
        QTest::keyClick(&view, Qt::Key_Down);
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(&view, Qt::Key_Return);
        MiniPlayerController* mini = nullptr;
        QSignalSpy* started = nullptr;
        std::unique_ptr<QSignalSpy> spy;
        // Waits up to 10 s for a preview pane showing this run's channel whose mini player has an
        // engine.
        if (!QTest::qWaitFor(
                [&] {
                    for (auto* pane : test::findInScene<LivePreviewController>(root))
                        if (pane->channel().id == QStringLiteral("live-%1").arg(run + 1))
                            mini = pane->miniPlayer();
                    return mini && mini->hasEngine();
                },
                10000))
            continue;
        spy = std::make_unique<QSignalSpy>(mini->engine(), &MediaEngine::playbackStarted);
        started = spy.get();
        // When the engine already plays, the spy would never fire, so the wait is skipped.
        if (!mini->engine()->state().playing && !started->wait(5000)) continue;
        nextFrame(&view);
        // Preview figure: from the Return key to the first frame drawn after playback started.
        preview.push_back(timer.nsecsElapsed() / 1e6);
        QTest::qWait(500);

        // "Fullscreen": the same engine in the full player.
        server.clearRequests();
        LivePreviewController* pane = nullptr;
        for (auto* candidate : test::findInScene<LivePreviewController>(root))
            if (candidate->miniPlayer() == mini) pane = candidate;
        if (!pane) continue;
        timer.restart();
        // Hand-off figure: from expandToFullscreen to the first frame drawn once a full player's
        // session is open.
        pane->expandToFullscreen();
        if (!QTest::qWaitFor([&] { return openPlayer(root) != nullptr; }, 5000)) continue;
        nextFrame(&view);
        handOff.push_back(timer.nsecsElapsed() / 1e6);
        QTest::qWait(700);
        // Requests carrying the full player's user agent after a 700 ms pause; the printed goal is
        // 0.
        fullPlayerOpens += requestsBy(server, kFullPlayerUserAgent);
        // Counts only runs that reached the end of the hand-off, which is the number printed
        // beside the request count.
        ++runs;
        // The player is closed and given 500 ms before the next run steps to another channel.
        openPlayer(root)->back();
        QTest::qWait(500);
    }

    // A movie in the full player against the mpv command line.
    ChannelItem movie;
    movie.id = QStringLiteral("movie");
    movie.playlistId = QStringLiteral("p1");
    movie.name = QStringLiteral("Movie");
    movie.category = ContentCategory::movie;
    std::vector<double> player, cli;
    for (int run = 0; run < kRuns; ++run) {
        // A new query each run, so mpv and the player request a distinct URL each time.
        const QUrl url = server.url(QStringLiteral("/clip.mkv?movie=%1").arg(run));
        // mpv runs first and the full player second within the same run, so the two alternate over
        // the runs.
        cli.push_back(commandLineRun(url));
        movie.id = QStringLiteral("movie-%1").arg(run);
        movie.streamUrl = url.toString();
        QElapsedTimer timer;
        timer.start();
        container.navigator()->push(Route::player(movie, {movie}));
        PlayerScreenController* screen = nullptr;
        // The predicate stores the screen it finds, so the next waits can use it.
        if (!QTest::qWaitFor([&] { return (screen = openPlayer(root)) != nullptr; }, 5000)) continue;
        if (!QTest::qWaitFor([&] { return screen->session()->engine() != nullptr; }, 5000)) continue;
        QSignalSpy started(screen->session()->engine(), &MediaEngine::playbackStarted);
        if (!started.wait(10000)) continue;
        nextFrame(&view);
        // Player figure: from pushing the route to the first frame drawn after playback started.
        player.push_back(timer.nsecsElapsed() / 1e6);
        screen->back();
        QTest::qWait(500);
    }

    std::printf("1280x720 window, OpenGL (%s), local HTTP on 127.0.0.1, median of %d runs\n",
                qPrintable(QGuiApplication::platformName()), kRuns);
    std::printf("media: %dx%d H.264 25 fps, %d s, mkv %lld bytes\n", test::TestMedia::kWidth,
                test::TestMedia::kHeight, test::TestMedia::kSeconds,
                qint64(QFileInfo(test::TestMedia::clip()).size()));
    std::printf("Enter on a channel -> first preview frame drawn:      %8.1f ms\n", median(preview));
    std::printf("\"Fullscreen\" -> full player's first frame drawn:     %8.1f ms (goal <= 100)\n",
                median(handOff));
    std::printf("stream requests by the full player during %d hand-offs: %d (goal 0)\n", runs,
                fullPlayerOpens);
    // The ratio is player over mpv, for example 180 ms against 240 ms gives 0.75x; -1 when the mpv
    // median is not positive.
    const double p = median(player), c = median(cli);
    std::printf("movie opened -> first frame drawn, full player:      %8.1f ms\n", p);
    std::printf("mpv --no-config --ao=null --frames=1, whole process: %8.1f ms\n", c);
    std::printf("ratio: %.2fx (goal <= 1.0)\n", c > 0 ? p / c : -1.0);
    return 0;
}
