#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTcpServer>

#include "await_task.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "fixture_http_server.h"
#include "in_memory_secure_store.h"
#include "playback/engine_presets.h"
#include "playback/media_engine.h"
#include "presentation/screens/player/player_session.h"
#include "recording_ui_services.h"
#include "served_media.h"
#include "test_main.h"

using namespace std::chrono_literals;

namespace stellacast {

// Dialogs that keep every question open until the test answers it.
class HeldDialogs : public Dialogs {
    Q_OBJECT
public:
    QList<Confirmation> asked;
    QCoro::Task<bool> confirm(Confirmation confirmation) override {
        asked.append(confirmation);
        const bool answer = co_await qCoro(this, &HeldDialogs::answered);
        co_return answer;
    }
Q_SIGNALS:
    void answered(bool confirmed);
};

class TestPlayerSession : public QObject {
    Q_OBJECT

    test::FixtureHttpServer m_server;
    test::InMemorySecureStore m_secureStore;
    std::unique_ptr<LocalDatabaseService> m_database;
    std::unique_ptr<AppPreferencesService> m_preferences;
    test::RecordingDialogs m_dialogs;
    int m_nextId = 0;

    static std::unique_ptr<MediaEngine> headlessEngine() {
        MediaEngineConfiguration configuration = fullPlayerConfiguration();
        configuration.extraOptions = test::headlessOptions();
        return std::make_unique<MediaEngine>(configuration);
    }

    // A session whose own engines neither show nor sound anything.
    std::unique_ptr<PlayerSession> newSession(Dialogs* dialogs = nullptr) {
        auto session = std::make_unique<PlayerSession>();
        session->setServices(
            {m_database.get(), m_preferences.get(), dialogs ? dialogs : &m_dialogs});
        session->setEngineFactory(&headlessEngine);
        session->setSurfaceFactory([](MediaEngine*) -> VideoSurface* { return nullptr; });
        return session;
    }

    ChannelItem entry(ContentCategory category, const QString& path = QStringLiteral("/clip.mkv")) {
        ChannelItem item;
        item.id = QStringLiteral("entry-%1").arg(++m_nextId);
        item.playlistId = QStringLiteral("p1");
        item.name = QStringLiteral("Test Picture");
        item.category = category;
        item.streamUrl = path.isEmpty() ? QString() : m_server.url(path).toString();
        return item;
    }

    void storePosition(const QString& id, std::chrono::milliseconds position) {
        test::awaitTask(m_database->markWatched(id, 12000ms, position));
    }
    std::optional<std::chrono::milliseconds> storedPosition(const QString& id) {
        return test::awaitTask(m_database->getResumePosition(id));
    }

private Q_SLOTS:
    void initTestCase() {
        test::serveTestMedia(m_server);
        m_database = std::make_unique<LocalDatabaseService>(m_secureStore);
        m_preferences = std::make_unique<AppPreferencesService>();
    }
    void init() {
        m_server.clearRequests();
        m_dialogs.asked.clear();
        m_dialogs.answers.clear();
    }

