/*
 * Checks how SessionSecureStore handles a keyring that answers, one that fails and one that never
 * replies. Each test builds the store through sessionOver and probes it with the PIN hash key and
 * a wait. A successful probe sends writes on to the inner store. A failed probe makes the store
 * report the keyring missing, and verifyRunWithoutKeyring then checks the parental PIN, a stored
 * Xtream password and the one-time notice. The probe has to run first, because every later check
 * depends on its outcome.
 */
#include <QElapsedTimer>
#include <QStandardPaths>

#include "await_task.h"
#include "data/services/keychain_secure_store.h"
#include "data/services/local_database_service.h"
#include "data/services/parental_control_service.h"
#include "data/services/session_secure_store.h"
#include "in_memory_secure_store.h"
#include "silent_secure_store.h"
#include "test_main.h"

using namespace stellacast;
using namespace std::chrono_literals;
using test::awaitTask;

namespace {

// The parental PIN hash key as a QString. The same key fills the session store's key set and
// serves as the probe key.
const QString kPinKey = QString::fromLatin1(ParentalControlService::kPinHashKey);

// Hands the keyring to a session store whose key set holds only the PIN key.
std::unique_ptr<SessionSecureStore> sessionOver(std::unique_ptr<SecureStore> keyring) {
    return std::make_unique<SessionSecureStore>(std::move(keyring), QSet<QString>{kPinKey});
}

// An Xtream playlist that carries a password, so the test can see whether the password survives a
// database round trip while no keyring exists.
Playlist xtreamPlaylist() {
    Playlist p;
    p.id = QStringLiteral("x1");
    p.name = QStringLiteral("TV");
    p.type = PlaylistType::xtream;
    p.xtreamHost = QStringLiteral("http://tv.example");
    p.xtreamUsername = QStringLiteral("me");
    p.xtreamPassword = QStringLiteral("s3cret");
    p.createdAt = Timestamp::now();
    return p;
}

}  // namespace

// The secure store of a run when the desktop has no keyring, or one that never answers.
class TestSessionSecureStore : public QObject {
    Q_OBJECT

    // What a run without a keyring must still do: the parental PIN works for the run, Xtream
    // passwords stay in their playlist rows, and the user is told once.
    static void verifyRunWithoutKeyring(SessionSecureStore& store) {
        // Only reached after a failed probe, so the store must already report the keyring as
        // missing.
        QVERIFY(store.keyringMissing());
        ParentalControlService parental(store);
        // A fresh run has no PIN; once ensureDefaultPin has run, "7391" verifies and "0000" does
        // not.
        QCOMPARE(awaitTask(parental.hasPin()), false);
        awaitTask(parental.ensureDefaultPin());
        QVERIFY(awaitTask(parental.verifyPin(QStringLiteral("7391"))));
        QVERIFY(!awaitTask(parental.verifyPin(QStringLiteral("0000"))));

        // Empties the app data folder so the database starts with no rows left over from an
        // earlier run.
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        LocalDatabaseService db(store);
        QElapsedTimer clock;
        clock.start();
        awaitTask(db.upsertPlaylist(xtreamPlaylist()));
        const auto stored = awaitTask(db.getPlaylist(QStringLiteral("x1")));
        // If saving or loading the password waited on a silent keyring, this would go past two
        // seconds.
        QVERIFY(clock.elapsed() < 2000);  // nothing waits for the keyring any more
        QCOMPARE(stored->xtreamPassword, std::optional<QString>(QStringLiteral("s3cret")));
        awaitTask(db.deletePlaylist(QStringLiteral("x1")));

        // The notice is handed out once, and the second call returns an empty string.
        QVERIFY(
            store.takeMissingKeyringNotice().startsWith(QStringLiteral("No keyring was found")));
        QCOMPARE(store.takeMissingKeyringNotice(), QString());
    }

private slots:
    void aKeyringThatAnswersIsUsed() {
        auto keyring = std::make_unique<test::InMemorySecureStore>();
        // Keeps a reference before the keyring moves into the store, so the test can still read
        // its values afterwards.
        test::InMemorySecureStore& inner = *keyring;
        const auto store = sessionOver(std::move(keyring));
        QVERIFY(awaitTask(store->probe(kPinKey, 3000ms)));
        QVERIFY(!store->keyringMissing());
        awaitTask(store->write(QStringLiteral("xtream_pw_x1"), QStringLiteral("pw")));
        QCOMPARE(inner.values.value(QStringLiteral("xtream_pw_x1")), QStringLiteral("pw"));
        QCOMPARE(store->takeMissingKeyringNotice(), QString());
    }

    // The keyring of this test session (a real one under scripts/test).
    void theRealKeyringAnswers() {
        // Needs a working keychain under this service name in the test session.
        const auto store = sessionOver(
            std::make_unique<KeychainSecureStore>(QStringLiteral("stellacast-test-session")));
        QVERIFY(awaitTask(store->probe(kPinKey, 3000ms)));
    }

    void aFailingKeyringFallsBack() {
        auto keyring = std::make_unique<test::InMemorySecureStore>();
        keyring->failReads = keyring->failWrites = keyring->failRemoves = true;
        const auto store = sessionOver(std::move(keyring));
        QElapsedTimer clock;
        clock.start();
        // The failing keyring makes the probe return false well before its 3000 ms wait runs out,
        // which the two-second bound checks.
        QVERIFY(!awaitTask(store->probe(kPinKey, 3000ms)));
        QVERIFY(clock.elapsed() < 2000);
        verifyRunWithoutKeyring(*store);
    }

    void aSilentKeyringFallsBackAfterTheWait() {
        auto keyring = std::make_unique<test::SilentSecureStore>();
        test::SilentSecureStore& inner = *keyring;
        const auto store = sessionOver(std::move(keyring));
        QElapsedTimer clock;
        clock.start();
        // The silent keyring never replies, so the probe gives up after its 300 ms wait; the
        // bounds allow 250 to 3000 ms.
        QVERIFY(!awaitTask(store->probe(kPinKey, 300ms)));
        QVERIFY(clock.elapsed() >= 250);  // timers may fire a little early
        QVERIFY(clock.elapsed() < 3000);
        verifyRunWithoutKeyring(*store);
        QCOMPARE(inner.calls, 1);  // only the probe ever asked it
    }
};

STELLACAST_TEST_MAIN(TestSessionSecureStore)
#include "test_session_secure_store.moc"
