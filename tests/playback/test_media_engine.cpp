/*
 * Exercises MediaEngine against a local fixture HTTP server. The server gets the test clip and the
 * HLS stream once, in initTestCase, and init clears its request log before each test, so every
 * test sees only its own requests. The tests check that the user agent reaches every request, the
 * track lists and their signal, the state snapshot after an open, open failures, playback without
 * a sound device, a newer open replacing an older one, engine properties and dispose. Engines run
 * headless, except in the sound device test.
 */
#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>

#include "await_task.h"
#include "core/utils/error.h"
#include "fixture_http_server.h"
#include "playback/engine_presets.h"
#include "playback/media_engine.h"
#include "served_media.h"
#include "test_main.h"

using namespace std::chrono_literals;

namespace stellacast {

class TestMediaEngine : public QObject {
    Q_OBJECT

    test::FixtureHttpServer m_server;

    // Overwrites extraOptions with the headless pair, so any extra options already in the passed
    // configuration are dropped.
    static MediaEngineConfiguration headless(MediaEngineConfiguration configuration = {}) {
        configuration.extraOptions = test::headlessOptions();
        return configuration;
    }

    // An address where nothing listens: a port that was just free.
    static QString deadAddress() {
        QTcpServer probe;
        // Port 0 makes the system pick a free port; once it has been read, the listener closes so
        // that nothing answers there.
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1/live/stream.ts").arg(port);
    }

private Q_SLOTS:
    void initTestCase() { test::serveTestMedia(m_server); }
    void init() { m_server.clearRequests(); }

    // Every request of a stream, HLS segments included, names the player's agent.
    void userAgentReachesServer_data() {
        // mini selects both the engine factory and the header set; agent is the exact user-agent
        // value that every request must carry.
        QTest::addColumn<bool>("mini");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("agent");
        QTest::newRow("full player, file")
            << false << "/clip.mkv" << QByteArray(kFullPlayerUserAgent);
        QTest::newRow("full player, hls")
            << false << "/hls/stream.m3u8" << QByteArray(kFullPlayerUserAgent);
        QTest::newRow("mini player, file")
            << true << "/clip.mkv" << QByteArray(kMiniPlayerUserAgent);
        QTest::newRow("mini player, hls")
            << true << "/hls/stream.m3u8" << QByteArray(kMiniPlayerUserAgent);
    }
    void userAgentReachesServer() {
        QFETCH(bool, mini);
        QFETCH(QString, path);
        QFETCH(QByteArray, agent);
        std::unique_ptr<MediaEngine> engine =
            mini ? createMiniPlayerEngine(headless())
                 : std::make_unique<MediaEngine>(headless(fullPlayerConfiguration()));
        test::awaitTask(engine->open(m_server.url(path).toString(),
                                    mini ? miniPlayerHeaders() : fullPlayerHeaders()));
        // Waiting for 300 ms of playback ensures the engine has made its requests, HLS segments
        // included, before the log is inspected.
        QTRY_VERIFY(engine->state().position > 300ms);
        const auto requests = m_server.requests();
        QVERIFY(!requests.isEmpty());
        // For HLS, at least one .ts request must be present, so the check covers the segments as
        // well as the playlist.
        if (path.endsWith(QLatin1String(".m3u8"))) {
            QVERIFY(std::any_of(requests.begin(), requests.end(),
                                [](const auto& r) { return r.path.endsWith(".ts"); }));
        }
        // The header is looked up by its lower-case name.
        for (const auto& request : requests) QCOMPARE(request.headers.value("user-agent"), agent);
        test::awaitTask(engine->dispose());
    }

