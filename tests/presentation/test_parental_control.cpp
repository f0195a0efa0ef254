/*
 * Checks ParentalControlService's PIN handling against an in-memory secure store, and checks the
 * isAdultGroupName name filter. The service returns coroutine tasks. Each test runs them to
 * completion with test::awaitTask, or reads the failure message with test::failureOf. The store is
 * passed by reference. Tests inspect its values map and writeCount and flip its failReads and
 * failWrites flags, so they see exactly what the service reads and writes. The name filter is
 * table-driven: one row per name with the expected adult flag.
 */
#include <QCoro/QCoroTask>

#include "build_settings.h"
#include "data/services/parental_control_service.h"
#include "in_memory_secure_store.h"
#include "test_main.h"
#include "await_task.h"

using namespace stellacast;

class TestParentalControl : public QObject {
    Q_OBJECT
private slots:
    // hashPin is called on the class with no store, so the digest depends only on the PIN. Any
    // change to how the PIN is salted or to the hex casing breaks this fixed comparison.
    void hashIsSaltedSha256InLowerHex() {
        // sha256("qubelmo_childsafe_kay::7391"), computed independently.
        QCOMPARE(
            ParentalControlService::hashPin(QStringLiteral("7391")),
            QStringLiteral("9fca858ebf8daa38e0625a73d0d8b25b6a6d18df9ead8906584d2d9fb1f1e2c2"));
    }

    // Walks one store through no PIN, set, right and wrong verify, and remove. A fresh store holds
    // no hash, so both hasPin and verifying an empty PIN answer false.
    void pinLifecycle() {
        test::InMemorySecureStore store;
        ParentalControlService parental(store);
        QVERIFY(!test::awaitTask(parental.hasPin()));
        QVERIFY(!test::awaitTask(parental.verifyPin(QString())));

        test::awaitTask(parental.setPin(QStringLiteral("1234")));
        // setPin stores a digest under parental_pin_hash, so the store never holds the PIN itself.
        QCOMPARE(
            store.values.value(QStringLiteral("parental_pin_hash")),
            QStringLiteral("938afa3d23fbfa29b9df693dc380e7383e59e71e87866362beeed3be90972ac8"));
        QVERIFY(test::awaitTask(parental.hasPin()));
        QVERIFY(test::awaitTask(parental.verifyPin(QStringLiteral("1234"))));
        QVERIFY(!test::awaitTask(parental.verifyPin(QStringLiteral("1235"))));

        // After removePin the old PIN no longer verifies, so removal clears the stored hash and
        // does not just hide it.
        test::awaitTask(parental.removePin());
        QVERIFY(!test::awaitTask(parental.hasPin()));
        QVERIFY(!test::awaitTask(parental.verifyPin(QStringLiteral("1234"))));
    }

    // A key that is present but holds an empty value counts as no PIN. ensureDefaultPin treats it
    // like a missing key and seeds the default, which the final check expects to accept 7391.
    void emptyStoredHashMeansNoPin() {
        test::InMemorySecureStore store;
        store.values.insert(QStringLiteral("parental_pin_hash"), QString());
        ParentalControlService parental(store);
        QVERIFY(!test::awaitTask(parental.hasPin()));
        // An empty hash never verifies, not even against a PIN whose hash would be empty.
        QVERIFY(!test::awaitTask(parental.verifyPin(QString())));
        test::awaitTask(parental.ensureDefaultPin());
        QVERIFY(test::awaitTask(parental.verifyPin(QStringLiteral("7391"))));
    }

    // ensureDefaultPin writes only when nothing is stored. After setPin("0000") the write count is
    // captured, and a second ensureDefaultPin must leave it unchanged and keep 0000 valid.
    void defaultPinSeededOnlyWhenNoneStored() {
        test::InMemorySecureStore store;
        ParentalControlService parental(store);
        test::awaitTask(parental.ensureDefaultPin());
        QVERIFY(test::awaitTask(parental.verifyPin(QString::fromUtf8(build::kDefaultParentalPin))));

        test::awaitTask(parental.setPin(QStringLiteral("0000")));
        const int writes = store.writeCount;
        test::awaitTask(parental.ensureDefaultPin());
        QCOMPARE(store.writeCount, writes);
        QVERIFY(test::awaitTask(parental.verifyPin(QStringLiteral("0000"))));
    }

