/*
 * Drives the settings grid: it lists the cards, moves focus between them by arrow key, and turns
 * each card key into an action. activate() pushes a route, opens a sheet, shows a coming-soon
 * notice, toggles fullscreen, or starts one of the coroutines that clear history, clear the cache
 * or refresh every playlist. Those coroutines await a confirmation dialog or the database and
 * guard against this controller vanishing meanwhile with a QPointer. After a successful clear they
 * invalidate the entry views, and they report through notices only when stillShown() holds.
 */
#include "presentation/screens/settings/settings_controller.h"

#include <QDebug>

#include "core/utils/window_fullscreen_controller.h"
#include "data/services/local_database_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/playlists_notifier.h"
#include "presentation/services/dialogs.h"
#include "presentation/services/image_network_factory.h"
#include "presentation/services/navigator.h"
#include "presentation/services/notices.h"
#include "presentation/services/sheets.h"

namespace stellacast {

namespace {

// A static description of one grid card. The strings are literals, so kCards needs no construction
// at run time.
struct Card {
    const char* key;
    const char* icon;
    const char* label;
};

// Grid order. The last card (fullscreen) is added by cards() with its current label.
constexpr Card kCards[] = {
    {"addPlaylist", "playlist_add", "Add Playlist"},
    {"parental", "lock_person", "Parental Control"},
    {"playlist", "playlist_play", "Playlist"},
    {"language", "language", "Change Language"},
    {"contentLayout", "grid_view", "Change Layout"},
    {"hideLive", "visibility_off", "Hide Live Categories"},
    {"hideMovie", "visibility_off", "Hide Vod Categories"},
    {"hideSeries", "visibility_off", "Hide Series Categories"},
    {"clearLive", "cleaning_services", "Clear History Channels"},
    {"clearMovie", "cleaning_services", "Clear History Movies"},
    {"clearSeries", "cleaning_services", "Clear History Series"},
    {"sort", "sort", "Channel & Content Sort"},
    {"liveFormat", "settings_input_antenna", "Live Stream Format"},
    {"player", "play_circle", "Change Player"},
    {"external", "open_in_new", "External Players"},
    {"quality", "hd", "Video Quality"},
    {"theme", "palette", "Theme"},
    {"homeTheme", "dashboard", "Home Theme"},
    {"automatic", "hdr_auto", "Automatic"},
    {"timeFormat", "schedule", "Time Format"},
    {"subtitles", "subtitles", "Subtitle Settings"},
    {"deviceType", "devices", "Select Device Type"},
    {"update", "system_update", "Update Now"},
    {"clearCache", "cleaning_services", "Clear Cache"},
};

// Wraps the three literals as the map keys key, icon and label that each card entry carries.
QVariantMap cardMap(const char* key, const char* icon, const char* label) {
    return {{"key", QLatin1String(key)},
            {"icon", QLatin1String(icon)},
            {"label", QLatin1String(label)}};
}

}  // namespace

SettingsController::SettingsController(QObject* parent) : QObject(parent) {}

void SettingsController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    if (m_container && m_container->fullscreen())
        disconnect(m_container->fullscreen(), nullptr, this, nullptr);
    m_container = container;
    // Only the fullscreen controller is connected, so the fullscreen card's label refreshes
    // through cardsChanged whenever the window mode changes, from anywhere.
    if (m_container && m_container->fullscreen())
        connect(m_container->fullscreen(), &WindowFullscreenController::fullscreenChanged, this,
                &SettingsController::cardsChanged);
    emit containerChanged();
    // Both signals fire on a container change because cards() depends on the container's
    // fullscreen state.
    emit cardsChanged();
}

void SettingsController::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    emit shownChanged();
}

// Builds the 24 fixed cards in kCards order plus a 25th fullscreen card whose icon and label
// follow the current window state. Without a container or fullscreen controller that card reads
// Fullscreen.
QVariantList SettingsController::cards() const {
    QVariantList list;
    for (const Card& card : kCards) list.append(cardMap(card.key, card.icon, card.label));
    const bool fullscreen =
        m_container && m_container->fullscreen() && m_container->fullscreen()->isFullscreen();
    list.append(fullscreen ? cardMap("fullscreen", "fullscreen_exit", "Exit Fullscreen")
                           : cardMap("fullscreen", "fullscreen", "Fullscreen"));
    return list;
}

