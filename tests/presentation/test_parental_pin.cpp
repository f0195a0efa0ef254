// The parental PIN as the user meets it: the gate's PIN dialog (check and first setup), the
// unlocked-category rule, and the parental control sheet's set, change and remove flows. The
// dialogs open as real sheets (AppSheets) and are answered through their controllers.
#include <QTemporaryDir>

#include "await_task.h"
#include "data/services/app_preferences_service.h"
#include "data/services/parental_control_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/screens/parental/parental_control_sheet_controller.h"
#include "presentation/screens/parental/parental_pin.h"
#include "presentation/services/app_sheets.h"
#include "presentation/widgets/pin_dialog_controller.h"
#include "recording_ui_services.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;

// Each test gets a fresh AppSheets and AppContainer from init, wired to recording UI services. PIN
// dialogs therefore open as real sheets, and posted notices can be read back from m_notices.shown.
class TestParentalPin : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // These recorders live as long as the test object, because init hands their addresses to each
    // new container through setUiServices.
    test::RecordingNavigator m_navigator;
    test::RecordingNotices m_notices;
    test::RecordingDialogs m_dialogs;
    std::unique_ptr<AppSheets> m_sheets;
    std::unique_ptr<AppContainer> m_container;

    // The service is looked up on the current container at every call, so it always belongs to the
    // container made by the latest init.
    ParentalControlService& service() { return m_container->service<ParentalControlService>(); }

    // The PIN dialog on top, once it has opened.
    PinDialogController* dialog() {
        // The sheet opens asynchronously after the gate asks, so the top sheet's controller
        // property is polled for up to 5 s. If none appears this returns nullptr, which callers
        // check with QVERIFY.
        PinDialogController* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                found = m_sheets->properties().value("controller").value<PinDialogController*>();
                return found != nullptr;
            },
            5000);
        return found;
    }

    // Types into the dialog on top and submits.
    void enter(const QString& pin, const QString& again = {}) {
        PinDialogController* d = dialog();
        QVERIFY(d);
        d->setPin(pin);
        // The confirm field is always written, empty by default. This leaves a check dialog with
        // no confirmation and lets a setup dialog be fed a mismatch. Awaiting submitNow ensures
        // the dialog's error or close has happened before the test reads it.
        d->setConfirmPin(again);
        awaitTask(d->submitNow());
    }

