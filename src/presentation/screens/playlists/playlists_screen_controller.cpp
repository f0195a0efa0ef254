/*
 * Drives the playlists screen for QML: it binds to an app container, follows whichever playlists
 * notifier the container holds at the moment, and feeds that notifier's list into the card model.
 * setContainer wires the container's signals and calls watchPlaylists. Refresh results are only
 * connected once firstFrameShown has set m_listening. Card taps and option choices become
 * coroutines that call the playlist manager and open sheets, dialogs and notices. After each await
 * they re-check a QPointer to themselves and shown(), so leave() or destruction makes their
 * remaining steps end without effect.
 */
#include "presentation/screens/playlists/playlists_screen_controller.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include "core/utils/error.h"
#include "data/services/cloud/device_identity.h"
#include "data/services/cloud/dio_client.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/services/dialogs.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/sheets.h"
#include "presentation/widgets/pin_dialog_controller.h"

namespace stellacast {

namespace {

using namespace std::chrono_literals;

// A progress notice lasts long enough to stay up until a later result replaces it.
constexpr auto kProgressNoticeDuration = 60s;
constexpr auto kLoadedNoticeDuration = 2s;
// Delay before the screen pops after a successful load; it is shorter than the 2s loaded notice,
// so that notice is still up as the screen closes.
constexpr auto kCloseAfterLoaded = 600ms;

const QString kSomethingWentWrong = QStringLiteral("Something went wrong.");

// The PIN calls go to the playlist manager of the moment: a cloud synchronisation may have
// replaced the one the screen started with.
QCoro::Task<bool> verifyPlaylistPin(QPointer<AppContainer> container, Playlist playlist,
                                    QString pin) {
    // A container that is already destroyed fails the call with the generic message instead of
    // dereferencing null.
    if (!container) throw Error(kSomethingWentWrong);
    auto verifying = container->playlists()->verifyPin(std::move(playlist), std::move(pin));
    co_return co_await std::move(verifying);
}

QCoro::Task<bool> savePlaylistPin(QPointer<AppContainer> container, Playlist playlist,
                                  QString newPin, std::optional<QString> currentPin) {
    if (!container) throw Error(kSomethingWentWrong);
    auto saving = container->playlists()->setPin(std::move(playlist), std::move(newPin),
                                                 std::move(currentPin));
    co_await std::move(saving);
    // setPin yields no value, so reaching this line means the PIN was saved; a failure propagates
    // out of the await instead.
    co_return true;
}

}  // namespace

// The defaults are the system browser and clipboard. Without a clipboard, copying writes nothing,
// but copy() still shows its notice.
PlaylistsScreenController::PlaylistsScreenController(QObject* parent) : QObject(parent) {
    openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    copyText = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    };
}

PlaylistsScreenController::~PlaylistsScreenController() {
    // Marks the screen as left and drops the results connection before the controller goes.
    leave();
}

void PlaylistsScreenController::setContainer(AppContainer* container) {
    if (m_container == container) return;
    // Removes the old container's connections to this object before switching, so its signals stop
    // reaching this screen.
    if (m_container) m_container->disconnect(this);
    m_container = container;
    emit containerChanged();
    if (!m_container) return;
    connect(m_container, &AppContainer::playlistsChanged, this,
            &PlaylistsScreenController::watchPlaylists);
    connect(m_container, &AppContainer::playlistLoadingChanged, this,
            &PlaylistsScreenController::refreshCards);
    DeviceIdentity& identity = m_container->service<DeviceIdentity>();
    connect(&identity, &DeviceIdentity::changed, this, &PlaylistsScreenController::deviceChanged);
    // The device box needs the identity; asking makes and registers it when it is missing.
    if (identity.deviceId().isEmpty() && !identity.isObtaining()) identity.credentials();
    // Binds to the current notifier right away, so the grid fills before the first frame; refresh
    // results stay unheard until firstFrameShown.
    watchPlaylists();
}

void PlaylistsScreenController::watchPlaylists() {
    if (!m_container) return;
    // Both old connections are dropped first, so a replaced notifier stops driving the screen and
    // repeated calls never stack duplicate connections.
    disconnect(m_stateConnection);
    disconnect(m_resultsConnection);
    m_notifier = m_container->playlists();
    m_stateConnection = connect(m_notifier, &PlaylistsNotifier::stateChanged, this,
                                &PlaylistsScreenController::refreshCards);
    // Results are heard only while listening, that is, between firstFrameShown and leave.
    if (m_listening)
        m_resultsConnection = connect(m_notifier, &PlaylistsNotifier::refreshResults, this,
                                      &PlaylistsScreenController::onRefreshResult);
    refreshCards();
}