    // Store errors surface as task failures carrying the store's message, not as a false answer.
    // With reads failing, verifyPin fails instead of reporting a mismatch. With writes failing,
    // the seeding attempt leaves values empty.
    void storeFailuresReachTheCaller() {
        test::InMemorySecureStore store;
        ParentalControlService parental(store);
        store.failReads = true;
        QCOMPARE(test::failureOf(parental.ensureDefaultPin()).value_or(QString()),
                 QStringLiteral("secure store read failed"));
        QCOMPARE(test::failureOf(parental.verifyPin("7391")).value_or(QString()),
                 QStringLiteral("secure store read failed"));
        store.failReads = false;
        store.failWrites = true;
        QCOMPARE(test::failureOf(parental.ensureDefaultPin()).value_or(QString()),
                 QStringLiteral("secure store write failed"));
        QVERIFY(store.values.isEmpty());
    }

    // Each row names a group and whether isAdultGroupName should flag it; the name also serves as
    // the row's test tag.
    void adultNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("adult");
        // Expected answers checked against an ECMAScript engine with the same pattern.
        const QList<std::pair<const char*, bool>> rows{
            {"XXX", true},
            {"xXx", true},
            {"Adults only", true},
            {"+18 Movies", true},
            {"Movies 18+", true},
            {"For Adult", true},
            {"for adults", true},
            {"+18", true},
            {"18 +", true},
            {"+ 18", true},
            {"A18+", true},
            {"ADULT-ONLY", true},
            {"adultonly", true},
            {"Pornhub", true},
            {"pornography", true},
            {"Erotica", true},
            {"Playboy TV", true},
            {"VIP Adults", true},
            {"vipadult", true},
            {"HOT TV", true},
            {"Brazzers!", true},
            {"Hentai", true},
            {"swinger", true},
            {"Swings", true},
            {"swingers club", true},
            // Digits around 18 and word boundaries decide.
            {"2018 Movies", false},
            {"Adultery", false},
            {"Sussex", false},
            {"118+", false},
            {"+180", false},
            {"18+1", false},
            {"Sport 18", false},
            {"18", false},
            {"Movies", false},
            {"Kids", false},
            {"1080p", false},
            {"", false}};
        for (const auto& [name, adult] : rows)
            QTest::newRow(name) << QString::fromUtf8(name) << adult;
        // ECMAScript rules where a PCRE default would differ: non-ASCII letters are not
        // word characters, case folding never maps a non-ASCII letter onto an ASCII one, and
        // \s includes the no-break space.
        QTest::newRow("long s is not s") << QStringLiteral("\u017Fwingers") << false;
        QTest::newRow("dotless i is not i") << QStringLiteral("henta\u0131") << false;
        // The accented letter is not a word character under these rules, so a word boundary still
        // falls before xxx and the name matches.
        QTest::newRow("accent next to xxx") << QStringLiteral("\u00E9xxx") << true;
        QTest::newRow("no-break space in hot tv") << QStringLiteral("hot\u00A0tv") << true;
        QTest::newRow("no-break space after +") << QStringLiteral("+\u00A018") << true;
        QTest::newRow("ideographic space") << QStringLiteral("for\u3000adult") << true;
    }
    void adultNames() {
        QFETCH(QString, name);
        QFETCH(bool, adult);
        // QFETCH pulls this row's two columns into locals of the same names before the comparison.
        QCOMPARE(isAdultGroupName(name), adult);
    }

    // A missing name, passed as std::nullopt, is never flagged as adult.
    void noNameIsNotAdult() { QVERIFY(!isAdultGroupName(std::nullopt)); }
};

STELLACAST_TEST_MAIN(TestParentalControl)
#include "test_parental_control.moc"