// Returns the index focus moves to from index for an arrow key. It returns -1 when the move leaves
// the grid or the key is not an arrow. count includes the fullscreen card, 25 in all.
int SettingsController::neighbour(int index, int key) const {
    const int count = int(std::size(kCards)) + 1;
    int next = -1;
    switch (key) {
        case Qt::Key_Left:
            // Left and Right stop at the row edges instead of wrapping into the neighbouring row.
            // Up from the first row goes negative and is rejected at the end.
            next = index % kColumns == 0 ? -1 : index - 1;
            break;
        case Qt::Key_Right:
            next = index % kColumns == kColumns - 1 ? -1 : index + 1;
            break;
        case Qt::Key_Up:
            next = index - kColumns;
            break;
        case Qt::Key_Down:
            // For example, with 6 columns the 25 cards leave a last row holding only index 24.
            // Down from 20 gives 26, and since row 3 is before the last row (24 / 6 = 4), it
            // becomes 24. Down from 24 gives 30, and because it is already in the last row, it
            // stays out of range and returns -1.
            next = index + kColumns;
            // From a full row into the shorter last row: its last card.
            if (next >= count && index / kColumns < (count - 1) / kColumns) next = count - 1;
            break;
        default:
            break;
    }
    return next >= 0 && next < count ? next : -1;
}

void SettingsController::activate(const QString& key) {
    if (!m_container) return;
    Navigator* navigator = m_container->navigator();
    Sheets* sheets = m_container->sheets();
    // The sheets and the navigator may be null, and each action then does nothing.
    const auto openSheet = [sheets](Route route) {
        if (sheets) sheets->open(std::move(route));
    };
    if (key == QLatin1String("addPlaylist")) {
        if (navigator) navigator->push(Route::playlists(true));
    } else if (key == QLatin1String("parental")) {
        openSheet(Route::parentalControlSheet());
    } else if (key == QLatin1String("playlist")) {
        if (navigator) navigator->push(Route::playlists(false));
    } else if (key == QLatin1String("language")) {
        openSheet(Route::settingsChoiceSheet(QStringLiteral("language")));
    } else if (key == QLatin1String("contentLayout")) {
        openSheet(Route::settingsChoiceSheet(QStringLiteral("contentLayout")));
    } else if (key == QLatin1String("hideLive")) {
        openSheet(Route::hideCategoriesSheet(ContentCategory::live, QStringLiteral("Live")));
    } else if (key == QLatin1String("hideMovie")) {
        openSheet(Route::hideCategoriesSheet(ContentCategory::movie, QStringLiteral("Movies")));
    } else if (key == QLatin1String("hideSeries")) {
        openSheet(Route::hideCategoriesSheet(ContentCategory::series, QStringLiteral("Series")));
    } else if (key == QLatin1String("clearLive")) {
        // clearHistory, updateNow and clearCache are coroutines. activate starts them and returns
        // without awaiting their result.
        clearHistory(ContentCategory::live, QStringLiteral("Live channel"));
    } else if (key == QLatin1String("clearMovie")) {
        clearHistory(ContentCategory::movie, QStringLiteral("Movie"));
    } else if (key == QLatin1String("clearSeries")) {
        clearHistory(ContentCategory::series, QStringLiteral("Series"));
    } else if (key == QLatin1String("sort")) {
        openSheet(Route::settingsChoiceSheet(QStringLiteral("sort")));
    } else if (key == QLatin1String("liveFormat")) {
        showComingSoon(QStringLiteral("Live stream format"));
    } else if (key == QLatin1String("player")) {
        showComingSoon(QStringLiteral("Alternate player engines"));
    } else if (key == QLatin1String("external")) {
        openSheet(Route::settingsSwitchSheet(QStringLiteral("externalPlayer")));
    } else if (key == QLatin1String("quality")) {
        openSheet(Route::settingsSwitchSheet(QStringLiteral("videoQuality")));
    } else if (key == QLatin1String("theme")) {
        openSheet(Route::settingsChoiceSheet(QStringLiteral("theme")));
    } else if (key == QLatin1String("homeTheme")) {
        // The card key homeTheme opens the choice sheet of kind homeLayout, and automatic opens
        // autoUpdate. Sheet kinds must match the kind strings SettingsChoiceController branches
        // on.
        openSheet(Route::settingsChoiceSheet(QStringLiteral("homeLayout")));
    } else if (key == QLatin1String("automatic")) {
        openSheet(Route::settingsChoiceSheet(QStringLiteral("autoUpdate")));
    } else if (key == QLatin1String("timeFormat")) {
        openSheet(Route::settingsChoiceSheet(QStringLiteral("timeFormat")));
    } else if (key == QLatin1String("subtitles")) {
        showComingSoon(QStringLiteral("Subtitle settings"));
    } else if (key == QLatin1String("deviceType")) {
        showComingSoon(QStringLiteral("Device type selection"));
    } else if (key == QLatin1String("update")) {
        updateNow();
    } else if (key == QLatin1String("clearCache")) {
        clearCache();
    } else if (key == QLatin1String("fullscreen")) {
        if (WindowFullscreenController* fullscreen = m_container->fullscreen())
            fullscreen->toggle();
    }
}