void PlaylistsScreenController::refreshCards() {
    if (!m_notifier) return;
    const QList<Playlist> list = m_notifier->loadedList();
    // Cards of playlists in the container's loading set show as loading; without a container no
    // card does.
    m_cards.update(list, m_container ? m_container->playlistLoading() : QSet<QString>());
    emit listChanged();
}

int PlaylistsScreenController::listState() const {
    // The notifier's state is cast to the 0/1/2 scale of listState; having no notifier reads as 0,
    // which is loading.
    return m_notifier ? int(m_notifier->state()) : 0;
}

QString PlaylistsScreenController::listError() const {
    return m_notifier ? m_notifier->errorMessage() : QString();
}

bool PlaylistsScreenController::anyLoading() const {
    return m_container && !m_container->playlistLoading().isEmpty();
}

DeviceIdentity* PlaylistsScreenController::device() const {
    return m_container ? &m_container->service<DeviceIdentity>() : nullptr;
}

QString PlaylistsScreenController::deviceIdText() const {
    const DeviceIdentity* identity = device();
    // Six dashes mean there is no identity to show, and "…" means the id is still empty.
    if (!identity || !identity->isAvailable()) return QStringLiteral("------");
    return identity->deviceId().isEmpty() ? QStringLiteral("…") : identity->deviceId();
}

QString PlaylistsScreenController::deviceKeyText() const {
    const DeviceIdentity* identity = device();
    if (!identity || !identity->isAvailable()) return QStringLiteral("------");
    // "…" appears only while a key is being obtained; an empty key otherwise falls back to dashes.
    if (identity->isObtaining() && identity->deviceKey().isEmpty()) return QStringLiteral("…");
    return identity->deviceKey().isEmpty() ? QStringLiteral("------") : identity->deviceKey();
}

QString PlaylistsScreenController::versionText() const {
    const QString version = QCoreApplication::applicationVersion();
    // An empty application version gives an empty string rather than a bare "v".
    return version.isEmpty() ? QString() : QStringLiteral("v") + version;
}

std::optional<Playlist> PlaylistsScreenController::playlist(const QString& id) const {
    // This is a linear search over the card model's list, so only playlists currently on the grid
    // can be found, and a copy is returned.
    for (const Playlist& p : m_cards.playlists())
        if (p.id == id) return p;
    return std::nullopt;
}

void PlaylistsScreenController::firstFrameShown(bool openAddSheet) {
    // Ignored without a container or while already listening.
    if (!m_container || m_listening) return;
    m_listening = true;
    // Runs again so that, with m_listening now set, the results connection is made.
    watchPlaylists();
    if (openAddSheet) addPlaylist();
}

void PlaylistsScreenController::leave() {
    // m_left is never reset here, so shown() stays false for good. The state connection is kept,
    // so the cards still follow the list.
    m_left = true;
    m_listening = false;
    disconnect(m_resultsConnection);
}

void PlaylistsScreenController::onRefreshResult(const PlaylistRefreshResult& result) {
    if (!shown()) return;
    Notices* notices = m_container->notices();
    if (!notices) return;
    // Each result replaces the notice on screen.
    if (result.isProgress()) {
        // A missing count prints as 0, as in "Loading… 0 channels".
        notices->showDecorated(
            QStringLiteral("Loading… %1 channels").arg(result.count().value_or(0)),
            kProgressNoticeDuration, Notices::Decoration::spinner);
    } else if (result.isSuccess()) {
        notices->showDecorated(
            QStringLiteral("✓  %1 channels loaded").arg(result.count().value_or(0)),
            kLoadedNoticeDuration, Notices::Decoration::none);
        // The timer is tied to this object, so destruction cancels it; the QPointer and shown()
        // checks cover a leave() within the 600ms.
        QPointer<PlaylistsScreenController> self(this);
        QTimer::singleShot(kCloseAfterLoaded, this, [self] {
            if (!self || !self->shown()) return;
            Navigator* navigator = self->m_container->navigator();
            // The screen pops only when something lies beneath it (depth > 1). leave() runs first,
            // so later results and actions no longer touch the closing screen.
            if (navigator && navigator->depth() > 1) {
                self->leave();
                navigator->pop();
            }
        });
    } else {
        // Any result that is neither progress nor success is a failure; a missing message leaves
        // just "Error: ".
        showLoadError(result.message().value_or(QString()));
    }
}

