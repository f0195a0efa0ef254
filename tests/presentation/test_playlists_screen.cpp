// The playlists screen's controllers in plain C++ against a real store, with recording UI
// services: the add/edit sheet's checks and Xtream offer, the card actions, the refresh notices
// and the PIN dialogs the screen opens.
#include <QSignalSpy>
#include <QTemporaryDir>

#include "await_task.h"
#include "data/services/app_preferences_service.h"
#include "data/services/cloud/playlist_api_service.h"
#include "data/services/local_database_service.h"
#include "in_memory_secure_store.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/screens/playlists/add_playlist_sheet_controller.h"
#include "presentation/screens/playlists/playlist_card_model.h"
#include "presentation/screens/playlists/playlists_screen_controller.h"
#include "presentation/services/app_sheets.h"
#include "presentation/widgets/pin_dialog_controller.h"
#include "recording_ui_services.h"
#include "test_main.h"

using namespace stellacast;
using test::awaitTask;

namespace {

Playlist m3uPlaylist(const QString& id, const QString& name, bool hasPin = false) {
    Playlist p;
    p.id = id;
    p.name = name;
    p.m3uUrl = QStringLiteral("http://127.0.0.1:9/%1.m3u").arg(id);
    p.createdAt = Timestamp::now();
    p.hasPin = hasPin;
    return p;
}

// Wraps a fixed bool in a coroutine so a PIN submit callback can report accept or reject through a
// task without doing any real work.
QCoro::Task<bool> answer(bool accepted) {
    co_return accepted;
}

// The unreachable co_return makes this a coroutine, so the thrown PlaylistPinException is carried
// by the returned task and is not thrown from the call itself; its message is what the dialog is
// expected to show word for word.
QCoro::Task<bool> failWithPinMessage(QString) {
    throw PlaylistPinException(QStringLiteral("No internet connection. Connect and try again."));
    co_return false;
}

// Same shape as failWithPinMessage but with an exception that is not a PlaylistPinException, so
// the dialog has to fall back to its generic failure text.
QCoro::Task<bool> failOtherwise(QString) {
    throw std::runtime_error("boom");
    co_return false;
}

}  // namespace

class TestPlaylistsScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The recording UI services are handed to the container in init and cleared there, so each
    // test reads only what it caused itself.
    test::RecordingNavigator m_navigator;
    test::RecordingNotices m_notices;
    test::RecordingDialogs m_dialogs;
    test::RecordingSheets m_sheets;
    // Rebuilt in init and destroyed in cleanup, so no notifier state or loading flags carry over
    // between tests.
    std::unique_ptr<AppContainer> m_container;

    // Waits for the notifier's first list load so that list() reflects the database rather than an
    // empty list that has not loaded yet.
    PlaylistsNotifier* notifier() {
        PlaylistsNotifier* n = m_container->playlists();
        awaitTask(n->firstListLoaded());
        return m_container->playlists();
    }

    // Writes the rows straight into the database service, bypassing the notifier, then reloads the
    // notifier so its list() shows them.
    void store(const QList<Playlist>& playlists) {
        for (const Playlist& p : playlists)
            awaitTask(m_container->service<LocalDatabaseService>().upsertPlaylist(p));
        awaitTask(notifier()->reload());
    }