void SettingsController::showComingSoon(const QString& label) {
    if (Notices* notices = m_container ? m_container->notices() : nullptr)
        notices->show(label + QStringLiteral(" coming soon"));
}

// Resolves false when there is no dialog service, so a clear with no way to ask never runs.
QCoro::Task<bool> SettingsController::confirm(QString message) {
    Dialogs* dialogs = m_container ? m_container->dialogs() : nullptr;
    if (!dialogs) co_return false;
    Dialogs::Confirmation question;
    question.message = std::move(message);
    question.confirmLabel = QStringLiteral("Confirm");
    const bool yes = co_await dialogs->confirm(std::move(question));
    co_return yes;
}

QCoro::Task<void> SettingsController::clearHistory(ContentCategory section, QString name) {
    // self tells whether this controller survived the awaits below. The clear runs only on an
    // explicit yes.
    QPointer<SettingsController> self(this);
    const bool yes =
        co_await confirm(QStringLiteral("Clear ") + name + QStringLiteral(" watch history?"));
    if (!yes || !self || !m_container) co_return;
    try {
        co_await m_container->service<LocalDatabaseService>().clearHistoryForCategory(section);
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not clear the watch history:" << e.what();
        // The error text itself becomes the notice, but only while the controller exists and is
        // still shown.
        if (self && self->stillShown())
            if (Notices* notices = m_container->notices())
                notices->show(QString::fromUtf8(e.what()));
        co_return;
    }
    if (!self || !m_container) co_return;
    // Entry views are invalidated after a successful clear even when the settings screen is no
    // longer shown. Only the notice depends on that.
    m_container->invalidateEntryViews();
    if (!stillShown()) co_return;
    if (Notices* notices = m_container->notices())
        notices->show(name + QStringLiteral(" history cleared"));
}

QCoro::Task<void> SettingsController::updateNow() {
    if (!m_container) co_return;
    QPointer<SettingsController> self(this);
    // The loop works through container rather than this, so the remaining playlists keep
    // refreshing if the controller is destroyed meanwhile. It ends early only when the container
    // is gone.
    QPointer<AppContainer> container = m_container;
    PlaylistsNotifier* playlists = m_container->playlists();
    // The list is copied before the first await, so playlists added or removed during the refresh
    // do not change what is iterated.
    const QList<Playlist> list = playlists->loadedList();
    Notices* notices = m_container->notices();
    if (list.isEmpty()) {
        if (notices) notices->show(QStringLiteral("No playlists to update \u2014 add one first"));
        co_return;
    }
    if (notices) notices->show(QStringLiteral("Checking for updates\u2026"));
    // One at a time, through the manager's serial chain; a failed download is reported by the
    // manager's refresh results and the next playlist follows.
    for (const Playlist& playlist : list) {
        if (!container) co_return;
        QPointer<PlaylistsNotifier> manager = container->playlists();
        try {
            co_await manager->refreshPlaylist(playlist);
        } catch (const std::exception& e) {
            qWarning().noquote() << "Update of a playlist failed:" << e.what();
        }
    }
    // The final notice needs the controller and its shown state. Failures of single playlists
    // appear only in the log.
    if (!self || !stillShown()) co_return;
    if (Notices* after = m_container->notices())
        after->show(QStringLiteral("Everything is up to date"));
}

QCoro::Task<void> SettingsController::clearCache() {
    QPointer<SettingsController> self(this);
    const bool yes = co_await confirm(QStringLiteral("Clear all cached channel data?"));
    if (!yes || !self || !m_container) co_return;
    try {
        co_await m_container->service<LocalDatabaseService>().clearCache();
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not clear the cache:" << e.what();
        if (self && self->stillShown())
            if (Notices* notices = m_container->notices())
                notices->show(QString::fromUtf8(e.what()));
        co_return;
    }
    // The image cache is cleared only after the database clear succeeded, and even if the
    // controller is already gone.
    ImageNetworkFactory::clearCache();
    if (!self || !m_container) co_return;
    m_container->invalidateEntryViews();
    if (!stillShown()) co_return;
    if (Notices* notices = m_container->notices()) notices->show(QStringLiteral("Cache cleared"));
}

}  // namespace stellacast
