/*
 * Exports a fake screen saver on the session bus and checks that ScreenWakeLock and PlayerSession
 * inhibit it while they hold the lock and undo it afterwards. The fake logs every call in order
 * and keeps the set of cookies still inhibiting, which init() empties before each test. Bus calls
 * arrive through the event loop, so checks on the fake poll with QTRY macros, while the lock's own
 * flags are checked at once.
 */
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSet>

#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "playback/media_engine.h"
#include "playback/screen_wake_lock.h"
#include "presentation/screens/player/player_session.h"
#include "recording_ui_services.h"
#include "served_media.h"
#include "test_main.h"

namespace stellacast {

// A stand-in for the desktop's screen saver on the test's private session bus.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // One entry per call in arrival order, so a count of 2 means one Inhibit and one UnInhibit.
    QStringList calls;
    QSet<uint> active;
    // Not reset by init(), so cookies keep rising across tests: the first Inhibit of the run
    // returns 41, the next 42.
    uint next = 40;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason) {
        calls.append(QStringLiteral("Inhibit ") + application + QStringLiteral(": ") + reason);
        active.insert(++next);
        return next;
    }
    // Removing a cookie that is not held leaves the set unchanged, but the call is still logged.
    void UnInhibit(uint cookie) {
        calls.append(QStringLiteral("UnInhibit"));
        active.remove(cookie);
    }
};

class TestScreenWakeLock : public QObject {
    Q_OBJECT

    FakeScreenSaver m_saver;

private Q_SLOTS:
    void initTestCase() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) QSKIP("no session bus (run under dbus-run-session)");
        // ExportAllSlots makes the public slots Inhibit and UnInhibit callable over the bus.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver,
                                   QDBusConnection::ExportAllSlots));
        // If another process owns the name, calls to it would go there and the fake would record
        // nothing.
        if (!bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
            QSKIP("another screen saver service owns the name on this bus");
    }
    void init() {
        m_saver.calls.clear();
        m_saver.active.clear();
    }

    void holdAndRelease() {
        ScreenWakeLock lock;
        lock.acquire();
        lock.acquire();  // holding twice is holding once
        QTRY_COMPARE(m_saver.active.size(), 1);
        QCOMPARE(m_saver.calls.first(), QStringLiteral("Inhibit Tessaly Player: Playing video"));
        lock.release();
        QTRY_VERIFY(m_saver.active.isEmpty());
        // Exactly two calls show that the second acquire sent no Inhibit of its own.
        QCOMPARE(m_saver.calls.size(), 2);
    }

    // Released before the service answered: the inhibition is undone once the answer arrives,
    // also when the lock itself is already gone.
    void releaseBeforeAnswer_data() {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("released") << false;
        QTest::newRow("destroyed") << true;
    }
    void releaseBeforeAnswer() {
        QFETCH(bool, destroy);
        auto lock = std::make_unique<ScreenWakeLock>();
        lock->acquire();
        if (destroy)
            lock.reset();
        else
            lock->release();
        // The UnInhibit may only come once the Inhibit answer is back, so the test waits for both
        // calls before checking that no cookie is left.
        QTRY_COMPARE(m_saver.calls.size(), 2);
        QVERIFY(m_saver.active.isEmpty());
    }

    // A player session holds the lock from start to close, with an own or a borrowed engine.
    void heldExactlyWhileSessionIsOpen() {
        test::InMemorySecureStore secureStore;
        LocalDatabaseService database(secureStore);
        AppPreferencesService preferences;
        test::RecordingDialogs dialogs;
        MediaEngineConfiguration configuration;
        configuration.extraOptions = test::headlessOptions();
        MediaEngine engine(configuration);

        PlayerSession session;
        session.setServices({&database, &preferences, &dialogs});
        ChannelItem item;
        item.id = QStringLiteral("c1");
        item.playlistId = QStringLiteral("p1");
        item.name = QStringLiteral("Channel");
        QVERIFY(m_saver.active.isEmpty());
        session.start(item, {}, &engine, nullptr);
        // The session's flag is set synchronously by start(), while the fake only sees Inhibit
        // after the event loop delivers it.
        QVERIFY(session.holdsWakeLock());
        QTRY_COMPARE(m_saver.active.size(), 1);
        session.close();
        QVERIFY(!session.holdsWakeLock());
        QTRY_VERIFY(m_saver.active.isEmpty());
    }
};

}  // namespace stellacast

STELLACAST_TEST_MAIN(stellacast::TestScreenWakeLock)
#include "test_screen_wake_lock.moc"
