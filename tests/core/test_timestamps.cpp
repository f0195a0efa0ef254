/*
 * Checks formatTimestamp and parseTimestamp: written forms in local time with millisecond or
 * microsecond fractions, round trips back to the same value, rejection of malformed text, and that
 * the order of the texts follows the order in time.
 */
#include "core/utils/timestamps.h"
#include "test_main.h"

using namespace stellacast;

class TestTimestamps : public QObject {
    Q_OBJECT
private slots:
    void writes_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("microsecond");
        QTest::addColumn<QString>("text");

        const QDateTime t(QDate(2025, 1, 3), QTime(14, 5, 9, 42), Qt::LocalTime);
        // Microsecond 0 writes three fraction digits; a non-zero one appends three more, so 42 ms
        // with 117 gives ".042117".
        QTest::newRow("no microseconds: three digits") << t << 0 << "2025-01-03T14:05:09.042";
        QTest::newRow("microseconds: six digits") << t << 117 << "2025-01-03T14:05:09.042117";
        QTest::newRow("one microsecond") << t << 1 << "2025-01-03T14:05:09.042001";
        QTest::newRow("whole second")
            << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::LocalTime) << 0
            << "2024-12-31T23:59:59.000";
        // A UTC value is written as its local wall-clock time, the same text as the local value it
        // came from.
        QTest::newRow("written as local time")
            << QDateTime(QDate(2025, 6, 1), QTime(8, 0), Qt::LocalTime).toUTC() << 0
            << "2025-06-01T08:00:00.000";
    }

    void writes() {
        QFETCH(QDateTime, time);
        QFETCH(int, microsecond);
        QFETCH(QString, text);
        QCOMPARE(formatTimestamp(Timestamp{time, microsecond}), text);
        // The written form reads back to the same instant.
        const Timestamp back = parseTimestamp(text);
        QVERIFY(back.isValid());
        // Parsing yields local time, so the original is compared after conversion to local.
        QCOMPARE(back.time, time.toLocalTime());
        QCOMPARE(back.microsecond, microsecond);
    }

    void rejects_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("space instead of T") << "2025-01-03 14:05:09.042";
        // A zone letter or offset is refused, since written forms carry local time only.
        QTest::newRow("zone designator") << "2025-01-03T14:05:09.042Z";
        QTest::newRow("offset") << "2025-01-03T14:05:09.042+01:00";
        QTest::newRow("short month") << "2025-1-03T14:05:09.042";
        QTest::newRow("no such day") << "2025-02-30T14:05:09.042";
        QTest::newRow("no such hour") << "2025-01-03T24:05:09.042";
        QTest::newRow("seven fraction digits") << "2025-01-03T14:05:09.0421171";
        QTest::newRow("words") << "yesterday";
    }

    void rejects() {
        QFETCH(QString, text);
        QVERIFY(!parseTimestamp(text).isValid());
    }

    void nowRoundTrips() {
        for (int i = 0; i < 50; ++i) {
            const Timestamp now = Timestamp::now();
            const QString text = formatTimestamp(now);
            // Twenty-three characters without microseconds, twenty-six with the three extra
            // digits.
            QCOMPARE(text.size(), now.microsecond == 0 ? 23 : 26);
            QCOMPARE(parseTimestamp(text), now);
        }
    }

    void textOrderIsTimeOrder() {
        // The store orders playlists by the text of their creation time.
        const QDateTime base(QDate(2025, 3, 1), QTime(10, 0), Qt::LocalTime);
        const QString earlier = formatTimestamp(Timestamp{base, 0});
        const QString later = formatTimestamp(Timestamp{base, 5});
        const QString laterStill = formatTimestamp(Timestamp{base.addMSecs(1), 0});
        // ".000" is a prefix of ".000005", so it sorts first; ".000005" against ".001" differs at
        // the third digit, 0 before 1.
        QVERIFY(earlier < later);
        QVERIFY(later < laterStill);
    }
};

STELLACAST_TEST_MAIN(TestTimestamps)
#include "test_timestamps.moc"