    void trackListsStartWithPseudoTracks() {
        MediaEngine engine(headless());
        QSignalSpy lists(&engine, &MediaEngine::trackListsChanged);
        test::awaitTask(engine.open(m_server.url(QStringLiteral("/clip.mkv")).toString()));
        // Four audio entries: the two pseudo tracks "auto" and "no", then the clip's two sound
        // tracks.
        QTRY_VERIFY(engine.state().audioTracks.size() == 4);
        const MediaEngineState state = engine.state();
        const QList<MediaTrack> audio{
            {"auto", {}, {}}, {"no", {}, {}}, {"1", "English", "eng"}, {"2", "Deutsch", "deu"}};
        const QList<MediaTrack> subtitles{
            {"auto", {}, {}}, {"no", {}, {}}, {"1", "Captions", "eng"}};
        QCOMPARE(state.audioTracks, audio);
        QCOMPARE(state.subtitleTracks, subtitles);
        // Every reported pair has the same shape as the snapshot.
        QVERIFY(!lists.isEmpty());
        // The last emission's arguments hold the audio list at index 0 and the subtitle list at
        // index 1.
        const auto last = lists.last();
        QCOMPARE(last.at(0).value<QList<MediaTrack>>(), audio);
        QCOMPARE(last.at(1).value<QList<MediaTrack>>(), subtitles);
    }

    // The snapshot follows the events: open starts playback, and the stream's facts arrive.
    void snapshotAfterOpen() {
        MediaEngine engine(headless());
        QSignalSpy playing(&engine, &MediaEngine::playingChanged);
        QSignalSpy started(&engine, &MediaEngine::playbackStarted);
        test::awaitTask(engine.open(m_server.url(QStringLiteral("/clip.mkv")).toString()));
        QTRY_VERIFY(engine.state().playing);
        QTRY_COMPARE(started.size(), 1);
        QTRY_COMPARE(engine.state().width, std::optional<int>(test::TestMedia::kWidth));
        QTRY_COMPARE(engine.state().height, std::optional<int>(test::TestMedia::kHeight));
        // The 12 s clip's duration may be off by up to 200 ms.
        QTRY_VERIFY(std::chrono::abs(engine.state().duration - 12000ms) < 200ms);
        QVERIFY(!playing.isEmpty());
        QCOMPARE(playing.last().at(0).toBool(), true);

        // playOrPause toggles the state, while play only resumes; each change is polled because
        // the snapshot follows engine events.
        engine.playOrPause();
        QTRY_VERIFY(!engine.state().playing);
        engine.play();
        QTRY_VERIFY(engine.state().playing);
        // A stream opened after a pause plays.
        engine.playOrPause();
        QTRY_VERIFY(!engine.state().playing);
        test::awaitTask(engine.open(m_server.url(QStringLiteral("/hls/stream.m3u8")).toString()));
        QTRY_VERIFY(engine.state().playing);

        test::awaitTask(engine.seek(9000ms));
        QTRY_VERIFY(engine.state().position >= 9000ms);
        engine.setAudioTrack(QStringLiteral("2"));
        engine.setSubtitleTrack(QStringLiteral("1"));
        // These are compared at once, without polling, so the setters must update the snapshot
        // immediately.
        QCOMPARE(engine.state().audioTrack, QStringLiteral("2"));
        QCOMPARE(engine.state().subtitleTrack, QStringLiteral("1"));
    }

    // messages: the texts the failure may have. A network failure carries the engine's own
    // last log line, with the stream's address removed; which of its two lines comes last
    // varies from run to run.
    void openFailures_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("messages");
        const QStringList unsupported{"This kind of stream address is not supported."};
        const QStringList network{"Failed to open [link removed]", "loading failed"};
        // deadAddress runs while the rows are built, so its port is picked before openFailures
        // runs.
        QTest::newRow("nothing listens") << deadAddress() << network;
        QTest::newRow("server answers 404")
            << m_server.url(QStringLiteral("/missing.ts")).toString() << network;
        // These addresses name sources that the engine itself handles, but an open rejects them
        // with the unsupported text.
        QTest::newRow("engine-only source") << QStringLiteral("lavfi://testsrc") << unsupported;
        QTest::newRow("descriptor source") << QStringLiteral("fd://0") << unsupported;
    }
    void openFailures() {
        QFETCH(QString, url);
        QFETCH(QStringList, messages);
        MediaEngine engine(headless());
        QSignalSpy errors(&engine, &MediaEngine::errorOccurred);
        // value_or turns a successful open into an empty string, which no row's list contains, so
        // an open that succeeds fails the check; the actual text is printed on failure.
        const QString failure = test::failureOf(engine.open(url)).value_or(QString());
        QVERIFY2(messages.contains(failure), qPrintable(failure));
        QVERIFY(!engine.state().playing);
        // A failed open is the open's failure, not a playback error.
        QCOMPARE(errors.size(), 0);
    }

