/*
 * Checks that a library database file the app cannot open sends the splash to the library-problem
 * screen instead of home, that the set-aside action keeps the damaged bytes under a new name and
 * starts an empty library, and that the QML screen works by keys. Each test builds its own
 * AppContainer with an in-memory secure store, preferences in a temporary directory and recording
 * UI fakes, so every route, notice and push can be read back. init deletes the app data directory
 * first, so every case begins with no library at all. Damage is either a text file written in its
 * place or a real library cut to half its size.
 */
#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

#include "await_task.h"
#include "core/utils/app_identity.h"
#include "data/services/app_preferences_service.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/library_problem/library_problem_controller.h"
#include "presentation/screens/splash/splash_controller.h"
#include "recording_ui_services.h"
#include "test_main.h"

Q_IMPORT_QML_PLUGIN(StellacastPlugin)

using namespace stellacast;

// A library file that cannot be opened is shown as such, with a way out that keeps the file.
class TestLibraryProblem : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by every container a test makes. init clears the navigator and notices, but not the
    // dialogs or sheets.
    test::RecordingNavigator m_navigator;
    test::RecordingNotices m_notices;
    test::RecordingDialogs m_dialogs;
    test::RecordingSheets m_sheets;

    // The path the problem route must report, as damagedFiles checks.
    static QString dbPath() {
        return QDir(appDataDirectory()).filePath(QStringLiteral("stellacast.db"));
    }
    // The preferences file lives in the test's temporary directory and the secure store in memory.
    // UI services are set before the container is returned, so the first route is already
    // recorded.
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
        // The writer container is destroyed when this method returns, which closes the library.
        auto writer = makeContainer();
        LocalDatabaseService& db = writer->service<LocalDatabaseService>();
        Playlist playlist;
        playlist.id = QStringLiteral("p1");
        playlist.name = QStringLiteral("One");
        playlist.createdAt = Timestamp::now();
        test::awaitTask(db.upsertPlaylist(playlist));
        QList<ChannelItem> items;
        // 5000 channels with ids p1_0 to p1_4999; aHealthyLibraryGoesHome later counts exactly
        // 5000.
        for (int i = 0; i < 5000; ++i)
            items.append(ChannelItem{QStringLiteral("p1_%1").arg(i), QStringLiteral("p1"),
                                     QStringLiteral("Channel %1").arg(i), std::nullopt,
                                     QStringLiteral("http://127.0.0.1:9/%1.ts").arg(i)});
        test::awaitTask(db.insertChannelsChunk(items, 0));
        // A TRUNCATE checkpoint copies the write-ahead log into the main file and empties the log,
        // so the file at dbPath alone holds the whole library before it is cut or reopened.
        auto checkpoint = [](SqliteConnection& c) {
            c.select(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        };
        test::awaitTask(db.run(std::move(checkpoint)));
    }

    // A text file where the library belongs.
    void writeNotALibrary() {
        // The directory is created again, because init removed it.
        QDir().mkpath(QFileInfo(dbPath()).absolutePath());
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 24 bytes repeated 200 times, 4800 bytes of text.
        file.write(QByteArray("my notes, not a library\n").repeated(200));
    }
    // The root screen the splash gives way to.
    Route splashTarget(AppContainer* container) {
        // With a hold of 0, the splash decides without waiting. The QTRY macro sits in a lambda
        // because on failure it returns from the enclosing function, which could not happen in one
        // that returns a Route. After a timeout, value(0) gives a default Route.
        SplashController splash;
        splash.setHoldMs(0);
        splash.setContainer(container);
        splash.shown();
        [&] { QTRY_COMPARE(m_navigator.roots.size(), 1); }();
        return m_navigator.roots.value(0);
    }

