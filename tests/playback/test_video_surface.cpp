#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QThread>
#include <QTimer>

#include "await_task.h"
#include "fixture_http_server.h"
#include "playback/media_engine.h"
#include "playback/mpv_core.h"
#include "playback/video_surface.h"
#include "served_media.h"
#include "test_main.h"

using namespace std::chrono_literals;

namespace {

// With a display (xvfb-run), draw through the xcb platform so that the scene graph runs on
// OpenGL; without one the test runs on the offscreen platform's software scene graph.
const bool kUseDisplay = [] {
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}();

}  // namespace

namespace stellacast {

class TestVideoSurface : public QObject {
    Q_OBJECT

    test::FixtureHttpServer m_server;

    // Mean colour of each cell of a grid laid over the image.
    static QList<QColor> cellMeans(const QImage& source, int columns, int rows) {
        const QImage image = source.convertToFormat(QImage::Format_RGB32);
        QList<QColor> means;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const QRect cell(column * image.width() / columns, row * image.height() / rows,
                                 image.width() / columns, image.height() / rows);
                qint64 r = 0, g = 0, b = 0, n = 0;
                // Stay clear of cell edges, where scaling blurs neighbouring colours together.
                for (int y = cell.top() + cell.height() / 4; y < cell.bottom() - cell.height() / 4;
                     ++y)
                    for (int x = cell.left() + cell.width() / 4;
                         x < cell.right() - cell.width() / 4; ++x) {
                        const QRgb pixel = image.pixel(x, y);
                        r += qRed(pixel);
                        g += qGreen(pixel);
                        b += qBlue(pixel);
                        ++n;
                    }
                means.append(QColor(int(r / n), int(g / n), int(b / n)));
            }
        }
        return means;
    }

    // How many cells of the drawn picture match the reference within a tolerance.
    static int matchingCells(const QImage& drawn, const QImage& reference) {
        const auto a = cellMeans(drawn, 8, 4);
        const auto b = cellMeans(reference.scaled(drawn.size()), 8, 4);
        int matching = 0;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const int difference = std::abs(a[i].red() - b[i].red()) +
                                   std::abs(a[i].green() - b[i].green()) +
                                   std::abs(a[i].blue() - b[i].blue());
            if (difference < 60) ++matching;
        }
        return matching;
    }

