// Time from opening a stream to its first decoded picture: the full player's session (own
// engine, tuned, resume lookup) and its tuned engine alone, against the mpv command line
// ("mpv --no-config --vo=null --ao=null --frames=1 URL", whole process) on the same local HTTP
// streams in the same run. Runs alternate between the contenders; medians are printed.
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <algorithm>
#include <cstdio>

#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "playback/engine_presets.h"
#include "playback/media_engine.h"
#include "presentation/screens/player/player_session.h"
#include "recording_ui_services.h"
#include "test_main.h"
#include "test_media.h"

using namespace stellacast;

namespace {

// Odd, so the median is a single middle element: index 3 of the 7 sorted runs.
constexpr int kRuns = 7;

// Sorts a copy and takes index size / 2. A failed run's -1 sorts first, so up to three failures in
// seven still leave a measured value in the middle.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Assigning extraOptions replaces any extra options that the full configuration set, leaving only
// null video and audio outputs, so nothing is shown or heard.
std::unique_ptr<MediaEngine> headlessEngine() {
    MediaEngineConfiguration configuration = fullPlayerConfiguration();
    configuration.extraOptions = {{QStringLiteral("vo"), QStringLiteral("null")},
                                  {QStringLiteral("ao"), QStringLiteral("null")}};
    return std::make_unique<MediaEngine>(configuration);
}

// Waits (in the event loop) for the engine's first picture; returns false on a timeout.
bool waitForFirstPicture(QSignalSpy& started) {
    // The size check comes first because the signal may already have fired; wait() then runs the
    // event loop for up to 10 s.
    return started.size() > 0 || started.wait(10000);
}

// Returns milliseconds from session start to first picture, or -1 if the engine was never created
// or no picture came. The spy sits in an optional because it can only be made inside the engine
// factory, the moment the session asks for an engine, so no playbackStarted is missed.
double sessionRun(const QUrl& url, const PlayerSessionServices& services, int run) {
    PlayerSession session;
    session.setServices(services);
    session.setSurfaceFactory([](MediaEngine*) -> VideoSurface* { return nullptr; });
    std::optional<QSignalSpy> started;
    session.setEngineFactory([&started] {
        auto engine = headlessEngine();
        started.emplace(engine.get(), &MediaEngine::playbackStarted);
        return engine;
    });
    ChannelItem item;
    // runNumber gives each run its own item id.
    item.id = QStringLiteral("bench-%1").arg(run);
    item.playlistId = QStringLiteral("bench");
    item.name = QStringLiteral("Bench");
    item.streamUrl = url.toString();
    QElapsedTimer timer;
    // Started before session.start, so engine creation, tuning and the resume lookup are all
    // inside the figure.
    timer.start();
    session.start(item, {});
    if (!started || !waitForFirstPicture(*started)) return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    // Closed only after the time is taken, so teardown is not measured.
    session.close();
    return ms;
}

// A refused tuning property is swallowed so the remaining ones still get applied. The stream
// options are set outside the try, so a failure there is not swallowed.
QCoro::Task<void> tune(MediaEngine* engine, QString url) {
    for (const auto& [name, value] : fullPlayerTuning()) {
        try {
            co_await engine->setEngineProperty(QString::fromLatin1(name),
                                               QString::fromLatin1(value));
        } catch (const std::exception&) {
            // the session goes on past a refused setting too
        }
    }
    QString options = fullPlayerStreamOptions(url);
    co_await engine->setEngineProperty(QStringLiteral("stream-lavf-o"), std::move(options));
}

// The session's tuning on an engine created and tuned beforehand: open → first picture.
double engineRun(const QUrl& url) {
    // Creation and tuning finish before the timer starts, and the spy is attached before open, so
    // only open to first picture is measured.
    auto engine = headlessEngine();
    QCoro::waitFor(tune(engine.get(), url.toString()));
    QSignalSpy started(engine.get(), &MediaEngine::playbackStarted);
    QElapsedTimer timer;
    timer.start();
    QCoro::waitFor(engine->open(url.toString(), fullPlayerHeaders()));
    if (!waitForFirstPicture(started)) return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    QCoro::waitFor(engine->dispose());
    return ms;
}

// Times the whole process, startup and exit included; returns -1 if it has not finished within 20
// s or exits with a nonzero code.
double commandLineRun(const QUrl& url) {
    QProcess mpv;
    QElapsedTimer timer;
    timer.start();
    mpv.start(QStringLiteral("mpv"),
              {QStringLiteral("--no-config"), QStringLiteral("--vo=null"),
               QStringLiteral("--ao=null"), QStringLiteral("--frames=1"), url.toString()});
    if (!mpv.waitForFinished(20000) || mpv.exitCode() != 0) return -1;
    return timer.nsecsElapsed() / 1e6;
}

// The command line's own view: from its "Opening <url>" to "playback restart complete", read
// from its timed verbose log (a separate run with --msg-time -v added).
double commandLineInnerRun(const QUrl& url) {
    QProcess mpv;
    // Merged so the log lines are read whichever output channel mpv writes them to.
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    mpv.start(QStringLiteral("mpv"),
              {QStringLiteral("--no-config"), QStringLiteral("--vo=null"),
               QStringLiteral("--ao=null"), QStringLiteral("--frames=1"),
               QStringLiteral("--msg-time"), QStringLiteral("-v"), url.toString()});
    if (!mpv.waitForFinished(20000)) return -1;
    double opening = -1, restarted = -1;
    // Each line's bracketed prefix is read as seconds, and only the first "Opening" and the first
    // restart line count. For example, a line starting "[  0.100]" gives 0.1; with a restart at
    // 0.350 the result is (0.350 - 0.100) * 1000 = 250 ms.
    for (const QByteArray& line : mpv.readAll().split('\n')) {
        const int close = line.indexOf(']');
        if (!line.startsWith("[") || close < 0) continue;
        bool ok = false;
        const double seconds = line.mid(1, close - 1).trimmed().toDouble(&ok);
        if (!ok) continue;
        if (opening < 0 && line.contains("Opening ")) opening = seconds;
        if (restarted < 0 && line.contains("playback restart complete")) restarted = seconds;
    }
    return opening >= 0 && restarted >= 0 ? (restarted - opening) * 1000.0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the bench runs without a display, while an explicit
    // choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    test::TestEnvironment environment;
    QGuiApplication app(argc, argv);
    applyAppIdentity();

    // Serves the clip at /clip.mkv and every playlist and segment file of the HLS folder under
    // /hls/.
    test::FixtureHttpServer server;
    test::FixtureResponse clip;
    clip.filePath = test::TestMedia::clip();
    server.setResponse(QStringLiteral("/clip.mkv"), clip);
    const QDir hls(test::TestMedia::hlsFolder());
    for (const QFileInfo& file :
         hls.entryInfoList({QStringLiteral("*.m3u8"), QStringLiteral("*.ts")})) {
        test::FixtureResponse response;
        response.filePath = file.absoluteFilePath();
        server.setResponse(QStringLiteral("/hls/") + file.fileName(), response);
    }

    test::InMemorySecureStore secureStore;
    LocalDatabaseService database(secureStore);
    // The database is opened before any run, so no session figure includes opening the store.
    QCoro::waitFor(database.database());
    AppPreferencesService preferences;
    test::RecordingDialogs dialogs;
    const PlayerSessionServices services{&database, &preferences, &dialogs};

    std::printf("first decoded picture, median of %d runs (alternating), local HTTP on 127.0.0.1\n",
                kRuns);
    std::printf(
        "media: %dx%d H.264 25 fps, %d s, 2 AAC tracks + subtitles (mkv %lld bytes); "
        "HLS of the same with 2 s segments\n",
        test::TestMedia::kWidth, test::TestMedia::kHeight, test::TestMedia::kSeconds,
        qint64(QFileInfo(test::TestMedia::clip()).size()));
    std::printf("%-6s %12s %11s %12s %15s %10s %12s\n", "stream", "session ms", "engine ms",
                "mpv CLI ms", "CLI inner ms", "ratio", "inner ratio");
    int runNumber = 0;
    for (const QString& path : {QStringLiteral("/clip.mkv"), QStringLiteral("/hls/stream.m3u8")}) {
        const QUrl url = server.url(path);
        std::vector<double> session, engine, cli, inner;
        // Each iteration runs all four contenders once in a fixed order, so drift during the run
        // touches each of them alike.
        for (int i = 0; i < kRuns; ++i) {
            cli.push_back(commandLineRun(url));
            inner.push_back(commandLineInnerRun(url));
            // runNumber keeps counting across both streams (1 to 14), so item ids never repeat.
            session.push_back(sessionRun(url, services, ++runNumber));
            engine.push_back(engineRun(url));
        }
        // The ratio is session over the whole mpv process; the inner ratio is tuned engine over
        // mpv's own logged open-to-restart time.
        const double s = median(session), e = median(engine), c = median(cli), n = median(inner);
        std::printf("%-6s %12.1f %11.1f %12.1f %15.1f %9.2fx %11.2fx\n",
                    path.endsWith(QLatin1String(".mkv")) ? "mkv" : "hls", s, e, c, n, s / c, e / n);
    }
    std::printf(
        "ratio = session / mpv CLI (goal <= 1.15). The session figure includes engine "
        "creation, the 14 tuning properties and the resume lookup in SQLite; the CLI figure "
        "is the whole mpv process.\ninner ratio = tuned engine, open -> first picture / the "
        "command line's own log, opening -> playback restart.\n");
    return 0;
}
