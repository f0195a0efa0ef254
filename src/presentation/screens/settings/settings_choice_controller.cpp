/*
 * Serves one settings choice sheet, picked by the kind string: its title, texts, rows, marked
 * value and height all branch on that kind. read() caches the stored value of the
 * preference-backed kinds whenever the kind or container changes. Theme, home layout and
 * auto-update instead ask their state managers live in current(), and those managers' signals
 * re-emit changed(). choose() writes through the preferences or the manager, then either closes
 * the sheet or rereads so the marked row moves.
 */
#include "presentation/screens/settings/settings_choice_controller.h"

#include <QDebug>

#include "core/theme/app_palette.h"
#include "data/models/enums.h"
#include "data/services/app_preferences_service.h"
#include "presentation/providers/app_container.h"
#include "presentation/providers/auto_update_controller.h"
#include "presentation/providers/home_layout_controller.h"
#include "presentation/providers/theme_controller.h"
#include "presentation/services/sheets.h"

namespace stellacast {

namespace {

// Every row has the same four keys. The swatch stays a null QVariant except on palette rows, where
// rows() fills it in afterwards.
QVariantMap row(const QString& value, const QString& label, const QString& subtitle = {}) {
    return {{"value", value}, {"label", label}, {"subtitle", subtitle}, {"swatch", QVariant()}};
}

// The kind test every branch below uses. An unknown or empty kind matches none, so each getter
// falls through to its empty default.
bool is(const QString& kind, const char* name) {
    return kind == QLatin1String(name);
}

}  // namespace

SettingsChoiceController::SettingsChoiceController(QObject* parent) : QObject(parent) {}

void SettingsChoiceController::setKind(const QString& kind) {
    if (kind == m_kind) return;
    m_kind = kind;
    read();
}

void SettingsChoiceController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    // Drops every connection from the old container's three managers to this controller before
    // switching, so the previous container's changes no longer mark rows here.
    if (m_container) {
        disconnect(m_container->themeController(), nullptr, this, nullptr);
        disconnect(m_container->homeLayoutController(), nullptr, this, nullptr);
        disconnect(m_container->autoUpdateController(), nullptr, this, nullptr);
    }
    m_container = container;
    if (m_container) {
        // The marked row of the state-backed sheets follows their manager, whoever changes it.
        connect(m_container->themeController(), &ThemeController::paletteChanged, this,
                &SettingsChoiceController::changed);
        connect(m_container->homeLayoutController(), &HomeLayoutController::layoutChanged, this,
                &SettingsChoiceController::changed);
        connect(m_container->autoUpdateController(), &AutoUpdateController::intervalChanged, this,
                &SettingsChoiceController::changed);
    }
    read();
}

void SettingsChoiceController::read() {
    // ready becomes true only when there is both a container and a kind. For manager-backed kinds
    // m_stored stays empty, because current() asks the manager instead.
    m_ready = false;
    m_stored.clear();
    if (m_container && !m_kind.isEmpty()) {
        const AppPreferencesService& prefs = m_container->service<AppPreferencesService>();
        // Each stored value is written as the same string as its row's value (enumName, or
        // "12"/"24"), so current() matches exactly one row.
        if (is(m_kind, "contentLayout"))
            m_stored = enumName(prefs.contentLayout());
        else if (is(m_kind, "sort"))
            m_stored = enumName(prefs.contentSortOrder());
        else if (is(m_kind, "timeFormat"))
            m_stored = prefs.time24h() ? QStringLiteral("24") : QStringLiteral("12");
        else if (is(m_kind, "language"))
            m_stored = QStringLiteral("English");  // every text of the app is in English
        m_ready = true;
    }
    emit changed();
}

// Titles, texts and notes are fixed per kind. A kind with no entry returns an empty string.
QString SettingsChoiceController::title() const {
    if (is(m_kind, "language")) return QStringLiteral("Change Language");
    if (is(m_kind, "contentLayout")) return QStringLiteral("Change Layout");
    if (is(m_kind, "sort")) return QStringLiteral("Channel & Content Sort");
    if (is(m_kind, "theme")) return QStringLiteral("Theme");
    if (is(m_kind, "homeLayout")) return QStringLiteral("Home Theme");
    if (is(m_kind, "autoUpdate")) return QStringLiteral("Automatic");
    if (is(m_kind, "timeFormat")) return QStringLiteral("Time Format");
    return {};
}

QString SettingsChoiceController::text() const {
    if (is(m_kind, "theme"))
        return QStringLiteral("Changes apply immediately, everywhere in the app.");
    if (is(m_kind, "homeLayout"))
        return QStringLiteral("Each theme changes both the layout and the tile design.");
    if (is(m_kind, "autoUpdate"))
        return QStringLiteral(
            "Keeps each already-loaded playlist's channel list fresh in the background on app "
            "start, without needing to open it and refresh manually.");
    return {};
}

QString SettingsChoiceController::note() const {
    if (is(m_kind, "contentLayout"))
        return QStringLiteral(
            "Applies to Movies & Series browsing \u2014 Live TV always uses a list.");
    if (is(m_kind, "sort"))
        return QStringLiteral(
            "Applies to Live TV, Movies, and Series \u2014 takes effect next time you open each "
            "one (or use the in-screen Sort button for Movies/Series to override it just for "
            "that visit).");
    return {};
}