void PlaylistsScreenController::showLoadError(const QString& message) {
    // Callers reach this only after shown() has confirmed the container. The empty duration pairs
    // with the OK button.
    if (Notices* notices = m_container->notices())
        notices->showDecorated(QStringLiteral("Error: ") + message, {},
                               Notices::Decoration::okButton);
}

void PlaylistsScreenController::select(const QString& id) {
    // The task is not awaited; the coroutine carries on by itself.
    selectNow(id);
}

QCoro::Task<void> PlaylistsScreenController::selectNow(QString id) {
    // Taps are ignored while any playlist loads or after leave, and an unknown id changes nothing,
    // not even the selection.
    if (!shown() || anyLoading()) co_return;
    const std::optional<Playlist> chosen = playlist(id);
    if (!chosen) co_return;
    // The selection is set before loading and stays even if the load then fails.
    m_selectedId = id;
    emit selectedChanged();
    QPointer<PlaylistsScreenController> self(this);
    // A copy is kept because watchPlaylists may swap m_notifier during the await; the load
    // completes on the notifier it started with.
    QPointer<PlaylistsNotifier> notifier = m_notifier;
    if (!notifier) co_return;
    QString failure;
    try {
        co_await notifier->selectAndLoad(*chosen);
    } catch (const Error& e) {
        failure = e.message();
    }
    // Only an Error thrown by the load is reported here, and only while the screen is still shown.
    if (!self || !shown() || failure.isEmpty()) co_return;
    showLoadError(failure);
}

void PlaylistsScreenController::addPlaylist() {
    showAddSheet(std::nullopt);
}

QCoro::Task<void> PlaylistsScreenController::showAddSheet(std::optional<Playlist> edited) {
    if (!shown()) co_return;
    Sheets* sheets = m_container->sheets();
    if (!sheets) co_return;
    // An empty id opens the sheet for a new playlist, and an id opens it to edit that one.
    const Route route = Route::addPlaylistSheet(edited ? edited->id : QString());
    co_await sheets->open(route);
}

void PlaylistsScreenController::openOptions(const QString& id) {
    optionsNow(id);
}

QCoro::Task<void> PlaylistsScreenController::optionsNow(QString id) {
    if (!shown() || anyLoading()) co_return;
    const std::optional<Playlist> chosen = playlist(id);
    if (!chosen) co_return;
    QPointer<PlaylistsScreenController> self(this);
    std::optional<QString> currentPin;
    // A protected playlist needs its PIN first; a cancelled prompt ends the options. The PIN is
    // kept for change and removal.
    if (chosen->hasPin) {
        currentPin = co_await promptPlaylistPin(*chosen);
        if (!self || !shown() || !currentPin) co_return;
    }
    Sheets* sheets = m_container->sheets();
    if (!sheets) co_return;
    // The sheet is told whether a PIN exists, so it can offer setting it or changing and removing
    // it.
    const Route route = Route::playlistOptions(chosen->hasPin);
    const QVariant answer = co_await sheets->open(route);
    // A dismissed sheet or a non-string answer gives an empty choice, which matches no branch.
    const QString choice = answer.toString();
    if (!self || !shown()) co_return;
    if (choice == QLatin1String("edit"))
        co_await showAddSheet(*chosen);
    else if (choice == QLatin1String("delete"))
        co_await confirmDelete(*chosen);
    else if (choice == QLatin1String("set_pin") || choice == QLatin1String("change_pin"))
        co_await setPinDialog(*chosen, currentPin);
    else if (choice == QLatin1String("remove_pin") && currentPin)
        co_await confirmRemovePin(*chosen, *currentPin);
}

QCoro::Task<std::optional<QString>> PlaylistsScreenController::promptPlaylistPin(
    Playlist playlist) {
    if (!shown()) co_return std::nullopt;
    PinDialogController::Form form;
    form.title = QStringLiteral("🔒 Enter PIN");
    form.message = QStringLiteral("\"%1\" is PIN-protected.").arg(playlist.name);
    form.maxLength = 8;
    form.firstHint = QStringLiteral("PIN");
    form.submitLabel = QStringLiteral("Unlock");
    form.bullet = QStringLiteral("•");
    form.otherFailureText = kSomethingWentWrong;
    // The submit captures the container pointer and a copy of the playlist, not this controller,
    // so each try asks the container's current manager.
    form.submit = [container = m_container, playlist](QString pin) {
        return verifyPlaylistPin(container, playlist, std::move(pin));
    };
    auto asking = PinDialogController::ask(m_container->sheets(), std::move(form));
    co_return co_await std::move(asking);
}