private slots:
    // Runs before every test: it clears all recordings, builds a fresh container with an in-memory
    // secure store and a preferences file in the temporary directory, then deletes every playlist
    // that is still listed so each test starts from an empty list.
    void init() {
        m_navigator.pushed.clear();
        m_navigator.pops = 0;
        m_notices.shown.clear();
        m_dialogs.asked.clear();
        m_sheets.opened.clear();
        m_sheets.results.clear();
        AppContainer::Dependencies deps{
            [] { return std::make_unique<test::InMemorySecureStore>(); },
            [this] { return std::make_unique<AppPreferencesService>(m_dir.filePath("p.ini")); },
            nullptr};
        // With the cloud off there is no device identity, which deviceBoxCopiesAndOpensTheWebsite
        // depends on.
        deps.cloudDisabled = true;
        m_container = std::make_unique<AppContainer>(std::move(deps));
        // The UI services must be set before the notifier is touched below, so anything it opens
        // goes to the recorders.
        m_container->setUiServices(&m_navigator, &m_notices, &m_dialogs, &m_sheets);
        const QList<Playlist> left = notifier()->list();
        for (const Playlist& p : left) awaitTask(m_container->playlists()->deletePlaylist(p.id));
    }
    void cleanup() { m_container.reset(); }

    // --- the add/edit sheet ---

    void xtreamOfferFollowsTheTypedAddress() {
        AddPlaylistSheetController sheet;
        sheet.setContainer(m_container.get());
        // Counts rebuilds of the Xtream offer; the first setUrl below is expected to be the only
        // one that emits.
        QSignalSpy rebuilt(&sheet, &AddPlaylistSheetController::detectedChanged);
        // An address with both username and password is offered as an Xtream account; the host
        // keeps scheme and port but drops the path.
        sheet.setUrl("http://tv.example:8080/get.php?username=ann&password=pw&type=m3u");
        QVERIFY(sheet.linkDetected());
        QCOMPARE(sheet.detectedHost(), QStringLiteral("http://tv.example:8080"));
        QCOMPARE(sheet.detectedUser(), QStringLiteral("ann"));
        // A change that keeps the same account does not rebuild the offer.
        sheet.setUrl("http://tv.example:8080/get.php?username=ann&password=pw&type=m3u_plus");
        // Only the type parameter changed, so the count stays at 1.
        QCOMPARE(rebuilt.count(), 1);
        // Without a password the address no longer qualifies, so the offer goes away.
        sheet.setUrl("http://tv.example:8080/get.php?username=ann&type=m3u_plus");
        QVERIFY(!sheet.linkDetected());
        // A different host without a port yields a host without a port.
        sheet.setUrl("http://tv.example/get.php?username=ann&password=pw");
        QCOMPARE(sheet.detectedHost(), QStringLiteral("http://tv.example"));

        // Taking the offer switches the sheet to Xtream and fills server, username and password,
        // while the URL field keeps the address exactly as typed.
        sheet.useDetectedAccount();
        QVERIFY(sheet.isXtream());
        QCOMPARE(sheet.property("server").toString(), QStringLiteral("http://tv.example"));
        QCOMPARE(sheet.property("username").toString(), QStringLiteral("ann"));
        QCOMPARE(sheet.password(), QStringLiteral("pw"));
        QCOMPARE(sheet.url(), QStringLiteral("http://tv.example/get.php?username=ann&password=pw"));
    }

    // Each row sets the sheet type plus the fields that type checks; whitespace-only values count
    // as missing, and both no-scheme and ftp addresses fail the same http/https check.
    void sheetChecksBeforeSaving_data() {
        QTest::addColumn<bool>("xtream");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty url") << false << "   "
                                   << ""
                                   << ""
                                   << "Please enter the M3U URL";
        QTest::newRow("no scheme") << false << "tv.example/list.m3u"
                                   << ""
                                   << ""
                                   << "URL must start with http:// or https://";
        QTest::newRow("ftp") << false << "ftp://tv.example/list.m3u"
                             << ""
                             << ""
                             << "URL must start with http:// or https://";
        QTest::newRow("no server") << true << ""
                                   << "  "
                                   << "ann"
                                   << "Server URL and username are required";
        QTest::newRow("no username") << true << ""
                                     << "http://tv.example"
                                     << " "
                                     << "Server URL and username are required";
    }
    void sheetChecksBeforeSaving() {
        QFETCH(bool, xtream);
        QFETCH(QString, url);
        QFETCH(QString, server);
        QFETCH(QString, username);
        QFETCH(QString, error);
        AddPlaylistSheetController sheet;
        sheet.setContainer(m_container.get());
        sheet.setXtream(xtream);
        sheet.setUrl(url);
        sheet.setProperty("server", server);
        sheet.setProperty("username", username);
        // saveNow must return false, set the expected message and store nothing.
        QVERIFY(!awaitTask(sheet.saveNow()));
        QCOMPARE(sheet.error(), error);
        QVERIFY(notifier()->list().isEmpty());
        // Changing the type clears the error.
        sheet.setXtream(!xtream);
        QVERIFY(sheet.error().isEmpty());
    }

    void savedNamesAndAddressesAreWhatWasTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("storedName");  // empty: a random name
        // A name far longer than usual, to show that it is stored in full and not cut.
        const QString longName(10000, QChar(u'ب'));
        // A blank name leads to a generated name, marked by the empty storedName.
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("10000 characters") << longName << longName;
        // Outer spaces are trimmed, while inner spaces, right-to-left text and emoji are kept.
        QTest::newRow("right to left and emoji") << "  قناة 📺 Sport  "
                                                 << "قناة 📺 Sport";
    }
    void savedNamesAndAddressesAreWhatWasTyped() {
        QFETCH(QString, name);
        QFETCH(QString, storedName);
        AddPlaylistSheetController sheet;
        sheet.setContainer(m_container.get());
        sheet.setProperty("name", name);
        // The URL is trimmed at both ends, but its non-ASCII query character is stored as typed
        // and not percent-encoded.
        sheet.setUrl("  http://127.0.0.1:9/list.m3u?x=ü ");
        QVERIFY(awaitTask(sheet.saveNow()));
        QVERIFY(sheet.error().isEmpty());
        const QList<Playlist> list = notifier()->list();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().m3uUrl, QStringLiteral("http://127.0.0.1:9/list.m3u?x=ü"));
        // A generated name has the form "Playlist NNNN": mid(9) skips the nine characters of
        // "Playlist ", so "Playlist 4821" gives 4821, which must lie in 1000 to 9999.
        if (storedName.isEmpty()) {
            QVERIFY(list.first().name.startsWith("Playlist "));
            const int number = list.first().name.mid(9).toInt();
            QVERIFY(number >= 1000 && number <= 9999);
        } else {
            QCOMPARE(list.first().name, storedName);
        }
    }

    void editTurnsAnM3uPlaylistIntoXtream() {
        store({m3uPlaylist("p1", "Old")});
        AddPlaylistSheetController sheet;
        sheet.setContainer(m_container.get());
        // Setting an id loads that playlist into the sheet and puts it in edit mode, filled from
        // the stored row.
        sheet.setPlaylistId("p1");
        QVERIFY(sheet.isEditing());
        QCOMPARE(sheet.property("name").toString(), QStringLiteral("Old"));
        QVERIFY(!sheet.isXtream());
        sheet.setXtream(true);
        sheet.setProperty("server", " http://tv.example:8080 ");
        sheet.setProperty("username", " ann ");
        sheet.setPassword(" pw ");
        // Saving an edit keeps the same id, changes the type to Xtream and trims all three fields,
        // including the password.
        QVERIFY(awaitTask(sheet.saveNow()));
        const Playlist saved = notifier()->list().first();
        QCOMPARE(saved.id, QStringLiteral("p1"));
        QCOMPARE(saved.type, PlaylistType::xtream);
        QCOMPARE(saved.xtreamHost, QStringLiteral("http://tv.example:8080"));
        QCOMPARE(saved.xtreamUsername, QStringLiteral("ann"));
        QCOMPARE(saved.xtreamPassword, QStringLiteral("pw"));
    }

    // --- the cards ---

    void cardSubtitlesAndAddCard() {
        // An Xtream playlist without an M3U URL, an M3U playlist without a URL, and a
        // PIN-protected one, so that each subtitle case is covered.
        Playlist x = m3uPlaylist("x", "X");
        x.type = PlaylistType::xtream;
        x.m3uUrl.reset();
        Playlist bare = m3uPlaylist("b", "B");
        bare.m3uUrl.reset();
        const Playlist locked = m3uPlaylist("p", "P", true);
        PlaylistCardModel model;
        // The second argument is the set of ids that are loading; here only "x" is.
        model.update({locked, x, bare}, {"x"});
        // Three playlist cards plus the add card at the end.
        QCOMPARE(model.rowCount(), 4);
        const auto at = [&](int row, int role) { return model.data(model.index(row), role); };
        // The protected card shows its lock subtitle rather than a type.
        QCOMPARE(at(0, PlaylistCardModel::SubtitleRole).toString(), QStringLiteral("🔒 Protected"));
        QCOMPARE(at(1, PlaylistCardModel::SubtitleRole).toString(), QStringLiteral("Xtream Codes"));
        QCOMPARE(at(2, PlaylistCardModel::SubtitleRole).toString(), QStringLiteral("M3U"));
        QVERIFY(at(1, PlaylistCardModel::LoadingRole).toBool());
        QVERIFY(at(3, PlaylistCardModel::IsAddCardRole).toBool());
        // Same cards, another loading set: rows change in place.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The same playlists with an empty loading set must update rows in place: no reset and a
        // single dataChanged.
        model.update({locked, x, bare}, {});
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
    }

    void tapsAreIgnoredWhileAPlaylistLoads() {
        store({m3uPlaylist("p1", "One"), m3uPlaylist("p2", "Two")});
        PlaylistsScreenController screen;
        screen.setContainer(m_container.get());
        // While any playlist is loading, taps on any card, including a different one, are ignored.
        m_container->setPlaylistLoading("p1", true);
        QVERIFY(screen.anyLoading());
        awaitTask(screen.selectNow("p2"));
        awaitTask(screen.optionsNow("p2"));
        // Neither select nor options had any effect: nothing was selected and no sheet was opened.
        QVERIFY(screen.selectedId().isEmpty());
        QVERIFY(m_sheets.opened.isEmpty());
        m_container->setPlaylistLoading("p1", false);
    }

    void cancelledPinPromptOpensNoOptions() {
        store({m3uPlaylist("p1", "Kids", true)});
        PlaylistsScreenController screen;
        screen.setContainer(m_container.get());
        // No sheet result is queued, so the PIN prompt is dismissed and the options sheet must
        // never open.
        awaitTask(screen.optionsNow("p1"));  // the prompt is dismissed
        QCOMPARE(m_sheets.opened.size(), 1);
        // The one sheet that was opened is the PIN dialog.
        QCOMPARE(m_sheets.opened.first().screen(), Screen::PinDialog);
    }

    void optionsLeadToTheirDialogs() {
        store({m3uPlaylist("p1", "News")});
        PlaylistsScreenController screen;
        screen.setContainer(m_container.get());
        // "Delete Playlist", confirmed.
        m_sheets.results.enqueue(QStringLiteral("delete"));
        m_dialogs.answers.enqueue(true);
        awaitTask(screen.optionsNow("p1"));
        QCOMPARE(m_sheets.opened.first().screen(), Screen::PlaylistOptionsSheet);
        // An unprotected playlist opens its options sheet with hasPin false.
        QCOMPARE(m_sheets.opened.first().arguments().value("hasPin"), QVariant(false));
        // The confirmation quotes the playlist name and uses "Delete" as its button label.
        QCOMPARE(m_dialogs.asked.first().message, QStringLiteral("Delete \"News\"?"));
        QCOMPARE(m_dialogs.asked.first().confirmLabel, QStringLiteral("Delete"));
        // Confirming removed the playlist from the list.
        QVERIFY(notifier()->list().isEmpty());
    }

    // The PIN prompt of a protected playlist against the real manager: a playlist the cloud
    // service does not know yet cannot be unlocked, and says why under the field.
    void pinPromptShowsTheManagersMessage() {
        store({m3uPlaylist("p1", "Kids", true)});
        // Real sheets instead of the recorder, so the PIN dialog's controller can be read from the
        // sheet properties and driven directly.
        AppSheets sheets;
        m_container->setUiServices(&m_navigator, &m_notices, &m_dialogs, &sheets);
        PlaylistsScreenController screen;
        screen.setContainer(m_container.get());
        // The options task is not awaited yet: it stays suspended on the open prompt while the
        // test works with it.
        auto options = screen.optionsNow("p1");
        auto* prompt = sheets.properties().value("controller").value<PinDialogController*>();
        QVERIFY(prompt);
        QCOMPARE(prompt->title(), QStringLiteral("🔒 Enter PIN"));
        QCOMPARE(prompt->message(), QStringLiteral("\"Kids\" is PIN-protected."));
        QCOMPARE(prompt->firstHint(), QStringLiteral("PIN"));
        QCOMPARE(prompt->submitLabel(), QStringLiteral("Unlock"));
        prompt->setPin("1234");
        // Submitting goes through the real PIN manager; with the cloud off it fails with the
        // message checked below, and the prompt stays open.
        awaitTask(prompt->submitNow());
        QCOMPARE(prompt->error(),
                 QStringLiteral("This playlist hasn't finished syncing to the server yet — "
                                "connect to the internet and try again."));
        prompt->cancel();
        // Cancelling the prompt lets the options task finish, and after a cancelled prompt no
        // options sheet opens.
        awaitTask(std::move(options));
        QCOMPARE(sheets.openCount(), 0);  // no options after a cancelled prompt
        // The container is pointed back at the member recorders, so it does not keep a pointer to
        // the local sheets once this test returns.
        m_container->setUiServices(&m_navigator, &m_notices, &m_dialogs, &m_sheets);
    }

    void refreshResultsBecomeNotices() {
        store({m3uPlaylist("p1", "One")});
        PlaylistsScreenController screen;
        screen.setContainer(m_container.get());
        // Results before the first frame are not the screen's.
        emit notifier()->refreshResults(PlaylistRefreshResult::progress(10));
        QVERIFY(m_notices.shown.isEmpty());
        screen.firstFrameShown(false);
        emit notifier()->refreshResults(PlaylistRefreshResult::progress(500));
        emit notifier()->refreshResults(PlaylistRefreshResult::error("host down"));
        emit notifier()->refreshResults(PlaylistRefreshResult::success(1234));
        QCOMPARE(m_notices.shown.size(), 3);
        // Progress shows the channel count with a spinner for up to 60 seconds, an error shows an
        // OK button, and success lasts 2 seconds.
        QCOMPARE(m_notices.shown[0].text, QStringLiteral("Loading… 500 channels"));
        QCOMPARE(m_notices.shown[0].duration, std::chrono::milliseconds(60000));
        QCOMPARE(m_notices.shown[0].decoration, Notices::Decoration::spinner);
        QCOMPARE(m_notices.shown[1].text, QStringLiteral("Error: host down"));
        QCOMPARE(m_notices.shown[1].decoration, Notices::Decoration::okButton);
        QCOMPARE(m_notices.shown[2].text, QStringLiteral("✓  1234 channels loaded"));
        QCOMPARE(m_notices.shown[2].duration, std::chrono::milliseconds(2000));
        // Nothing to go back to: the screen stays.
        QTest::qWait(900);
        QCOMPARE(m_navigator.pops, 0);

        // Over another screen it closes itself 600 ms after the success notice.
        awaitTask(m_navigator.push(Route::home()));
        emit notifier()->refreshResults(PlaylistRefreshResult::success(1));
        // The pop is delayed: it has not happened right after the emit, and QTRY_COMPARE waits
        // until it does.
        QCOMPARE(m_navigator.pops, 0);
        QTRY_COMPARE(m_navigator.pops, 1);
        // Once it has gone, results are no longer its business.
        emit notifier()->refreshResults(PlaylistRefreshResult::success(2));
        // Three earlier notices plus the success that closed the screen; the result emitted after
        // it had closed adds nothing.
        QCOMPARE(m_notices.shown.size(), 4);
    }

    void deviceBoxCopiesAndOpensTheWebsite() {
        PlaylistsScreenController screen;
        QStringList copied;
        QList<QUrl> opened;
        // The clipboard and browser hooks are replaced before setContainer so the test captures
        // what the screen would copy and open.
        screen.copyText = [&](const QString& text) { copied << text; };
        screen.openUrl = [&](const QUrl& url) { opened << url; };
        screen.setContainer(m_container.get());
        screen.openWebsite();
        QCOMPARE(opened.size(), 1);
        // The website address ends in /user.php, and there is no doubled slash where the base and
        // the path are joined.
        QVERIFY(opened.first().toString().endsWith("/user.php"));
        QVERIFY(!opened.first().toString().contains("//user.php"));
        // With the cloud turned off there is no identity: nothing to copy.
        screen.copyDeviceId();
        QVERIFY(copied.isEmpty());
        QCOMPARE(screen.deviceKeyText(), QStringLiteral("------"));
    }

    // --- the PIN dialogs ---

    void pinDialogChecks_data() {
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("error");
        // The enum is stored as int in the data columns and cast back in the test.
        const int four = int(PinDialogController::Check::exactlyFour);
        const int range = int(PinDialogController::Check::fourToEight);
        // Parental PINs must be exactly four digits; playlist PINs must be four to eight, and both
        // kinds check the confirmation when it is shown.
        QTest::newRow("parental 3 digits") << four << false << "123"
                                           << ""
                                           << "Enter a 4-digit PIN";
        QTest::newRow("parental mismatch") << four << true << "1234"
                                           << "1235"
                                           << "PINs do not match";
        QTest::newRow("playlist 3 digits") << range << true << "123"
                                           << "123"
                                           << "PIN must be 4 to 8 digits";
        QTest::newRow("playlist mismatch") << range << true << "12345"
                                           << "54321"
                                           << "PINs do not match";
    }
    void pinDialogChecks() {
        QFETCH(int, check);
        QFETCH(bool, confirm);
        QFETCH(QString, pin);
        QFETCH(QString, again);
        QFETCH(QString, error);
        bool called = false;
        PinDialogController::Form form;
        form.check = PinDialogController::Check(check);
        form.confirmField = confirm;
        // The field length follows the check: four digits for exactlyFour and eight otherwise.
        form.maxLength = check == int(PinDialogController::Check::exactlyFour) ? 4 : 8;
        // Records any call: a form that fails its checks must never reach submit.
        form.submit = [&called](QString) {
            called = true;
            return answer(true);
        };
        PinDialogController dialog(std::move(form), &m_sheets);
        dialog.setPin(pin);
        dialog.setConfirmPin(again);
        awaitTask(dialog.submitNow());
        QCOMPARE(dialog.error(), error);
        QVERIFY(!called);
        // A form rejected before submit never becomes busy.
        QVERIFY(!dialog.isBusy());
    }

    void pinFieldsTakeDigitsOnlyUpToTheirLength() {
        PinDialogController::Form form;
        form.maxLength = 8;
        PinDialogController dialog(std::move(form), &m_sheets);
        // Letters, the space and the non-Latin digit are removed, which leaves
        // 1,2,3,4,5,6,7,8,9,9,9; that is then cut to maxLength 8, giving "12345678".
        dialog.setPin(QStringLiteral("1a2 3٤45678999"));
        QCOMPARE(dialog.pin(), QStringLiteral("12345678"));
    }

    void pinDialogFailures_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("clearOnReject");
        QTest::addColumn<QString>("error");
        // Kind 0 rejects the PIN, 1 throws a PlaylistPinException whose message is shown as it is,
        // and 2 throws anything else, which shows otherFailureText; only a rejection clears the
        // field.
        QTest::newRow("rejected") << 0 << true << "Incorrect PIN";
        QTest::newRow("pin failure")
            << 1 << false << "No internet connection. Connect and try again.";
        QTest::newRow("other failure") << 2 << false << "Something went wrong.";
    }
    void pinDialogFailures() {
        QFETCH(int, kind);
        QFETCH(bool, clearOnReject);
        QFETCH(QString, error);
        AppSheets sheets;
        PinDialogController::Form form;
        form.maxLength = 8;
        form.clearOnReject = clearOnReject;
        form.otherFailureText = QStringLiteral("Something went wrong.");
        if (kind == 0)
            form.submit = [](QString) { return answer(false); };
        else if (kind == 1)
            form.submit = failWithPinMessage;
        else
            form.submit = failOtherwise;
        // ask opens the dialog on the sheets and finishes only when the dialog closes, so it is
        // kept as a pending task.
        auto asking = PinDialogController::ask(&sheets, std::move(form));
        QCOMPARE(sheets.openCount(), 1);
        auto* dialog = sheets.properties().value("controller").value<PinDialogController*>();
        QVERIFY(dialog);
        dialog->setPin("4321");
        awaitTask(dialog->submitNow());
        QCOMPARE(dialog->error(), error);
        // The PIN is cleared only when a rejection is set to clear it; after a failure it is kept
        // for another try.
        QCOMPARE(dialog->pin(), clearOnReject ? QString() : QStringLiteral("4321"));
        QVERIFY(!dialog->isBusy());
        QCOMPARE(sheets.openCount(), 1);  // still open, usable again
        dialog->cancel();
        // Cancelling after the failures makes ask finish with false.
        QVERIFY(!awaitTask(std::move(asking)));
    }
};

STELLACAST_TEST_MAIN(TestPlaylistsScreen)
#include "test_playlists_screen.moc"
