#include "presentation/services/route.h"

#include <QMetaEnum>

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
    return Route(Screen::ContentBrowser, {{QStringLiteral("category"), enumName(category)}});
}

Route Route::reorder(const QString& title, const QVariantList& entries) {
    return Route(Screen::Reorder,
                 {{QStringLiteral("title"), title}, {QStringLiteral("entries"), entries}});
}

Route Route::guideSheet(const QVariantMap& channel) {
    return Route(Screen::GuideSheet, {{QStringLiteral("channel"), channel}});
}

Route Route::pinDialog(QObject* controller) {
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

Route Route::of(Screen screen) {
    switch (screen) {
    case Screen::Splash: return splash();
    case Screen::Home: return home();
    case Screen::Playlists: return playlists();
    case Screen::ContentBrowser: return contentBrowser(ContentCategory::live);
    case Screen::Reorder: return reorder({}, {});
    case Screen::GuideSheet: return guideSheet({});
    case Screen::PinDialog: return pinDialog(nullptr);
    case Screen::PlaylistOptionsSheet: return playlistOptions(false);
    case Screen::AddPlaylistSheet: return addPlaylistSheet();
    case Screen::ParentalControlSheet: return parentalControlSheet();
    }
    return home();
}

QUrl Route::view() const {
    // Every QML file of the module sits at the module's root (see presentation/CMakeLists.txt).
    const auto file = [](const char* name) {
        return QUrl(QStringLiteral("qrc:/Stellacast/%1.qml").arg(QLatin1String(name)));
    };
    switch (m_screen) {
    case Screen::Splash: return file("SplashScreen");
    case Screen::Home: return file("HomeShell");
    case Screen::Playlists: return file("PlaylistsScreen");
    case Screen::ContentBrowser: return file("ContentBrowserScreen");
    case Screen::Reorder: return file("ReorderScreen");
    case Screen::GuideSheet: return file("GuideSheet");
    case Screen::PinDialog: return file("PinDialog");
    case Screen::PlaylistOptionsSheet: return file("PlaylistOptionsSheet");
    case Screen::AddPlaylistSheet: return file("AddPlaylistSheet");
    case Screen::ParentalControlSheet: return file("ParentalControlSheet");
    }
    return {};
}

QString Route::name() const {
    return QString::fromLatin1(QMetaEnum::fromType<Screens::Screen>().valueToKey(int(m_screen)));
}

}  // namespace stellacast
