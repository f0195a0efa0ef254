// The full player and the Live TV preview in a real window, with real libmpv drawing, driven by
// keys only: the preview hands its running engine to the full player without a new request for
// the stream, the overlay shows and hides, a movie seeks and picks tracks, a dead stream shows
// the offline view. Screenshots land next to the test binary.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

#include "app_stack_root.h"
#include "await_task.h"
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
#include "served_media.h"
#include "test_main.h"

Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;
using namespace std::chrono_literals;

// Real libmpv in a software-rendered window: on a busy machine a state change can take several
// seconds to show, so polled waits on playback get a generous limit.
constexpr int kPlaybackWait = 20000;

namespace {


// The share of pixels that differ clearly between two pictures of one region.
double changedShare(const QImage& a, const QImage& b, const QRect& region) {
    int changed = 0, total = 0;
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2, ++total) {
            const QColor p(a.pixel(x, y)), q(b.pixel(x, y));
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) > 60)
                ++changed;
        }
    return total ? double(changed) / total : 0.0;
}

}  // namespace

class TestPlayerWindow : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::FixtureHttpServer m_server;
    std::unique_ptr<AppContainer> m_container;
    std::unique_ptr<QQuickView> m_view;

    QList<ChannelItem> catalogue() {
        QList<ChannelItem> items;
        for (int i = 0; i < 6; ++i) {
            ChannelItem item;
            item.id = QStringLiteral("live-%1").arg(i);
            item.playlistId = "p1";
            item.name = QStringLiteral("Channel %1").arg(i + 1);
            item.category = ContentCategory::live;
            item.groupName = QStringLiteral("News");
            // Channel 3's server is gone.
            item.streamUrl = m_server.url(i == 2 ? "/gone.ts" : "/hls/live.m3u8").toString();
            items.append(item);
        }
        return items;
    }

    // The requests that named the given player, by its "User-Agent".
    int requestsBy(const char* agent) const {
        int count = 0;
        for (const auto& request : m_server.requests())
            if (request.headers.value("user-agent") == agent) ++count;
        return count;
    }

    std::optional<QVariant> m_answer;
    QCoro::Task<void> pushAndWait(Route route) {
        m_answer = co_await m_container->navigator()->push(std::move(route));
    }

    bool show(QSize size) {
        const QString path = m_dir.filePath(QStringLiteral("Root.qml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(test::appStackRoot());
        file.close();
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(size);
        m_view->setSource(QUrl::fromLocalFile(path));
        if (m_view->status() != QQuickView::Ready) {
            for (const auto& error : m_view->errors()) qWarning() << error;
            return false;
        }
        m_view->show();
        m_view->requestActivate();
        return QTest::qWaitForWindowActive(m_view.get());
    }

    template <typename T>
    QList<T*> findAll() {
        return m_view ? test::findInScene<T>(m_view->rootObject()) : QList<T*>();
    }
    template <typename T>
    T* find() {
        const QList<T*> all = findAll<T>();
        return all.isEmpty() ? nullptr : all.first();
    }
    PlayerScreenController* player() {
        for (auto* controller : findAll<PlayerScreenController>())
            if (controller->session()->isOpen()) return controller;
        return nullptr;
    }

    void key(Qt::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(m_view.get(), k);
            QTest::qWait(60);
        }
    }
    QString focusedName() const {
        QQuickItem* item = m_view->activeFocusItem();
        while (item && item->objectName().isEmpty()) item = item->parentItem();
        return item ? item->objectName() : QString();
    }
    QImage shot(const QString& name, int settleMs = 400) {
        QTest::qWait(settleMs);
        const QImage image = m_view->grabWindow();
        image.save(QStringLiteral(STELLACAST_SCREENSHOT_DIR "/") + name + ".png");
        return image;
    }

private slots:
    void initTestCase() {
        test::serveTestMedia(m_server);
        QFile playlist(QDir(test::TestMedia::hlsFolder()).filePath(QStringLiteral("stream.m3u8")));
        QVERIFY(playlist.open(QIODevice::ReadOnly));
        QByteArray live = playlist.readAll();
        live.replace("#EXT-X-ENDLIST", "");
        live.replace("#EXT-X-PLAYLIST-TYPE:VOD", "");
        m_server.setResponse("/hls/live.m3u8",
                             {200, live, {{"Content-Type", "application/vnd.apple.mpegurl"}}});
        m_server.setResponse("/gone.ts", {404, "gone"});
        m_container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr});
        AppContainer::setQmlInstance(m_container.get());
        test::awaitTask(
            m_container->service<LocalDatabaseService>().insertChannelsChunk(catalogue(), 0));
    }
    void cleanup() { m_view.reset(); }
    void cleanupTestCase() { m_view.reset(); }

    // The preview plays the selected channel; Enter on it again (and the pane's "Fullscreen")
    // hands the running engine to the full player: no new request for the stream, the same
    // engine, pictures moving. The overlay shows on a key, hides after 4 s; next switches on the
    // borrowed engine; Escape returns to a preview that still plays.
    void previewHandsOffToPlayer_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void previewHandsOffToPlayer() {
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        auto& prefs = m_container->service<AppPreferencesService>();
        prefs.setLastSelectedGroup("live", "all");
        prefs.setLastSelectedChannelId("live", "live-0");
        QVERIFY(show(size));
        QTRY_VERIFY_WITH_TIMEOUT(find<LivePreviewController>(), 10000);
        LivePreviewController* preview = find<LivePreviewController>();
        MiniPlayerController* mini = preview->miniPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(mini->hasEngine(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(mini->engine()->state().playing, 20000);
        MediaEngine* engine = mini->engine();
        shot("preview_" + tag, 1500);

        key(Qt::Key_Right);  // from the sidebar into the list, on the selected row
        m_server.clearRequests();
        QElapsedTimer handOff;
        handOff.start();
        key(Qt::Key_Return);  // the selected row chosen again
        QTRY_VERIFY_WITH_TIMEOUT(player(), 5000);
        PlayerScreenController* screen = player();
        QCOMPARE(screen->session()->engine(), engine);
        QVERIFY(!screen->session()->ownsEngine());
        QVERIFY(preview->handedOff());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->isLoading(), kPlaybackWait);
        qInfo("hand-off to the full player: %lld ms", qint64(handOff.elapsed()));
        // The stream goes on where it was: every request since is the preview engine's own
        // (a new open would name the full player).
        QTRY_VERIFY_WITH_TIMEOUT(requestsBy(kMiniPlayerUserAgent) > 0, kPlaybackWait);
        QCOMPARE(requestsBy(kFullPlayerUserAgent), 0);

        const QImage first = shot("player_live_" + tag, 600);
        const QRect middle(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2);
        QTRY_VERIFY2_WITH_TIMEOUT(changedShare(first, m_view->grabWindow(), middle) > 0.001,
                                  "the picture does not move", 10000);
        QCOMPARE(screen->liveInfoLine(), QStringLiteral("1 • Group: News"));

        // Hidden after 4 s; the first key only shows the controls.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->controlsVisible(), 8000);
        shot("player_live_hidden_" + tag, 400);
        key(Qt::Key_Down);
        QVERIFY(screen->session()->controlsVisible());
        QCOMPARE(focusedName(), QStringLiteral("video"));
        // Up reaches the top bar, Right walks to "next", Enter switches on the same engine.
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("favoriteButton"));
        key(Qt::Key_Right, 3);
        QCOMPARE(focusedName(), QStringLiteral("nextButton"));
        key(Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->current().id == QStringLiteral("live-1") &&
                                     !screen->session()->isLoading(),
                                 20000);
        QCOMPARE(screen->session()->engine(), engine);
        QVERIFY(requestsBy(kFullPlayerUserAgent) > 0);

        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!player(), kPlaybackWait);
        QTRY_VERIFY_WITH_TIMEOUT(!preview->handedOff(), kPlaybackWait);
        QCOMPARE(mini->engine(), engine);
        QVERIFY(!engine->isDisposed());
        QTRY_VERIFY_WITH_TIMEOUT(engine->state().playing, kPlaybackWait);
        shot("preview_after_player_" + tag, 800);
    }

    // A movie with two audio tracks and subtitles: Right seeks 10 s, Space pauses, the audio
    // picker opens from the top bar and chooses by keys; Escape closes the picker, then the
    // player, whose route answers with the entry.
    void movieByKeys_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void movieByKeys() {
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(show(size));
        ChannelItem movie;
        movie.id = "movie-" + tag;
        movie.playlistId = "p1";
        movie.name = "The Test Picture: A Long Evening With Two Languages And Captions";
        movie.category = ContentCategory::movie;
        movie.streamUrl = m_server.url("/clip.mkv").toString();
        Navigator* navigator = m_container->navigator();
        QVERIFY(navigator);
        m_answer.reset();
        pushAndWait(Route::player(movie, {movie}));
        QTRY_VERIFY_WITH_TIMEOUT(player(), 5000);
        PlayerScreenController* screen = player();
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->isPlaying(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(screen->audioAccent(), kPlaybackWait);
        screen->chooseSubtitle(screen->subtitleChoices().last().toMap().value("value").toString());
        shot("player_movie_" + tag, 1500);

        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->controlsVisible(), 8000);
        shot("player_movie_hidden_" + tag, 300);
        // Space pauses and the arrows seek at once, also with the controls hidden.
        key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->isPlaying(), kPlaybackWait);
        key(Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->position() < 1000ms, kPlaybackWait);
        key(Qt::Key_Right);
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->position() >= 9500ms, kPlaybackWait);
        key(Qt::Key_Left);
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->position() < 1000ms, kPlaybackWait);
        key(Qt::Key_Space);
        QTRY_VERIFY_WITH_TIMEOUT(screen->session()->isPlaying(), kPlaybackWait);

        // Top bar: favorite, audio; Enter opens the picker, Down and Enter choose "Deutsch".
        key(Qt::Key_Up);
        QCOMPARE(focusedName(), QStringLiteral("favoriteButton"));
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("audioButton"));
        key(Qt::Key_Return);
        shot("player_movie_audio_picker_" + tag, 500);
        key(Qt::Key_Down, 4);
        key(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(screen->session()->audioTrack(), QStringLiteral("2"), kPlaybackWait);
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(), QStringLiteral("audioButton"), kPlaybackWait);  // back from the picker
        // Down from the top bar reaches play/pause, Right the seek bar.
        key(Qt::Key_Down);
        QCOMPARE(focusedName(), QStringLiteral("playPauseButton"));
        key(Qt::Key_Right);
        QCOMPARE(focusedName(), QStringLiteral("seekBar"));
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(m_answer.has_value(), kPlaybackWait);
        QCOMPARE(m_answer->toMap().value("id").toString(), movie.id);
        QTRY_VERIFY_WITH_TIMEOUT(!player(), kPlaybackWait);
    }

    // A channel whose server is gone: the offline view with Retry, reachable by keys.
    void offlineView_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void offlineView() {
        QFETCH(QSize, size);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(show(size));
        const QList<ChannelItem> channels = catalogue();
        Route route = Route::player(channels.at(2), channels);
        m_container->navigator()->push(std::move(route));
        QTRY_VERIFY_WITH_TIMEOUT(player(), 5000);
        PlayerScreenController* screen = player();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->errorText().isEmpty(), 20000);
        QVERIFY(screen->session()->errorText().startsWith("Failed to load stream: "));
        QVERIFY(!screen->session()->errorText().contains("127.0.0.1"));
        shot("player_offline_" + tag, 600);
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(), QStringLiteral("retryButton"), kPlaybackWait);
        const int generation = screen->session()->loadGeneration();
        key(Qt::Key_Return);
        QCOMPARE(screen->session()->loadGeneration(), generation + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->session()->errorText().isEmpty(), 20000);
        key(Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!player(), kPlaybackWait);
    }
};

STELLACAST_TEST_MAIN(TestPlayerWindow)
#include "test_player_window.moc"