    void formatDuration_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00";
        QTest::newRow("65 s") << qint64(65000) << "01:05";
        QTest::newRow("just below an hour") << qint64(3599999) << "59:59";
        QTest::newRow("3725 s") << qint64(3725000) << "1:02:05";
        QTest::newRow("12 h") << qint64(12 * 3600000) << "12:00:00";
    }
    void formatDuration() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(PlayerSession::formatDuration(std::chrono::milliseconds(ms)), text);
    }

    // The full player's own engine plays the entry and names itself to the server.
    void ownEnginePlaysWithFullPlayerAgent() {
        auto session = newSession();
        const ChannelItem item = entry(ContentCategory::live);
        session->start(item, {item});
        QVERIFY(session->ownsEngine());
        QTRY_VERIFY(!session->isLoading());
        QCOMPARE(session->errorText(), QString());
        QTRY_VERIFY(session->isPlaying());
        QTRY_COMPARE(session->audioTracks().size(), 4);
        QCOMPARE(session->audioTracks().at(0).id, QStringLiteral("auto"));
        QCOMPARE(session->audioTracks().at(1).id, QStringLiteral("no"));
        QCOMPARE(session->subtitleTracks().at(2).title, std::optional<QString>("Captions"));
        QTRY_COMPARE(session->width(), std::optional<int>(test::TestMedia::kWidth));
        const auto requests = m_server.requests();
        QVERIFY(!requests.isEmpty());
        for (const auto& request : requests)
            QCOMPARE(request.headers.value("user-agent"), QByteArray(kFullPlayerUserAgent));
        QTRY_VERIFY(storedPosition(item.id).has_value());  // touchWatchedAt made the row
        session->close();
    }

    // An own engine gets the full player's tuning once, and the scaling the preference picks
    // on every load; a playlist address keeps every reconnect option but the one at its end.
    void tuningAndScaling_data() {
        QTest::addColumn<bool>("sharp");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");  // name=value
        QTest::newRow("sharp, file") << true << "/clip.mkv"
                                     << QStringList{"scale=ewa_lanczossharp",
                                                    "cscale=ewa_lanczossharp",
                                                    "dscale=mitchell",
                                                    "correct-downscaling=yes",
                                                    "sigmoid-upscaling=yes",
                                                    "cache-secs=15.000000",
                                                    "network-timeout=5.000000",
                                                    "hwdec=no",
                                                    "force-seekable=yes",
                                                    "stream-lavf-o=reconnect=1,reconnect_at_eof=1,"
                                                    "reconnect_streamed=1,reconnect_delay_max=2"};
        QTest::newRow("plain, playlist")
            << false << "/hls/stream.m3u8"
            << QStringList{"scale=bilinear",
                           "cscale=bilinear",
                           "dscale=bilinear",
                           "correct-downscaling=no",
                           "sigmoid-upscaling=no",
                           "demuxer-max-bytes=157286400",
                           "stream-lavf-o=reconnect=1,reconnect_streamed=1,"
                           "reconnect_delay_max=2"};
    }
    void tuningAndScaling() {
        QFETCH(bool, sharp);
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        m_preferences->setSharpVideoScaling(sharp);
        auto session = newSession();
        session->start(entry(ContentCategory::live, path), {});
        QTRY_VERIFY(!session->isLoading());
        QCOMPARE(session->errorText(), QString());
        for (const QString& pair : expected) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            QCOMPARE(
                name + QLatin1Char('=') + test::awaitTask(session->engine()->engineProperty(name)),
                pair);
        }
        session->close();
        m_preferences->setSharpVideoScaling(false);
    }

    // This libmpv accepts every property of the full player's tuning, and plays with it.
    void everyTuningPropertyIsAccepted() {
        const auto engine = headlessEngine();
        for (const auto& [name, value] : fullPlayerTuning()) {
            const auto failure = test::failureOf(
                engine->setEngineProperty(QString::fromLatin1(name), QString::fromLatin1(value)));
            QVERIFY2(!failure, qPrintable(QString::fromLatin1(name) + ": " + failure.value_or("")));
        }
        auto session = newSession();
        session->start(entry(ContentCategory::live), {});
        QTRY_VERIFY(session->isPlaying());
        QCOMPARE(session->errorText(), QString());
        session->close();
    }

    // Which stored positions ask, and where playback then starts.
    void resumeDecision_data() {
        QTest::addColumn<ContentCategory>("category");
        QTest::addColumn<qint64>("storedMs");
        QTest::addColumn<bool>("answer");  // true: "Resume"
        QTest::addColumn<bool>("asked");
        QTest::addColumn<qint64>("startMs");
        QTest::newRow("nothing stored")
            << ContentCategory::movie << qint64(-1) << false << false << qint64(0);
        QTest::newRow("stored 0") << ContentCategory::movie << qint64(0) << false << false
                                  << qint64(0);
        QTest::newRow("10 s exactly: silent seek")
            << ContentCategory::movie << qint64(10000) << false << false << qint64(10000);
        QTest::newRow("10.001 s: resume")
            << ContentCategory::movie << qint64(10001) << true << true << qint64(10001);
        QTest::newRow("episode above 10 s: start over")
            << ContentCategory::episode << qint64(11000) << false << true << qint64(0);
        QTest::newRow("live above 10 s: silent seek")
            << ContentCategory::live << qint64(11000) << false << false << qint64(11000);
    }
    void resumeDecision() {
        QFETCH(ContentCategory, category);
        QFETCH(qint64, storedMs);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(qint64, startMs);
        ChannelItem item = entry(category);
        item.seriesTitle = category == ContentCategory::episode
                               ? std::optional<QString>(QStringLiteral("The Series"))
                               : std::nullopt;
        if (storedMs >= 0) storePosition(item.id, std::chrono::milliseconds(storedMs));
        m_dialogs.answers.enqueue(answer);

        auto session = newSession();
        session->start(item, {});
        QTRY_VERIFY(!session->isLoading());
        QCOMPARE(session->errorText(), QString());
        QCOMPARE(m_dialogs.asked.size(), asked ? 1 : 0);
        if (asked) {
            const auto& question = m_dialogs.asked.first();
            QCOMPARE(question.title, QStringLiteral("Continue watching?"));
            const QString name = item.seriesTitle.value_or(item.name);
            QCOMPARE(question.message, name + QStringLiteral(" — you left off at 00:") +
                                           QString::number(storedMs / 1000) + QStringLiteral("."));
            QCOMPARE(question.confirmLabel, QStringLiteral("Resume"));
            QCOMPARE(question.cancelLabel, QStringLiteral("Start Over"));
            QVERIFY(!question.dismissible);
        }
        // Playback settles where it should start, and runs on from there. Once it has played
        // half a second further, a seek issued at the start has taken effect: a stray one (back
        // to 0, or to the stored position after "Start Over") would have moved it seconds away.
        const auto nearStart = [&](std::chrono::milliseconds slack) {
            return std::chrono::abs(session->position() - std::chrono::milliseconds(startMs)) <
                   slack;
        };
        QTRY_VERIFY(session->position() > 0ms && nearStart(1500ms));
        const auto settled = session->position();
        QTRY_VERIFY_WITH_TIMEOUT(!nearStart(3000ms) || session->position() >= settled + 500ms,
                                 20000);
        QVERIFY2(nearStart(3000ms), qPrintable(QString::number(session->position().count())));
        session->close();
    }

    // Progress is written at most once per 5 seconds; a report of 0 writes nothing but still
    // starts a new window; closing writes what the throttle held back. Reports are driven through
    // a borrowed engine at chosen clock times.
    void progressThrottle_data() {
        QTest::addColumn<QList<qint64>>("clockMs");
        QTest::addColumn<QList<qint64>>("positionMs");
        QTest::addColumn<qint64>("storedMs");
        QTest::addColumn<int>("writes");  // besides the touch at start
        QTest::newRow("4.9 s apart: one write")
            << QList<qint64>{0, 4900} << QList<qint64>{7000, 9000} << qint64(7000) << 1;
        QTest::newRow("5 s apart: two writes")
            << QList<qint64>{0, 5000} << QList<qint64>{7000, 9000} << qint64(9000) << 2;
        QTest::newRow("0 restarts the window")
            << QList<qint64>{0, 4900} << QList<qint64>{0, 9000} << qint64(0) << 0;
        QTest::newRow("0, then 5 s later")
            << QList<qint64>{0, 5000} << QList<qint64>{0, 9000} << qint64(9000) << 1;
    }
    void progressThrottle() {
        QFETCH(QList<qint64>, clockMs);
        QFETCH(QList<qint64>, positionMs);
        QFETCH(qint64, storedMs);
        QFETCH(int, writes);
        auto engine = headlessEngine();
        const ChannelItem item = entry(ContentCategory::movie);
        auto session = newSession();
        QSignalSpy ended(session.get(), &PlayerSession::historyWriteEnded);
        QDateTime now = QDateTime::currentDateTime();
        session->setClock([&now] { return now; });
        session->start(item, {}, engine.get(), nullptr);
        QTRY_VERIFY(!session->isLoading());
        QTRY_COMPARE(session->historyWritesInFlight(), 0);
        QCOMPARE(storedPosition(item.id), std::optional(0ms));  // the touch
        const QDateTime origin = now;
        for (qsizetype i = 0; i < clockMs.size(); ++i) {
            now = origin.addMSecs(clockMs[i]);
            Q_EMIT engine->positionChanged(std::chrono::milliseconds(positionMs[i]));
        }
        // Each report is handled as it comes; the borrowed engine was never opened and the clock
        // stands still, so once these writes are answered no other can follow.
        QTRY_COMPARE(session->historyWritesInFlight(), 0);
        QCOMPARE(ended.count(), 1 + writes);
        for (const auto& arguments : ended) QCOMPARE(arguments.at(0).toBool(), true);
        QCOMPARE(storedPosition(item.id), std::optional(std::chrono::milliseconds(storedMs)));
        // Closing saves what the throttle held back: the last position reported.
        session->close();
        QTRY_COMPARE(session->historyWritesInFlight(), 0);
        QCOMPARE(storedPosition(item.id), std::optional(std::chrono::milliseconds(positionMs.last())));
    }

    // The window, and with it the dialogs service, can go while a session still loads: the
    // resume question then counts as dismissed instead of reaching a deleted service.
    void resumeQuestionWithTheDialogsGone() {
        auto dialogs = std::make_unique<test::RecordingDialogs>();
        dialogs->answers.enqueue(true);
        const ChannelItem item = entry(ContentCategory::movie);
        storePosition(item.id, 20000ms);
        auto session = newSession(dialogs.get());
        dialogs.reset();
        session->start(item, {});
        QTRY_VERIFY(!session->isLoading());
        QCOMPARE(session->errorText(), QString());
        QTRY_VERIFY(session->position() > 0ms);
        QVERIFY2(session->position() < 10000ms,
                 qPrintable(QString::number(session->position().count())));
        session->close();
    }

    // A channel switch while the first load still waits for its question: the first load gives
    // up when answered, and only the second entry plays.
    void newerLoadOvertakesOlder() {
        HeldDialogs dialogs;
        const ChannelItem first = entry(ContentCategory::movie, QStringLiteral("/hls/stream.m3u8"));
        const ChannelItem second = entry(ContentCategory::live);
        storePosition(first.id, 11000ms);
        auto session = newSession(&dialogs);
        session->start(first, {first, second});
        QTRY_COMPARE(dialogs.asked.size(), 1);
        const int generation = session->loadGeneration();
        session->load(second);
        QCOMPARE(session->loadGeneration(), generation + 1);
        QTRY_VERIFY(!session->isLoading());
        QCOMPARE(session->current().id, second.id);
        Q_EMIT dialogs.answered(true);  // "Resume" for the overtaken load
        // Once the overtaken load has ended, nothing of it can open, seek or show any more.
        QTRY_COMPARE(session->runningLoads(), 0);
        QCOMPARE(session->current().id, second.id);
        QCOMPARE(session->errorText(), QString());
        QVERIFY(session->position() < 5000ms);
        for (const auto& request : m_server.requests())
            QVERIFY2(!request.path.startsWith("/hls/"), request.path.constData());
        session->close();
    }

    // Closing a session on a borrowed engine leaves it playing for its owner; a session's own
    // engine goes with it.
    void closingBorrowedAndOwnEngines() {
        auto engine = headlessEngine();
        test::awaitTask(engine->open(m_server.url(QStringLiteral("/clip.mkv")).toString(),
                                     miniPlayerHeaders()));
        QTRY_VERIFY(engine->state().playing);
        QTRY_VERIFY(engine->state().audioTracks.size() == 4);

        const ChannelItem item = entry(ContentCategory::live);
        auto borrowing = newSession();
        m_server.clearRequests();
        borrowing->start(item, {item}, engine.get(), nullptr);
        QVERIFY(!borrowing->ownsEngine());
        QVERIFY(!borrowing->isLoading());
        QCOMPARE(borrowing->audioTracks(), engine->state().audioTracks);  // copied at start
        QVERIFY(borrowing->isPlaying());
        // Nothing reopened: no load began, and a load is the only way a session opens a stream.
        QCOMPARE(borrowing->loadGeneration(), 0);
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(borrowing->close().id, item.id);
        const auto before = engine->state().position;
        QTRY_VERIFY_WITH_TIMEOUT(engine->state().position > before, 15000);
        QVERIFY(!engine->isDisposed());
        QVERIFY(engine->state().playing);

        auto owning = newSession();
        owning->start(item, {item});
        QTRY_VERIFY(!owning->isLoading());
        QPointer<MediaEngine> own = owning->engine();
        QVERIFY(own);
        owning->close();
        QTRY_VERIFY(!own);
    }

    // An HLS playlist from a server that ignores byte ranges (one generated per request) plays
    // promptly and is not re-read without end.
    void hlsPlaylistWithoutByteRanges() {
        const QDir hls(test::TestMedia::hlsFolder());
        QFile playlist(hls.filePath(QStringLiteral("stream.m3u8")));
        QVERIFY(playlist.open(QIODevice::ReadOnly));
        test::FixtureResponse generated;
        generated.body = playlist.readAll();
        m_server.setResponse(QStringLiteral("/generated/stream.m3u8"), generated);
        for (const QFileInfo& file : hls.entryInfoList({QStringLiteral("*.ts")})) {
            test::FixtureResponse segment;
            segment.filePath = file.absoluteFilePath();
            m_server.setResponse(QStringLiteral("/generated/") + file.fileName(), segment);
        }
        const ChannelItem item =
            entry(ContentCategory::live, QStringLiteral("/generated/stream.m3u8"));
        auto session = newSession();
        session->start(item, {});
        QTRY_VERIFY_WITH_TIMEOUT(!session->isLoading(), 4000);
        QCOMPARE(session->errorText(), QString());
        QTRY_VERIFY(session->position() > 500ms);
        const auto requests = m_server.requests();
        const auto playlistReads =
            std::count_if(requests.begin(), requests.end(),
                          [](const auto& r) { return r.path == "/generated/stream.m3u8"; });
        QVERIFY2(playlistReads <= 2, qPrintable(QString::number(playlistReads)));
        session->close();
    }

    // The history write that follows a successful open fails: the stream keeps playing and
    // the session shows no error.
    void failedHistoryWriteLeavesPlaybackAlone() {
        auto sql = [](const char* text) {
            return [statement = QString::fromLatin1(text)](SqliteConnection& c) {
                c.executeScript(statement);
            };
        };
        auto refuse =
            sql("CREATE TEMP TRIGGER refuse_history BEFORE INSERT ON watch_history "
                "BEGIN SELECT RAISE(ABORT, 'history refused'); END");
        test::awaitTask(m_database->run(std::move(refuse)));
        auto session = newSession();
        QSignalSpy ended(session.get(), &PlayerSession::historyWriteEnded);
        const ChannelItem item = entry(ContentCategory::live);
        session->start(item, {item});
        QTRY_VERIFY(session->isPlaying());
        QTRY_VERIFY(!ended.isEmpty());  // the refused write was answered
        QCOMPARE(ended.first().at(0).toBool(), false);
        QCOMPARE(session->errorText(), QString());
        QVERIFY(session->isPlaying());
        session->close();
        auto allow = sql("DROP TRIGGER temp.refuse_history");
        test::awaitTask(m_database->run(std::move(allow)));
    }

    void loadFailures_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("prefix");
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        QTest::newRow("unreachable")
            << QStringLiteral("http://127.0.0.1:%1/live/alice/secret/7.ts").arg(port)
            << QStringLiteral("Failed to load stream: ");
        QTest::newRow("no stream url")
            << QString() << QStringLiteral("This item has no resolvable stream URL yet.");
    }
    void loadFailures() {
        QFETCH(QString, url);
        QFETCH(QString, prefix);
        ChannelItem item = entry(ContentCategory::live, QString());
        item.streamUrl = url;
        auto session = newSession();
        session->start(item, {});
        QTRY_VERIFY(!session->isLoading());
        QVERIFY2(session->errorText().startsWith(prefix), qPrintable(session->errorText()));
        QVERIFY(!session->errorText().contains(QLatin1String("127.0.0.1")));
        QVERIFY(!session->errorText().contains(QLatin1String("secret")));
        // Retry goes through the same steps and ends the same way. (The engine's detail text
        // may differ between attempts: its log line and its end-of-file event race.)
        session->retry();
        QTRY_VERIFY(!session->isLoading());
        QVERIFY2(session->errorText().startsWith(prefix), qPrintable(session->errorText()));
        QVERIFY(!session->errorText().contains(QLatin1String("secret")));
        session->close();
    }
};

}  // namespace stellacast

STELLACAST_TEST_MAIN(stellacast::TestPlayerSession)
#include "test_player_session.moc"