private slots:
    // m_notices persists across tests, so it is cleared here. Each container makes a new in-memory
    // secure store, so every test starts without a PIN; preferences go to p.ini in the shared
    // temporary dir.
    void init() {
        m_notices.shown.clear();
        m_sheets = std::make_unique<AppSheets>();
        m_container = std::make_unique<AppContainer>(AppContainer::Dependencies{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr});
        m_container->setUiServices(&m_navigator, &m_notices, &m_dialogs, m_sheets.get());
    }
    // The container goes first because it holds a raw pointer to the sheets.
    void cleanup() {
        m_container.reset();
        m_sheets.reset();
    }

    // Calling leavingCategory before asking clears any earlier unlock. A wrong PIN keeps the
    // dialog open, shows an error and clears the typed PIN. The right PIN resolves the pending
    // task to true and closes the sheet, leaving openCount at zero.
    void adultCategoryAsksOnceWhileTheUserStaysInIt() {
        awaitTask(service().setPin("2580"));
        leavingCategory(*m_container, "XXX");
        auto first = requireParentalPin(*m_container, QStringLiteral("XXX"));
        PinDialogController* d = dialog();
        QVERIFY(d);
        QCOMPARE(d->title(), QStringLiteral("Restricted content"));
        QCOMPARE(d->message(), QStringLiteral("Enter your PIN to continue"));
        QVERIFY(!d->hasConfirmField());
        QCOMPARE(d->submitLabel(), QStringLiteral("OK"));
        enter("1111");
        QCOMPARE(d->error(), QStringLiteral("Incorrect PIN"));
        QVERIFY(d->pin().isEmpty());
        enter("2580");
        QVERIFY(awaitTask(std::move(first)));
        QCOMPARE(m_sheets->openCount(), 0);

        // Playing entries of the same category does not ask again.
        QVERIFY(awaitTask(requireParentalPin(*m_container, QStringLiteral("XXX"))));
        QCOMPARE(m_sheets->openCount(), 0);

        // Another category, then back: asked again; cancelling keeps it closed.
        leavingCategory(*m_container, "News");
        leavingCategory(*m_container, "XXX");
        auto again = requireParentalPin(*m_container, QStringLiteral("XXX"));
        QVERIFY(dialog());
        dialog()->cancel();
        QVERIFY(!awaitTask(std::move(again)));
        auto third = requireParentalPin(*m_container, QStringLiteral("XXX"));
        QVERIFY(dialog());
        m_sheets->back();  // Escape
        QVERIFY(!awaitTask(std::move(third)));
    }

    // With no stored PIN the gate opens a setup dialog with a confirm field. A 3-digit entry and a
    // mismatched pair each keep it open with an error. A matching pair stores the PIN and also
    // counts as unlocking the category.
    void withoutAPinTheSetupDialogChoosesOne() {
        QVERIFY(!awaitTask(service().hasPin()));
        auto asking = requireParentalPin(*m_container, QStringLiteral("Adults only"));
        PinDialogController* d = dialog();
        QVERIFY(d);
        QCOMPARE(d->title(), QStringLiteral("Set up a Parental PIN"));
        QCOMPARE(d->message(),
                 QStringLiteral("Create a 4-digit PIN to protect +18 content. You can change or "
                                "remove it later in Settings."));
        QVERIFY(d->hasConfirmField());
        QCOMPARE(d->submitLabel(), QStringLiteral("Create"));
        enter("123", "123");
        QCOMPARE(d->error(), QStringLiteral("Enter a 4-digit PIN"));
        enter("1234", "4321");
        QCOMPARE(d->error(), QStringLiteral("PINs do not match"));
        enter("1234", "1234");
        QVERIFY(awaitTask(std::move(asking)));
        QVERIFY(awaitTask(service().verifyPin("1234")));
        // The chosen PIN unlocked the category.
        QVERIFY(awaitTask(requireParentalPin(*m_container, QStringLiteral("Adults only"))));
    }

    // The sheet controller reads whether a PIN exists asynchronously after setContainer, so
    // isReading is waited out before the labels are checked.
    void sheetSetsChangesAndRemovesThePin() {
        ParentalControlSheetController sheet;
        sheet.setContainer(m_container.get());
        QTRY_VERIFY(!sheet.isReading());
        QVERIFY(!sheet.hasPin());
        QCOMPARE(sheet.mainLabel(), QStringLiteral("Set PIN"));
        QCOMPARE(sheet.statusText(), QStringLiteral("No PIN set yet — +18 categories are not "
                                                    "locked. Set one to protect them."));

        // Set: the setup dialog stores the PIN.
        auto setting = sheet.changeOrSetPin();
        enter("4444", "4444");
        awaitTask(std::move(setting));
        QCOMPARE(m_notices.shown.last().text, QStringLiteral("PIN created"));
        QTRY_VERIFY(sheet.hasPin());
        QCOMPARE(sheet.mainLabel(), QStringLiteral("Change PIN"));
        QCOMPARE(sheet.statusText(),
                 QStringLiteral("A PIN currently protects any category detected as +18 / adult "
                                "content."));

        // Change: the current PIN, then the new one twice.
        auto changing = sheet.changeOrSetPin();
        // A change is two dialogs in turn: the current PIN in the check dialog, then a setup
        // dialog with a new title. QTRY waits for that second dialog to replace the first.
        enter("4444");
        QTRY_COMPARE(dialog()->title(), QStringLiteral("Set a new PIN"));
        QCOMPARE(dialog()->message(), QStringLiteral("Choose a new 4-digit PIN"));
        enter("5555", "5555");
        awaitTask(std::move(changing));
        QCOMPARE(m_notices.shown.last().text, QStringLiteral("PIN updated"));
        QVERIFY(awaitTask(service().verifyPin("5555")));

        // A change cancelled at the new PIN keeps the old one.
        auto cancelled = sheet.changeOrSetPin();
        enter("5555");
        QTRY_COMPARE(dialog()->title(), QStringLiteral("Set a new PIN"));
        dialog()->cancel();
        awaitTask(std::move(cancelled));
        QVERIFY(awaitTask(service().verifyPin("5555")));

        // Remove: the current PIN first.
        auto removing = sheet.removePinNow();
        // Removal asks for the current PIN first, then clears it and posts the unlocked notice.
        enter("5555");
        awaitTask(std::move(removing));
        QCOMPARE(m_notices.shown.last().text,
                 QStringLiteral("Parental PIN removed — +18 content is now unlocked"));
        QVERIFY(!sheet.hasPin());
        QVERIFY(!awaitTask(service().hasPin()));
    }
};

STELLACAST_TEST_MAIN(TestParentalPin)
#include "test_parental_pin.moc"
