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

Route Route::of(Screen screen) {
    switch (screen) {
    case Screen::Splash: return splash();
    case Screen::Home: return home();
    case Screen::Playlists: return playlists();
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
    }
    return {};
}

QString Route::name() const {
    return QString::fromLatin1(QMetaEnum::fromType<Screens::Screen>().valueToKey(int(m_screen)));
}

}  // namespace stellacast
