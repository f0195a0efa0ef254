#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>

#include "core/theme/app_palette.h"
#include "data/services/app_preferences_service.h"
#include "test_main.h"

using namespace stellacast;

namespace {

struct FoundWindow {
    WId id = 0;
    QRect geometry;
};

// The process that owns an X window, from the _NET_WM_PID property Qt sets on it.
qint64 windowProcess(WId id) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_WM_PID")});
    if (!xprop.waitForFinished(5000)) return 0;
    // e.g. _NET_WM_PID(CARDINAL) = 1234
    const QString answer = QString::fromUtf8(xprop.readAllStandardOutput());
    return answer.section(QLatin1Char('='), 1).trimmed().toLongLong();
}

// The main window of one process on this X display, found by its title. Other tests running at
// the same time may show windows named after the application too, so the owner must match; Qt
// also names a 1×1 helper window after the application, so the largest one is the main window.
std::optional<FoundWindow> findWindow(const QString& title, qint64 pid) {
    if (pid <= 0) return std::nullopt;  // the process is not running
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!xwininfo.waitForFinished(5000)) return std::nullopt;
    const QString listing = QString::fromUtf8(xwininfo.readAllStandardOutput());
    // e.g.   0x400007 "Tessaly Player": ("tessaly-player" "tessaly-player")  1280x720+0+0  +0+0
    const QRegularExpression line(
        QStringLiteral(
            R"((0x[0-9a-f]+) "%1":.*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+))")
            .arg(QRegularExpression::escape(title)));
    std::optional<FoundWindow> largest;
    for (auto it = line.globalMatch(listing); it.hasNext();) {
        const auto match = it.next();
        FoundWindow found;
        found.id = match.captured(1).toULongLong(nullptr, 16);
        found.geometry = QRect(match.captured(6).toInt(), match.captured(7).toInt(),
                               match.captured(2).toInt(), match.captured(3).toInt());
        if (found.geometry.width() < 100) continue;
        if (largest && found.geometry.width() <= largest->geometry.width()) continue;
        if (windowProcess(found.id) == pid) largest = found;
    }
    return largest;
}

// How many pixels of a region are close to a colour.
int countNear(const QImage& image, const QRect& region, const QColor& colour, int tolerance = 24) {
    int count = 0;
    const QRect r = region.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (qAbs(c.red() - colour.red()) <= tolerance &&
                qAbs(c.green() - colour.green()) <= tolerance &&
                qAbs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

// Waits until the window has kept one id and geometry for a few polls in a row. Qt may map
// the window once and re-create it when it switches it to an OpenGL surface, so a window seen
// only once may be gone by the next look.
std::optional<FoundWindow> waitForSettledWindow(const QString& title, qint64 pid,
                                                int timeoutMs = 20000) {
    constexpr int kSettledPolls = 4;
    std::optional<FoundWindow> last;
    int samePolls = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        const std::optional<FoundWindow> current = findWindow(title, pid);
        const bool same =
            current && last && current->id == last->id && current->geometry == last->geometry;
        samePolls = current ? (same ? samePolls + 1 : 1) : 0;
        last = current;
        if (samePolls >= kSettledPolls) return last;
        QTest::qWait(100);
    }
    return std::nullopt;
}

}  // namespace

class TestAppWindow : public QObject {
    Q_OBJECT

    QImage grab(const FoundWindow& window, const QString& name) {
        QImage image = QGuiApplication::primaryScreen()->grabWindow(window.id).toImage();
        image.save(QStringLiteral(STELLACAST_SCREENSHOT_DIR "/") + name + ".png");
        return image;
    }

private slots:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X display (run under xvfb-run)");
        if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty())
            QSKIP("needs xwininfo (x11-utils)");
    }

    void firstRunShowsSplashThenPlaylistsOverHome() {
        // The child shares this test's private XDG folders; "green" is the stored choice.
        AppPreferencesService prefs;
        prefs.setThemeChoiceId(QStringLiteral("green"));
        const AppPalette& green = AppPalette::green();

        QProcess app;
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.start(QStringLiteral(STELLACAST_APP_PATH), {});
        QVERIFY(app.waitForStarted());
        auto cleanup = qScopeGuard([&app] {
            app.kill();
            app.waitForFinished();
        });

        const std::optional<FoundWindow> window =
            waitForSettledWindow(QStringLiteral("Tessaly Player"), app.processId());
        QVERIFY2(window, "the main window did not appear");
        QVERIFY(window->geometry.width() >= 800 && window->geometry.height() >= 480);

        // The splash: the palette's background and the green logo in the middle.
        QImage splash;
        QTRY_VERIFY_WITH_TIMEOUT(
            (splash = grab(*window, "app_splash"),
             countNear(splash, QRect(0, 0, 40, 40), green.background, 2) > 1500),
            5000);
        const QRect centre(window->geometry.width() / 2 - 60, window->geometry.height() / 2 - 90,
                           120, 120);
        QVERIFY2(countNear(splash, centre, green.accent, 40) > 200, "no green logo on the splash");
        QCOMPARE(countNear(splash, centre, AppPalette::red().accent, 30), 0);

        // With nothing stored the playlists screen opens over the home screen: its title
        // "Playlist" sits at the top left, where neither the splash nor the home screen draws.
        QImage playlists;
        QTRY_VERIFY_WITH_TIMEOUT(
            (playlists = grab(*window, "app_playlists"),
             countNear(playlists, QRect(20, 20, 160, 50), green.textPrimary, 40) > 80),
            15000);
        QCOMPARE(app.state(), QProcess::Running);
    }

    // Without a keyring (here: no session bus at all) the player still opens its window; it
    // goes on after the secure-store wait at the latest.
    void noKeyringStillShowsTheWindow() {
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/stellacast-bus"));
        app.setProcessEnvironment(env);
        app.start(QStringLiteral(STELLACAST_APP_PATH), {});
        QVERIFY(app.waitForStarted());
        auto cleanup = qScopeGuard([&app] {
            app.kill();
            app.waitForFinished();
        });
        std::optional<FoundWindow> window;
        QElapsedTimer running;
        running.start();
        while (!window && app.state() == QProcess::Running && running.elapsed() < 30000) {
            app.waitForFinished(100);
            window = findWindow(QStringLiteral("Tessaly Player"), app.processId());
        }
        const QString errors = QString::fromUtf8(app.readAllStandardError());
        QVERIFY2(window, qPrintable(errors));
        QCOMPARE(app.state(), QProcess::Running);
        QVERIFY2(!errors.contains(QStringLiteral("could not start")), qPrintable(errors));
    }
};

STELLACAST_TEST_MAIN(TestAppWindow)
#include "test_app_window.moc"