QCoro::Task<void> PlaylistsScreenController::setPinDialog(Playlist playlist,
                                                          std::optional<QString> currentPin) {
    if (!shown()) co_return;
    PinDialogController::Form form;
    form.title =
        playlist.hasPin ? QStringLiteral("🔑 Change PIN") : QStringLiteral("🔒 Protect with PIN");
    form.confirmField = true;
    form.maxLength = 8;
    form.firstHint = QStringLiteral("New PIN (4–8 digits)");
    form.secondHint = QStringLiteral("Confirm PIN");
    form.submitLabel = QStringLiteral("Save");
    form.bullet = QStringLiteral("•");
    form.check = PinDialogController::Check::fourToEight;
    form.otherFailureText = kSomethingWentWrong;
    // The current PIN is passed only when the playlist already has one; a first PIN is saved with
    // none.
    const std::optional<QString> current = playlist.hasPin ? currentPin : std::nullopt;
    form.submit = [container = m_container, playlist, current](QString pin) {
        return savePlaylistPin(container, playlist, std::move(pin), current);
    };
    QPointer<PlaylistsScreenController> self(this);
    auto asking = PinDialogController::ask(m_container->sheets(), std::move(form));
    const std::optional<QString> saved = co_await std::move(asking);
    if (!self || !shown() || !saved) co_return;
    // A saved value comes back only after a submit succeeded, so a cancelled dialog shows no
    // notice.
    if (Notices* notices = m_container->notices()) notices->show(QStringLiteral("PIN saved."));
}

QCoro::Task<void> PlaylistsScreenController::confirmRemovePin(Playlist playlist,
                                                              QString currentPin) {
    if (!shown() || !m_container->dialogs()) co_return;
    QPointer<PlaylistsScreenController> self(this);
    Dialogs::Confirmation question;
    question.message = QStringLiteral("Remove PIN protection from \"%1\"?").arg(playlist.name);
    question.confirmLabel = QStringLiteral("Remove");
    question.destructive = true;
    const bool yes = co_await m_container->dialogs()->confirm(std::move(question));
    if (!self || !shown() || !yes) co_return;
    QString notice = QStringLiteral("PIN protection removed.");
    // The notice defaults to success and is replaced by the error message on failure, so exactly
    // one notice is shown.
    try {
        co_await m_container->playlists()->removePin(playlist, currentPin);
    } catch (const Error& e) {
        notice = e.message();
    }
    if (!self || !shown()) co_return;
    if (Notices* notices = m_container->notices()) notices->show(notice);
}

QCoro::Task<void> PlaylistsScreenController::confirmDelete(Playlist playlist) {
    if (!shown() || !m_container->dialogs()) co_return;
    QPointer<PlaylistsScreenController> self(this);
    Dialogs::Confirmation question;
    question.message = QStringLiteral("Delete \"%1\"?").arg(playlist.name);
    question.confirmLabel = QStringLiteral("Delete");
    question.destructive = true;
    const bool yes = co_await m_container->dialogs()->confirm(std::move(question));
    if (!self || !shown() || !yes) co_return;
    try {
        // On success nothing is shown here; only an Error raises a notice, and only while the
        // screen is still shown.
        co_await m_container->playlists()->deletePlaylist(playlist.id);
    } catch (const Error& e) {
        if (self && shown() && m_container->notices()) m_container->notices()->show(e.message());
    }
}

void PlaylistsScreenController::openWebsite() {
    // Trailing slashes are stripped, so a base of "X//" becomes "X/user.php" rather than
    // "X///user.php".
    QString base = cloudBaseUrl().toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    if (openUrl) openUrl(QUrl(base + QStringLiteral("/user.php")));
}

void PlaylistsScreenController::copy(const QString& value, const QString& notice) {
    // An empty value, such as an id not yet obtained, copies nothing and shows no notice.
    if (value.isEmpty() || !copyText || !m_container) return;
    copyText(value);
    if (Notices* notices = m_container->notices()) notices->show(notice);
}

void PlaylistsScreenController::copyDeviceId() {
    // The raw id is copied, not the display text, so the dashes and "…" placeholders never reach
    // the clipboard.
    if (const DeviceIdentity* identity = device())
        copy(identity->deviceId(), QStringLiteral("MAC Address copied"));
}

void PlaylistsScreenController::copyDeviceKey() {
    if (const DeviceIdentity* identity = device())
        copy(identity->deviceKey(), QStringLiteral("Device Key copied"));
}

}  // namespace stellacast
