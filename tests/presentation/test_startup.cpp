/*
 * Tests the startup sequence. A StartupSequence runs named steps one after another and awaits each
 * coroutine step before starting the next. At the first thrown Error it stops, writes the step's
 * name and message to the given text stream, and returns 1 instead of 0. programStartup builds the
 * program's fixed sequence from a StartupContext whose secure-store and preferences accessors are
 * lambdas, and its steps fill the context's palette and home layout. The tests check that those
 * results seed an AppContainer so the first frame already shows stored choices, and that a missing
 * or silent keyring still lets startup finish.
 */
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>
#include <clocale>

#include "core/utils/window_fullscreen_controller.h"
#include "data/services/app_preferences_service.h"
#include "data/services/parental_control_service.h"
#include "data/services/session_secure_store.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/app_colors.h"
#include "presentation/providers/auto_update_controller.h"
#include "presentation/providers/home_layout_controller.h"
#include "presentation/providers/theme_controller.h"
#include "presentation/providers/startup_sequence.h"
#include "silent_secure_store.h"
#include "test_main.h"

using namespace stellacast;

class TestStartup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString prefsPath() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }

    // Bundles an in-memory store, a preferences service on the temporary file and a fullscreen
    // controller with a StartupContext wired to them. The context's lambdas capture this, so they
    // reach the store and preferences of the Harness they were built in.
    struct Harness {
        test::InMemorySecureStore store;
        std::unique_ptr<AppPreferencesService> prefs;
        WindowFullscreenController fullscreen;
        StartupContext context;
        explicit Harness(const QString& path)
            : prefs(std::make_unique<AppPreferencesService>(path)) {
            context.secureStore = [this]() -> SecureStore& { return store; };
            context.preferences = [this]() -> AppPreferencesService& { return *prefs; };
            context.fullscreen = &fullscreen;
        }
    };

