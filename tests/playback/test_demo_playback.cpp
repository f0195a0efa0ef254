/*
 * Plays streams from a separately launched demo source process through a MediaEngine set up like
 * the full player's, but headless. The process is created once in initTestCase and released in
 * cleanupTestCase. Each test builds a fresh engine, opens an address under the demo's base with
 * the full player's headers, checks the engine's state, and disposes of the engine.
 */
#include <QCoro/QCoroTask>

#include "await_task.h"
#include "demo_source_process.h"
#include "playback/engine_presets.h"
#include "playback/media_engine.h"
#include "served_media.h"
#include "test_main.h"

using namespace std::chrono_literals;

namespace stellacast {

// The demo source's streams, played by the player's own engine.
class TestDemoPlayback : public QObject {
    Q_OBJECT

    std::unique_ptr<test::DemoSourceProcess> m_demo;

    std::unique_ptr<MediaEngine> engine() {
        // Starts from the full player's configuration and replaces its extra options with the
        // headless pair.
        MediaEngineConfiguration configuration = fullPlayerConfiguration();
        configuration.extraOptions = test::headlessOptions();
        return std::make_unique<MediaEngine>(configuration);
    }
    // Appends the path to the demo's base address, so it needs m_demo, which exists only between
    // initTestCase and cleanupTestCase.
    QString address(const QString& path) const { return m_demo->base() + path; }

private Q_SLOTS:
    void initTestCase() {
        m_demo = std::make_unique<test::DemoSourceProcess>(QStringLiteral(STELLACAST_DEMO_PATH));
    }
    void cleanupTestCase() { m_demo.reset(); }

    void liveChannelPlaysOnAndOn() {
        auto player = engine();
        test::awaitTask(
            player->open(address(QStringLiteral("/live/demo/demo/1.m3u8")), fullPlayerHeaders()));
        // Passing 3 s of position, with up to 30 s allowed, shows that the live stream keeps
        // playing rather than stopping early.
        QTRY_VERIFY_WITH_TIMEOUT(player->state().position > 3s, 30000);
        QCOMPARE(player->state().width, std::optional<int>(320));
        QCOMPARE(player->state().audioTracks.size(), 3);  // auto, no and the one sound track
        // The demo process's output has to contain the full player's user agent, which shows that
        // the open's headers reached the source.
        QVERIFY(m_demo->output().contains(kFullPlayerUserAgent));
        test::awaitTask(player->dispose());
    }

    void movieOffersTwoSoundTracksAndSubtitles() {
        auto player = engine();
        test::awaitTask(player->open(address(QStringLiteral("/movie/demo/demo/10001.mkv")),
                                     fullPlayerHeaders()));
        // The track lists arrive after open resolves, so this polls until all four audio entries
        // are present.
        QTRY_VERIFY_WITH_TIMEOUT(player->state().audioTracks.size() == 4, 20000);
        const QList<MediaTrack> audio{
            {"auto", {}, {}}, {"no", {}, {}}, {"1", "English", "eng"}, {"2", "Deutsch", "deu"}};
        QCOMPARE(player->state().audioTracks, audio);
        const QList<MediaTrack> subtitles{
            {"auto", {}, {}}, {"no", {}, {}}, {"1", "English", "eng"}};
        QCOMPARE(player->state().subtitleTracks, subtitles);
        QTRY_VERIFY_WITH_TIMEOUT(player->state().position > 1s, 20000);
        test::awaitTask(player->dispose());
    }

    void missingStreamFailsToOpen() {
        auto player = engine();
        const std::optional<QString> failure = test::failureOf(
            player->open(address(QStringLiteral("/live/demo/demo/60.m3u8")), fullPlayerHeaders()));
        QVERIFY(failure.has_value());
        test::awaitTask(player->dispose());
    }
};

}  // namespace stellacast

STELLACAST_TEST_MAIN(stellacast::TestDemoPlayback)
#include "test_demo_playback.moc"