    // Where no sound device opens, the picture plays alone and the stream still ends normally:
    // the missing sound is no playback error.
    void endsNormallyWithoutSoundDevice() {
        MediaEngineConfiguration configuration;
        // A real ALSA output is named together with a device that does not exist, so the sound
        // output cannot open.
        configuration.extraOptions = {
            {QStringLiteral("vo"), QStringLiteral("null")},
            {QStringLiteral("ao"), QStringLiteral("alsa")},
            {QStringLiteral("audio-device"), QStringLiteral("alsa/stellacast-no-such-device")}};
        MediaEngine engine(configuration);
        QSignalSpy errors(&engine, &MediaEngine::errorOccurred);
        test::awaitTask(engine.open(m_server.url(QStringLiteral("/clip.mkv")).toString()));
        QTRY_VERIFY(engine.state().playing);
        // Seeking to 11 s of the 12 s clip reaches the end quickly; playing turning false marks
        // that end.
        test::awaitTask(engine.seek(11000ms));
        QTRY_VERIFY_WITH_TIMEOUT(!engine.state().playing, 20000);
        QCOMPARE(errors.size(), 0);
    }

    void newerOpenReplacesOlder() {
        MediaEngine engine(headless());
        test::FixtureResponse stall;
        stall.filePath = test::TestMedia::clip();
        // With stallAfter at 0, the server sends none of the file, so the first open cannot
        // complete by itself.
        stall.stallAfter = 0;
        m_server.setResponse(QStringLiteral("/stalling.mkv"), stall);
        // The first open's task is kept rather than awaited, so the second open runs while the
        // first is still pending; its failure is read afterwards.
        QCoro::Task<void> first =
            engine.open(m_server.url(QStringLiteral("/stalling.mkv")).toString());
        test::awaitTask(engine.open(m_server.url(QStringLiteral("/clip.mkv")).toString()));
        QCOMPARE(test::failureOf(std::move(first)).value_or(QString()),
                 QStringLiteral("A newer stream replaced this one."));
        QTRY_VERIFY(engine.state().playing);
    }

    void propertiesAndDispose() {
        MediaEngine engine(headless());
        test::awaitTask(
            engine.setEngineProperty(QStringLiteral("cache-secs"), QStringLiteral("15")));
        // An unknown property name makes setEngineProperty fail, while a known one such as
        // cache-secs succeeds.
        QVERIFY(test::failureOf(engine.setEngineProperty(QStringLiteral("no-such-property"),
                                                         QStringLiteral("1")))
                    .has_value());
        test::awaitTask(engine.open(m_server.url(QStringLiteral("/clip.mkv")).toString()));
        // The spy is created just before dispose, so it counts only dispose's emission.
        QSignalSpy disposed(&engine, &MediaEngine::disposed);
        test::awaitTask(engine.dispose());
        QCOMPARE(disposed.size(), 1);
        QVERIFY(engine.isDisposed());
        QVERIFY(!engine.state().playing);
        // After dispose, any new open fails with the closed-player text instead of starting
        // playback.
        QCOMPARE(test::failureOf(engine.open(m_server.url(QStringLiteral("/clip.mkv")).toString()))
                     .value_or(QString()),
                 QStringLiteral("The player was closed."));
        test::awaitTask(engine.dispose());  // a second dispose does nothing
    }
};

}  // namespace stellacast

STELLACAST_TEST_MAIN(stellacast::TestMediaEngine)
#include "test_media_engine.moc"