private slots:
    // m_dir is shared by the whole class, so each test starts by deleting the preferences file;
    // stored choices from one test then never reach the next.
    void init() { QFile::remove(prefsPath()); }

    void stepsRunInOrderAndWaitForEachOther() {
        QStringList ran;
        StartupSequence sequence;
        bool slowDone = false;
        // The slow step suspends on a 30 ms timer. run must keep the event loop turning until it
        // resumes, or the sync step would see slowDone still false.
        sequence.add("slow", [&]() -> QCoro::Task<void> {
            QTimer timer;
            timer.start(30);
            co_await timer;
            slowDone = true;
            ran << "slow";
        });
        sequence.addSync("after", [&] {
            QVERIFY(slowDone);
            ran << "after";
        });
        QString output;
        QTextStream errors(&output);
        // run returns 0 when every step finished, and then writes nothing to the stream.
        QCOMPARE(sequence.run(errors), 0);
        QCOMPARE(ran, QStringList({"slow", "after"}));
        QVERIFY(output.isEmpty());
    }

    void failingStepEndsStartupWithItsError() {
        QStringList ran;
        StartupSequence sequence;
        sequence.addSync("first", [&] { ran << "first"; });
        // The co_return makes this lambda a coroutine, so the throw happens inside the task that
        // run awaits rather than at the call that creates it.
        sequence.add("broken", [&]() -> QCoro::Task<void> {
            ran << "broken";
            throw Error("the keyring is locked");
            co_return;
        });
        sequence.addSync("never", [&] { ran << "never"; });
        QString output;
        QTextStream errors(&output);
        // A failed step gives exit code 1 and the later steps never run, so "never" is absent from
        // ran.
        QCOMPARE(sequence.run(errors), 1);
        QCOMPARE(ran, QStringList({"first", "broken"}));
        QVERIFY2(output.contains("broken") && output.contains("the keyring is locked"),
                 qPrintable(output));
    }

    void programStepsAreInTheirFixedOrder() {
        Harness h(prefsPath());
        // names() lists the steps without running them. The parental PIN step, which reads the
        // secure store, comes before the palette and home layout steps; the secure-store failure
        // test below relies on that order to find both unset.
        QCOMPARE(programStartup(h.context).names(),
                 QStringList({"media engine", "graphics", "back handling", "database engine",
                              "window control", "fullscreen controller", "parental PIN", "palette",
                              "home layout"}));
    }

    void firstRunSeedsPinAndStartsInDefaults() {
        Harness h(prefsPath());
        // Sets the numeric locale from the environment, which may differ from "C"; the check below
        // shows that a startup step puts it back to "C".
        std::setlocale(LC_NUMERIC, "");
        QString output;
        QTextStream errors(&output);
        QCOMPARE(programStartup(h.context).run(errors), 0);
        QVERIFY2(output.isEmpty(), qPrintable(output));
        QCOMPARE(QString::fromLatin1(std::setlocale(LC_NUMERIC, nullptr)), QStringLiteral("C"));
        QCOMPARE(QQuickWindow::graphicsApi(), QSGRendererInterface::OpenGL);
        // On a first run the store holds no PIN hash, so startup writes the hash of the default
        // PIN.
        QCOMPARE(h.store.values.value("parental_pin_hash"),
                 ParentalControlService::hashPin("7391"));
        QCOMPARE(h.context.palette, AppPalette::red());
        QCOMPARE(h.context.homeLayout, HomeLayout::classic);
        QVERIFY(!h.fullscreen.isFullscreen());
    }

    void storedChoicesReachTheAppRootFromTheFirstFrame() {
        Harness h(prefsPath());
        // Stored before startup runs, so the palette and layout steps read these values rather
        // than the defaults.
        h.prefs->setThemeChoiceId("green");
        h.prefs->setHomeLayout(HomeLayout::rail);
        h.store.values.insert("parental_pin_hash", ParentalControlService::hashPin("0000"));
        QString output;
        QTextStream errors(&output);
        QCOMPARE(programStartup(h.context).run(errors), 0);
        QCOMPARE(h.context.palette, AppPalette::green());
        QCOMPARE(h.context.homeLayout, HomeLayout::rail);
        // A stored PIN is kept.
        QCOMPARE(h.store.values.value("parental_pin_hash"),
                 ParentalControlService::hashPin("0000"));

        // The outer container makes its own store and its own preferences service on the same
        // file. The inner app container overrides only the palette and layout found at startup.
        AppContainer root({[] { return std::make_unique<test::InMemorySecureStore>(); },
                           [this] { return std::make_unique<AppPreferencesService>(prefsPath()); },
                           &h.fullscreen});
        AppContainer app(root, {h.context.palette, h.context.homeLayout});
        // The spy is attached after construction, and no change is seen. The controller was
        // therefore built green rather than starting red and switching, so the first frame never
        // shows red.
        QSignalSpy paletteChanges(app.themeController(), &ThemeController::paletteChanged);
        QCOMPARE(app.themeController()->paletteId(), "green");
        QCOMPARE(app.themeController()->logoSource(), QUrl("qrc:/assets/images/logo_green.png"));
        QCOMPARE(app.colors()->accent(), AppPalette::green().accent);
        QCOMPARE(app.homeLayoutController()->layout(), HomeLayout::rail);
        QCOMPARE(paletteChanges.count(), 0);
        // Entries that are not overridden are shared with the outer scope.
        QCOMPARE(&app.service<AppPreferencesService>(), &root.service<AppPreferencesService>());
        QCOMPARE(app.autoUpdateController(), root.autoUpdateController());
        QCOMPARE(app.fullscreen(), &h.fullscreen);
        // The outer scope's own controller starts from the default and restores the choice.
        QCOMPARE(root.themeController()->paletteId(), "green");
        QVERIFY(root.themeController() != app.themeController());
    }

    // The program's own store: a desktop with no keyring, or one whose keyring never answers,
    // still starts (after at most the secure-store wait) with the default PIN for the run.
    void missingOrSilentKeyringStillStarts_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no keyring") << false;
        QTest::newRow("keyring that never answers") << true;
    }
    void missingOrSilentKeyringStillStarts() {
        QFETCH(bool, silent);
        std::unique_ptr<SecureStore> keyring;
        if (silent) {
            keyring = std::make_unique<test::SilentSecureStore>();
        } else {
            auto failing = std::make_unique<test::InMemorySecureStore>();
            failing->failReads = failing->failWrites = true;
            keyring = std::move(failing);
        }
        // The wrapper gets the PIN hash key as its only key. Afterwards it reports keyringMissing
        // and still verifies the default PIN, so that value is held for the run without the
        // keyring.
        SessionSecureStore store(std::move(keyring),
                                 {QString::fromLatin1(ParentalControlService::kPinHashKey)});
        Harness h(prefsPath());
        // Replaces the harness's in-memory store with the wrapper; the lambda captures store by
        // reference, so store must outlive the run.
        h.context.secureStore = [&store]() -> SecureStore& { return store; };
        QString output;
        QTextStream errors(&output);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(programStartup(h.context).run(errors), 0);
        // A silent keyring may cost up to kSecureStoreWait before startup goes on. The 2000 ms
        // margin covers the other steps and a loaded machine, while a hang would exceed it.
        QVERIFY2(clock.elapsed() < kSecureStoreWait.count() + 2000,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(output.isEmpty(), qPrintable(output));
        QCOMPARE(h.context.palette, AppPalette::red());
        QVERIFY(store.keyringMissing());
        ParentalControlService parental(store);
        // The default PIN seeded during startup still verifies through a fresh
        // ParentalControlService over the same wrapper.
        QVERIFY(QCoro::waitFor(parental.verifyPin(QStringLiteral("7391"))));
    }

    void secureStoreFailureStopsBeforeThePalette() {
        Harness h(prefsPath());
        // Unlike the wrapped keyring above, this store fails its reads with an error that reaches
        // the parental PIN step.
        h.store.failReads = true;
        QString output;
        QTextStream errors(&output);
        // The failure stops the sequence at the parental PIN step, so the palette and home layout
        // steps never set the context's optional values.
        QCOMPARE(programStartup(h.context).run(errors), 1);
        QVERIFY2(output.contains("parental PIN") && output.contains("secure store read failed"),
                 qPrintable(output));
        QVERIFY(!h.context.palette);
        QVERIFY(!h.context.homeLayout);
    }
};

STELLACAST_TEST_MAIN(TestStartup)
#include "test_startup.moc"
