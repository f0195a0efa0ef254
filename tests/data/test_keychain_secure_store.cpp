#include <QCoro/QCoroTask>
#include <QUuid>

#include "await_task.h"
#include "core/utils/error.h"
#include "data/services/keychain_secure_store.h"
#include "test_main.h"

using namespace stellacast;

// Round trip through the real desktop keyring. scripts/test runs the suite inside a private
// D-Bus session with an unlocked gnome-keyring; without any session bus there is no keyring to
// talk to, which is reported as a skip rather than hidden as a pass.
class TestKeychainSecureStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no D-Bus session bus: run through scripts/test for the keyring round trip");
    }

    void roundTrip() {
        // A service name of its own, so that runs never see each other's entries.
        KeychainSecureStore store(QStringLiteral("stellacast-test-") +
                                  QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QString key = QStringLiteral("xtream_pw_roundtrip");
        const QString secret = QStringLiteral("pä ss+wörd/?&=");

        QCOMPARE(test::awaitTask(store.read(key)), std::optional<QString>());
        test::awaitTask(store.write(key, secret));
        QCOMPARE(test::awaitTask(store.read(key)), std::optional<QString>(secret));
        test::awaitTask(store.write(key, QStringLiteral("second")));
        QCOMPARE(test::awaitTask(store.read(key)),
                 std::optional<QString>(QStringLiteral("second")));
        test::awaitTask(store.remove(key));
        QCOMPARE(test::awaitTask(store.read(key)), std::optional<QString>());
        // Removing a key that is already gone is not a failure.
        test::awaitTask(store.remove(key));
    }
};

STELLACAST_TEST_MAIN(TestKeychainSecureStore)
#include "test_keychain_secure_store.moc"