private slots:
    // Removing the whole data directory means no library, log or set-aside copy survives from an
    // earlier case.
    void init() {
        m_navigator.pushed.clear();
        m_navigator.roots.clear();
        m_notices.shown.clear();
        QDir(QFileInfo(dbPath()).absolutePath()).removeRecursively();
    }

    // Each row pairs a kind of damage with the start of the reason the route must carry; reasons
    // are matched with startsWith.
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
            writeNotALibrary();
        } else {
            writeLibrary();
            QFile file(dbPath());
            // Halving the size cuts the checkpointed file through the middle of its data.
            QVERIFY(file.resize(file.size() / 2));
        }
        // Read before any container opens the file, so the later comparison shows the set-aside
        // copy is byte for byte the damaged file.
        QFile original(dbPath());
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();

        // The splash gives way to the library-problem screen, never to the home shell.
        auto container = makeContainer();
        const Route problem = splashTarget(container.get());
        QCOMPARE(problem.screen(), Screen::LibraryProblem);
        QCOMPARE(problem.arguments().value("path").toString(), dbPath());
        const QString shownReason = problem.arguments().value("reason").toString();
        QVERIFY2(shownReason.startsWith(reason), qPrintable(shownReason));

        // The controller is driven directly, without QML; after the await, it must report no error
        // and not be busy.
        LibraryProblemController controller;
        controller.setContainer(container.get());
        test::awaitTask(controller.setAsideAndStartEmpty());
        QCOMPARE(controller.actionError(), QString());
        QVERIFY(!controller.busy());
        // The damaged file is kept, byte for byte, under a new name next to the new library.
        const QStringList kept = QDir(QFileInfo(dbPath()).absolutePath())
                                     .entryList({QStringLiteral("stellacast.db.damaged-*")});
        QCOMPARE(kept.size(), 1);
        QFile keptFile(QFileInfo(dbPath()).absoluteDir().filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), bytes);
        QVERIFY(m_notices.shown.value(0).text.contains(kept.first()));
        // The new library is empty, and the home shell takes over (which opens the playlists
        // screen, as on a first start).
        QCOMPARE(test::awaitTask(container->service<LocalDatabaseService>().getPlaylists()).size(),
                 0);
        // The first root is the problem screen from the splash; the second is Home, set by the
        // action.
        QCOMPARE(m_navigator.roots.size(), 2);
        QCOMPARE(m_navigator.roots.value(1).screen(), Screen::Home);
        QVERIFY(m_navigator.pushed.isEmpty());
        // Once done, the choice cannot be made a second time.
        test::awaitTask(controller.setAsideAndStartEmpty());
        QCOMPARE(m_navigator.roots.size(), 2);
    }

    // A healthy library goes straight Home. problemRoute gives an empty result, and all 5000
    // channels read back from the checkpointed file.
    void aHealthyLibraryGoesHome() {
        writeLibrary();
        auto container = makeContainer();
        QCOMPARE(splashTarget(container.get()).screen(), Screen::Home);
        QVERIFY(!test::awaitTask(LibraryProblemController::problemRoute(container.get())));
        QCOMPARE(test::awaitTask(container->service<LocalDatabaseService>().countChannels()), 5000);
    }

    // The screen as the navigator opens it: the route's view with the route's arguments, driven
    // by keys. Return keeps the file aside; Right then Return quits.
    void theScreenByKeys() {
        // Builds the screen as the navigator would: the route's arguments become the initial
        // properties of the route's view. Focus is forced on the root so that key clicks reach it.
        writeNotALibrary();
        auto container = makeContainer();
        const auto problem =
            test::awaitTask(LibraryProblemController::problemRoute(container.get()));
        QVERIFY(problem);
        AppContainer::setQmlInstance(container.get());
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 720);
        view.setInitialProperties(problem->arguments());
        view.setSource(problem->view());
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.rootObject()->forceActiveFocus();

        // Collects the text of every visible item that has a text property, to check the title,
        // path, reason and both buttons.
        QStringList texts;
        for (QQuickItem* item : view.rootObject()->findChildren<QQuickItem*>())
            if (item->isVisible() && item->property("text").isValid())
                texts << item->property("text").toString();
        QVERIFY2(texts.contains("Your library could not be opened"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains(dbPath()));
        QVERIFY(texts.contains(problem->arguments().value("reason").toString()));
        QVERIFY(texts.contains("Keep it aside and start empty"));
        QVERIFY(texts.contains("Quit"));
        view.grabWindow().save(QStringLiteral(STELLACAST_SCREENSHOT_DIR "/library_problem.png"));

        // Right then Return reaches Quit, which must emit the engine's quit signal once and set no
        // root.
        QSignalSpy quit(view.engine(), &QQmlEngine::quit);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE(quit.count(), 1);
        QVERIFY(m_navigator.roots.isEmpty());

        // Left goes back to the set-aside button; its Return sets Home as the single root.
        QTest::keyClick(&view, Qt::Key_Left);
        QTest::keyClick(&view, Qt::Key_Return);
        QTRY_COMPARE(m_navigator.roots.size(), 1);
        QCOMPARE(m_navigator.roots.value(0).screen(), Screen::Home);
        // The static instance is cleared before the container is destroyed at the end of this
        // test, so no later test sees it.
        AppContainer::setQmlInstance(nullptr);
    }

    // quit() alone emits quitRequested exactly once, with no container set.
    void quitIsForwarded() {
        LibraryProblemController controller;
        QSignalSpy quit(&controller, &LibraryProblemController::quitRequested);
        controller.quit();
        QCOMPARE(quit.count(), 1);
    }
};

STELLACAST_TEST_MAIN(TestLibraryProblem)
#include "test_library_problem.moc"