QVariantList SettingsChoiceController::rows() const {
    if (is(m_kind, "language"))
        return {row("English", "English"), row("Español", "Español"), row("Français", "Français"),
                row("العربية", "العربية")};
    // Row values are enum names, so they compare equal to what read() stores and to what choose()
    // parses back with enumFromName.
    if (is(m_kind, "contentLayout"))
        return {row(enumName(ContentLayout::grid), "Grid (posters)"),
                row(enumName(ContentLayout::list), "List (rows)")};
    if (is(m_kind, "sort"))
        return {row(enumName(ContentSortOrder::playlistDefault), "Default (Playlist Order)",
                    "Same order as your M3U/Xtream source"),
                row(enumName(ContentSortOrder::nameAsc), QStringLiteral("Name (A\u2013Z)")),
                row(enumName(ContentSortOrder::recentlyAdded), "Recently added"),
                row(enumName(ContentSortOrder::custom), "Custom order",
                    QStringLiteral("Drag to manually reorder categories using the \"Reorder\" "
                                   "button in each list"))};
    // One row per palette, valued by its id and carrying its accent colour as the swatch.
    if (is(m_kind, "theme")) {
        QVariantList list;
        for (const AppPalette& palette : AppPalette::all()) {
            QVariantMap entry = row(palette.id(), palette.name);
            entry.insert("swatch", palette.accent);
            list.append(entry);
        }
        return list;
    }
    if (is(m_kind, "homeLayout"))
        return {row(enumName(HomeLayout::classic), "Theme 1", "Large Live tile, gradient tiles"),
                row(enumName(HomeLayout::dashboard), "Theme 2",
                    QStringLiteral("Dashboard style \u2014 clock, device info, category counts")),
                row(enumName(HomeLayout::rail), "Theme 3",
                    QStringLiteral("Sidebar navigation \u2014 no cards or lists at all"))};
    if (is(m_kind, "autoUpdate"))
        return {row(enumName(AutoUpdateInterval::never), "Never",
                    QStringLiteral("Auto-refresh disabled \u2014 only manual refresh")),
                row(enumName(AutoUpdateInterval::everyTime), "Every time",
                    "Refresh on every single app open"),
                row(enumName(AutoUpdateInterval::everyDay), "Every day",
                    "Refresh once it's been at least a day"),
                row(enumName(AutoUpdateInterval::after2Days), "After 2 days",
                    "Refresh once it's been at least 2 days")};
    if (is(m_kind, "timeFormat"))
        return {row("12", "12-hour (2:30 PM)"), row("24", "24-hour (14:30)")};
    return {};
}

// Manager-backed kinds report the manager's live value, so the mark follows changes made anywhere.
// The other kinds report what read() cached.
QString SettingsChoiceController::current() const {
    if (!m_container) return {};
    if (is(m_kind, "theme")) return m_container->themeController()->paletteId();
    if (is(m_kind, "homeLayout")) return m_container->homeLayoutController()->layoutName();
    if (is(m_kind, "autoUpdate")) return m_container->autoUpdateController()->intervalName();
    return m_stored;
}

// Palette and home-layout sheets take less of the window. Every other kind, including an unknown
// one, gets 0.9.
qreal SettingsChoiceController::heightFraction() const {
    if (is(m_kind, "theme")) return 0.6;
    if (is(m_kind, "homeLayout")) return 0.8;
    return 0.9;
}

void SettingsChoiceController::choose(const QString& value) {
    if (!m_container) return;
    // Preference-backed choices close the sheet. Manager-backed ones clear close and stay open, so
    // the change can be seen applied.
    bool close = true;
    try {
        AppPreferencesService& prefs = m_container->service<AppPreferencesService>();
        if (is(m_kind, "contentLayout")) {
            // An unrecognised value falls back to the default given to enumFromName in each
            // branch, such as grid here.
            prefs.setContentLayout(enumFromName(value, ContentLayout::grid));
        } else if (is(m_kind, "sort")) {
            prefs.setContentSortOrder(enumFromName(value, ContentSortOrder::playlistDefault));
        } else if (is(m_kind, "timeFormat")) {
            prefs.setTime24h(value == QLatin1String("24"));
        } else if (is(m_kind, "theme")) {
            close = false;
            m_container->themeController()->setPalette(AppPalette::fromChoiceId(value));
        } else if (is(m_kind, "homeLayout")) {
            close = false;
            m_container->homeLayoutController()->setLayout(
                enumFromName(value, HomeLayout::classic));
        } else if (is(m_kind, "autoUpdate")) {
            close = false;
            m_container->autoUpdateController()->setInterval(
                enumFromName(value, AutoUpdateInterval::everyDay));
        }
    } catch (const std::exception& e) {
        // The state managers switch before they store; only remembering the choice failed.
        qWarning().noquote() << "Could not store a setting:" << e.what();
    }
    // m_container is a QPointer, so this check sees a container destroyed while the calls above
    // ran. A failed store still reaches the close or the reread below.
    if (!m_container) return;
    if (close) {
        if (Sheets* sheets = m_container->sheets()) sheets->close();
        return;
    }
    // Rereads and emits changed(), so the sheet that stays open refreshes its marked row and ready
    // state.
    read();
}

}  // namespace stellacast
