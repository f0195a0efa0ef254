#include <QCoro/QCoroTask>
#include <QDir>
#include <QStandardPaths>

#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "test_main.h"

using namespace stellacast;

class TestLocalDatabaseOpen : public QObject {
    Q_OBJECT
private slots:
    void twoCallersShareOneOpen() {
        test::InMemorySecureStore store;
        LocalDatabaseService db(store);
        auto first = db.database();
        auto second = db.database();
        QCoro::waitFor(first);
        QCoro::waitFor(second);
        const auto version = QCoro::waitFor(db.run([](SqliteConnection& c) {
            return c.select("PRAGMA user_version").value(0).value("user_version").toInt();
        }));
        QCOMPARE(version, 10);
        QVERIFY(QFile::exists(QDir(QStandardPaths::writableLocation(
                                       QStandardPaths::AppDataLocation))
                                  .filePath("stellacast.db")));
    }
};

STELLACAST_TEST_MAIN(TestLocalDatabaseOpen)
#include "test_local_database_open.moc"
