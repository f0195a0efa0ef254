#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/library_problem/library_problem_controller.h"
#include "recording_ui_services.h"
#include "test_main.h"

using namespace stellacast;

// A library file that cannot be opened is shown as such, with a way out that keeps the file.
class TestLibraryProblem : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    test::RecordingNavigator m_navigator;
    test::RecordingNotices m_notices;
    test::RecordingDialogs m_dialogs;
    test::RecordingSheets m_sheets;

    static QString dbPath() {
        return QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
    }
    std::unique_ptr<AppContainer> makeContainer() {
        auto container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr});
        container->setUiServices(&m_navigator, &m_notices, &m_dialogs, &m_sheets);
        return container;
    }
    // A healthy library of a few thousand entries, written and closed again.
    void writeLibrary() {
        auto writer = makeContainer();
        LocalDatabaseService& db = writer->service<LocalDatabaseService>();
        Playlist playlist;
        playlist.id = QStringLiteral("p1");
        playlist.name = QStringLiteral("One");
        playlist.createdAt = Timestamp::now();
        test::awaitTask(db.upsertPlaylist(playlist));
        QList<ChannelItem> items;
        for (int i = 0; i < 5000; ++i)
            items.append(ChannelItem{QStringLiteral("p1_%1").arg(i), QStringLiteral("p1"),
                                     QStringLiteral("Channel %1").arg(i), std::nullopt,
                                     QStringLiteral("http://127.0.0.1:9/%1.ts").arg(i)});
        test::awaitTask(db.insertChannelsChunk(items, 0));
        auto checkpoint = [](SqliteConnection& c) {
            c.select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        };
        test::awaitTask(db.run(std::move(checkpoint)));
    }

private slots:
    void init() {
        m_navigator.pushed.clear();
        m_notices.shown.clear();
        QDir(QFileInfo(dbPath()).absolutePath()).removeRecursively();
    }

    void damagedFiles_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "text"
                                        << "file is not a database";
        QTest::newRow("cut short") << "truncate"
                                   << "the file is cut short";
    }
    void damagedFiles() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        if (damage == QLatin1String("text")) {
            QFile file(dbPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("my notes, not a library\n").repeated(200));
        } else {
            writeLibrary();
            QFile file(dbPath());
            QVERIFY(file.resize(file.size() / 2));
        }
        QFile original(dbPath());
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();

        auto container = makeContainer();
        LibraryProblemController controller;
        controller.setContainer(container.get());
        test::awaitTask(controller.checkLibrary());
        QVERIFY(controller.damaged());
        QCOMPARE(controller.path(), dbPath());
        QVERIFY2(controller.reason().startsWith(reason), qPrintable(controller.reason()));

        test::awaitTask(controller.setAsideAndStartEmpty());
        QVERIFY(!controller.damaged());
        QCOMPARE(controller.actionError(), QString());
        // The damaged file is kept, byte for byte, under a new name next to the new library.
        const QStringList kept = QDir(QFileInfo(dbPath()).absolutePath())
                                     .entryList({QStringLiteral("stellacast.db.damaged-*")});
        QCOMPARE(kept.size(), 1);
        QFile keptFile(QFileInfo(dbPath()).absoluteDir().filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), bytes);
        QVERIFY(m_notices.shown.value(0).text.contains(kept.first()));
        // The new library is empty, and the playlists screen opens as on a first start.
        QCOMPARE(test::awaitTask(container->service<LocalDatabaseService>().getPlaylists()).size(),
                 0);
        QCOMPARE(m_navigator.pushed.size(), 1);
        QCOMPARE(m_navigator.pushed.value(0).screen(), Screen::Playlists);
    }

    void aHealthyLibraryShowsNothing() {
        writeLibrary();
        auto container = makeContainer();
        LibraryProblemController controller;
        controller.setContainer(container.get());
        test::awaitTask(controller.checkLibrary());
        QVERIFY(!controller.damaged());
        QCOMPARE(test::awaitTask(container->service<LocalDatabaseService>().countChannels()), 5000);
    }

    void quitIsForwarded() {
        LibraryProblemController controller;
        QSignalSpy quit(&controller, &LibraryProblemController::quitRequested);
        controller.quit();
        QCOMPARE(quit.count(), 1);
    }
};

STELLACAST_TEST_MAIN(TestLibraryProblem)
#include "test_library_problem.moc"