private Q_SLOTS:
    void initTestCase() {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        test::serveTestMedia(m_server);
    }
    void init() { m_server.clearRequests(); }

    // The grabbed window shows the test picture: through OpenGL (under a display) or mpv's
    // software renderer (the mini player's surface, and everything on the offscreen platform).
    void drawsTheTestPicture_data() {
        QTest::addColumn<bool>("software");
        QTest::newRow("accelerated") << false;
        QTest::newRow("software") << true;
    }
    void drawsTheTestPicture() {
        QFETCH(bool, software);
        const auto rendering =
            software ? VideoSurface::Rendering::Software : VideoSurface::Rendering::Accelerated;
        const QImage reference(test::TestMedia::firstFramePng());
        QVERIFY(!reference.isNull());

        MediaEngineConfiguration configuration;
        configuration.extraOptions = {{QStringLiteral("ao"), QStringLiteral("null")}};
        MediaEngine engine(configuration);
        QQuickWindow window;
        window.resize(test::TestMedia::kWidth, test::TestMedia::kHeight);
        auto* surface = new VideoSurface(&engine, rendering, window.contentItem());
        surface->setSize(QSizeF(test::TestMedia::kWidth, test::TestMedia::kHeight));

        // Opening waits for the surface's render context, which appears with the first frame
        // the window draws.
        bool opened = false;
        auto open = [](MediaEngine* engine, QString url, bool* done) -> QCoro::Task<void> {
            co_await engine->open(std::move(url));
            *done = true;
        };
        QCoro::Task<void> opening =
            open(&engine, m_server.url(QStringLiteral("/clip.mkv")).toString(), &opened);
        QTest::qWait(200);
        QVERIFY(!opened);
        QVERIFY(m_server.requests().isEmpty());

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(engine.hasAttachedSurface());
        if (kUseDisplay)
            QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        QTRY_VERIFY_WITH_TIMEOUT(opened, 10000);
        // Held on the first picture, which the reference shows: on a busy machine playback may
        // have moved on before the pause, so it goes back to the start.
        test::awaitTask(engine.setEngineProperty(QStringLiteral("pause"), QStringLiteral("yes")));
        test::awaitTask(engine.setEngineProperty(QStringLiteral("time-pos"), QStringLiteral("0")));
        // Attaching chose the drawing output, the default decoding and the subtitle look.
        for (const auto& [name, value] :
             {std::pair{"vo", "libmpv"}, std::pair{"hwdec", "auto"},
              std::pair{"panscan", "1.000000"}, std::pair{"sub-font-size", "32.000000"},
              std::pair{"sub-back-color", "#AA000000"}, std::pair{"sub-margin-y", "24"},
              std::pair{"sub-ass-line-spacing", "13.000000"}})
            QCOMPARE(test::awaitTask(engine.engineProperty(QString::fromLatin1(name))),
                     QString::fromLatin1(value));

        int best = 0;
        QImage drawn;
        QElapsedTimer waited;
        waited.start();
        while (best < 28 && waited.elapsed() < 10000) {
            drawn = window.grabWindow();
            best = std::max(best, matchingCells(drawn, reference));
            if (best < 28) QTest::qWait(50);
        }
        if (best < 28) drawn.save(QStringLiteral("/tmp/video-surface-drawn.png"));
        QVERIFY2(best >= 28, qPrintable(QStringLiteral("%1 of 32 cells match").arg(best)));

        // The engine can go first: the surface still holds the player until its render context
        // is freed with the window's scene graph.
        test::awaitTask(engine.dispose());
        window.grabWindow();
    }

    // Closing a player whose surface still holds it: the surface's render context goes first,
    // and the blocking end of the player runs on neither the GUI thread nor the render thread.
    void closingEndsThePlayerOffTheGuiAndRenderThreads() {
        MediaEngineConfiguration configuration;
        configuration.extraOptions = {{QStringLiteral("ao"), QStringLiteral("null")}};
        auto engine = std::make_unique<MediaEngine>(configuration);
        auto window = std::make_unique<QQuickWindow>();
        window->resize(320, 180);
        std::atomic<Qt::HANDLE> renderThread{nullptr};
        connect(
            window.get(), &QQuickWindow::beforeRendering, window.get(),
            [&renderThread] { renderThread = QThread::currentThreadId(); }, Qt::DirectConnection);
        const auto rendering =
            kUseDisplay ? VideoSurface::Rendering::Accelerated : VideoSurface::Rendering::Software;
        auto* surface = new VideoSurface(engine.get(), rendering, window->contentItem());
        surface->setSize(QSizeF(320, 180));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        test::awaitTask(engine->open(m_server.url(QStringLiteral("/clip.mkv")).toString()));
        QTRY_VERIFY(engine->state().playing);
        QVERIFY(renderThread.load() != nullptr);

        // The GUI thread's longest stall while the player closes (printed, not judged: the
        // machine may be loaded).
        qint64 longestStallMs = 0;
        QElapsedTimer sinceTick;
        QTimer heartbeat;
        heartbeat.setInterval(1);
        connect(&heartbeat, &QTimer::timeout,
                [&] { longestStallMs = std::max(longestStallMs, sinceTick.restart()); });
        sinceTick.start();
        heartbeat.start();
        test::awaitTask(engine->dispose());
        engine.reset();
        window.reset();  // frees the render context, which held the player last
        QTRY_COMPARE(MpvCore::releasesPending(), 0);
        heartbeat.stop();
        qInfo("longest GUI-thread stall while closing: %lld ms", longestStallMs);
        QVERIFY(MpvCore::lastReleaseThread() != QThread::currentThreadId());
        QVERIFY(MpvCore::lastReleaseThread() != renderThread.load());
    }

    // A surface that never drew and goes away does not leave its engine's open waiting forever.
    void surfaceGoneBeforeDrawing() {
        MediaEngineConfiguration configuration;
        configuration.extraOptions = test::headlessOptions();
        MediaEngine engine(configuration);
        auto* surface = new VideoSurface(&engine);
        std::optional<QString> failure;
        auto open = [](MediaEngine* engine, QString url,
                       std::optional<QString>* failure) -> QCoro::Task<void> {
            try {
                co_await engine->open(std::move(url));
            } catch (const std::exception& error) {
                *failure = QString::fromUtf8(error.what());
            }
        };
        QCoro::Task<void> opening =
            open(&engine, m_server.url(QStringLiteral("/clip.mkv")).toString(), &failure);
        QTest::qWait(100);
        QVERIFY(!failure);
        delete surface;
        QTRY_VERIFY(failure.has_value());
        QVERIFY(m_server.requests().isEmpty());
    }
};

}  // namespace stellacast

STELLACAST_TEST_MAIN(stellacast::TestVideoSurface)
#include "test_video_surface.moc"
