/*
 * Builds each screen's route by packing its typed arguments into the map of initial properties
 * that its view receives. view() and name() read only the screen value: view() maps it to the QML
 * file that draws it, name() to its enum value's name. Channel entries cross into QML as maps made
 * from their JSON form, and the engine, surface and controller travel as QObject pointers. of()
 * gives any screen a route with empty or default arguments.
 */
#include "presentation/services/route.h"

#include <QMetaEnum>

#include "data/models/channel.h"
#include "playback/media_engine.h"
#include "playback/video_surface.h"

namespace stellacast {

Route Route::splash() {
    return Route(Screen::Splash, {});
}

Route Route::home() {
    return Route(Screen::Home, {});
}

Route Route::playlists(bool openAddSheet) {
    return Route(Screen::Playlists, {{QStringLiteral("openAddSheet"), openAddSheet}});
}

Route Route::contentBrowser(ContentCategory category) {
    // The category travels as the name of its enum value, so the view receives text rather than a
    // number.
    return Route(Screen::ContentBrowser, {{QStringLiteral("category"), enumName(category)}});
}

Route Route::reorder(const QString& title, const QVariantList& entries) {
    return Route(Screen::Reorder,
                 {{QStringLiteral("title"), title}, {QStringLiteral("entries"), entries}});
}

Route Route::guideSheet(const QVariantMap& channel) {
    return Route(Screen::GuideSheet, {{QStringLiteral("channel"), channel}});
}

Route Route::settings() {
    return Route(Screen::Settings, {});
}

Route Route::settingsChoiceSheet(const QString& kind) {
    return Route(Screen::SettingsChoiceSheet, {{QStringLiteral("kind"), kind}});
}

Route Route::settingsSwitchSheet(const QString& kind) {
    return Route(Screen::SettingsSwitchSheet, {{QStringLiteral("kind"), kind}});
}

Route Route::hideCategoriesSheet(ContentCategory section, const QString& label) {
    return Route(Screen::HideCategoriesSheet, {{QStringLiteral("section"), enumName(section)},
                                               {QStringLiteral("label"), label}});
}

Route Route::pinDialog(QObject* controller) {
    // Only the pointer is stored; the route does not own the controller, and of() passes a null
    // one.
    return Route(Screen::PinDialog,
                 {{QStringLiteral("controller"), QVariant::fromValue(controller)}});
}

Route Route::playlistOptions(bool hasPin) {
    return Route(Screen::PlaylistOptionsSheet, {{QStringLiteral("hasPin"), hasPin}});
}

Route Route::addPlaylistSheet(const QString& editedPlaylistId) {
    return Route(Screen::AddPlaylistSheet, {{QStringLiteral("playlistId"), editedPlaylistId}});
}

Route Route::parentalControlSheet() {
    return Route(Screen::ParentalControlSheet, {});
}

Route Route::series() {
    return Route(Screen::Series, {});
}

// Both contentDetail overloads open the same screen but fill different keys: "entry" and "entries"
// here, "series" in the other.
Route Route::contentDetail(const ChannelItem& item, const QList<ChannelItem>& list) {
    QVariantList maps;
    maps.reserve(list.size());
    // Each entry becomes a map through its JSON form, in list order; an empty list gives an empty
    // "entries".
    for (const ChannelItem& entry : list) maps.append(toVariantMap(entry.toJson()));
    return Route(Screen::ContentDetail, {{QStringLiteral("entry"), toVariantMap(item.toJson())},
                                         {QStringLiteral("entries"), maps}});
}

Route Route::contentDetail(const SeriesItem& series) {
    return Route(Screen::ContentDetail, {{QStringLiteral("series"), series.toRow()}});
}

Route Route::seriesDetail(const SeriesItem& series) {
    return Route(Screen::SeriesDetail, {{QStringLiteral("series"), series.toRow()}});
}

Route Route::player(const ChannelItem& item, const QList<ChannelItem>& list,
                    MediaEngine* engine, VideoSurface* surface) {
    QVariantList entries;
    entries.reserve(list.size());
    for (const ChannelItem& entry : list) entries.append(toVariantMap(entry.toJson()));
    // The "engine" and "surface" keys are present even when no engine is given; they then hold
    // null QObject pointers.
    return Route(Screen::Player,
                 {{QStringLiteral("entry"), toVariantMap(item.toJson())},
                  {QStringLiteral("entries"), entries},
                  {QStringLiteral("engine"), QVariant::fromValue<QObject*>(engine)},
                  {QStringLiteral("surface"), QVariant::fromValue<QObject*>(surface)}});
}

Route Route::libraryProblem(const QString& path, const QString& reason) {
    return Route(Screen::LibraryProblem,
                 {{QStringLiteral("path"), path}, {QStringLiteral("reason"), reason}});
}

// Fills every argument with an empty or default value: empty strings and lists, the live category,
// default-built items, a null controller and no engine. ContentDetail takes the series overload,
// so it opens with "series" and without "entry".
Route Route::of(Screen screen) {
    switch (screen) {
    case Screen::Splash: return splash();
    case Screen::Home: return home();
    case Screen::Playlists: return playlists();
    case Screen::ContentBrowser: return contentBrowser(ContentCategory::live);
    case Screen::Reorder: return reorder({}, {});
    case Screen::GuideSheet: return guideSheet({});
    case Screen::Settings: return settings();
    case Screen::SettingsChoiceSheet: return settingsChoiceSheet({});
    case Screen::SettingsSwitchSheet: return settingsSwitchSheet({});
    case Screen::HideCategoriesSheet: return hideCategoriesSheet(ContentCategory::live, {});
    case Screen::ParentalControlSheet: return parentalControlSheet();
    case Screen::Series: return series();
    case Screen::ContentDetail: return contentDetail(SeriesItem{});
    case Screen::SeriesDetail: return seriesDetail(SeriesItem{});
    case Screen::Player: return player(ChannelItem{}, {});  // an empty entry
    case Screen::LibraryProblem: return libraryProblem({}, {});
    case Screen::PinDialog: return pinDialog(nullptr);
    case Screen::PlaylistOptionsSheet: return playlistOptions(false);
    case Screen::AddPlaylistSheet: return addPlaylistSheet();
    }
    // Reached only for an integer cast into Screen that names none of the listed values.
    return home();
}

QUrl Route::view() const {
    // Every QML file of the module sits at the module's root (see presentation/CMakeLists.txt).
    const auto file = [](const char* name) {
        // For example, file("HomeShell") gives qrc:/Stellacast/HomeShell.qml.
        return QUrl(QStringLiteral("qrc:/Stellacast/%1.qml").arg(QLatin1String(name)));
    };
    switch (m_screen) {
    case Screen::Splash: return file("SplashScreen");
    case Screen::Home: return file("HomeShell");
    case Screen::Playlists: return file("PlaylistsScreen");
    case Screen::ContentBrowser: return file("ContentBrowserScreen");
    case Screen::Reorder: return file("ReorderScreen");
    case Screen::GuideSheet: return file("GuideSheet");
    case Screen::Settings: return file("SettingsScreen");
    case Screen::SettingsChoiceSheet: return file("SettingsChoiceSheet");
    case Screen::SettingsSwitchSheet: return file("SettingsSwitchSheet");
    case Screen::HideCategoriesSheet: return file("HideCategoriesSheet");
    case Screen::ParentalControlSheet: return file("ParentalControlSheet");
    case Screen::Series: return file("SeriesScreen");
    case Screen::ContentDetail: return file("ContentDetailScreen");
    case Screen::SeriesDetail: return file("SeriesDetailScreen");
    case Screen::Player: return file("PlayerScreen");
    case Screen::LibraryProblem: return file("LibraryProblemScreen");
    case Screen::PinDialog: return file("PinDialog");
    case Screen::PlaylistOptionsSheet: return file("PlaylistOptionsSheet");
    case Screen::AddPlaylistSheet: return file("AddPlaylistSheet");
    }
    // An unlisted value gives an empty URL.
    return {};
}

QString Route::name() const {
    // Uses the metadata from Q_ENUM_NS, so Screen::PinDialog gives "PinDialog"; an unknown value
    // yields a null key and so an empty string.
    return QString::fromLatin1(QMetaEnum::fromType<Screens::Screen>().valueToKey(int(m_screen)));
}

}  // namespace stellacast
