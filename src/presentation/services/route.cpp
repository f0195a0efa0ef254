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
    return Route(Screen::ContentBrowser, {{QStringLiteral("category"), enumName(category)}});
}

Route Route::reorder(const QString& title, const QVariantList& entries) {
    return Route(Screen::Reorder,
                 {{QStringLiteral("title"), title}, {QStringLiteral("entries"), entries}});
}

Route Route::guideSheet(const QVariantMap& channel) {
    return Route(Screen::GuideSheet, {{QStringLiteral("channel"), channel}});
}

Route Route::player(const ChannelItem& item, const QList<ChannelItem>& list,
                    MediaEngine* engine, VideoSurface* surface) {
    QVariantList entries;
    entries.reserve(list.size());
    for (const ChannelItem& entry : list) entries.append(toVariantMap(entry.toJson()));
    return Route(Screen::Player,
                 {{QStringLiteral("entry"), toVariantMap(item.toJson())},
                  {QStringLiteral("entries"), entries},
                  {QStringLiteral("engine"), QVariant::fromValue<QObject*>(engine)},
                  {QStringLiteral("surface"), QVariant::fromValue<QObject*>(surface)}});
}

Route Route::of(Screen screen) {
    switch (screen) {
    case Screen::Splash: return splash();
    case Screen::Home: return home();
    case Screen::Playlists: return playlists();
    case Screen::ContentBrowser: return contentBrowser(ContentCategory::live);
    case Screen::Reorder: return reorder({}, {});
    case Screen::GuideSheet: return guideSheet({});
    case Screen::Player: return player(ChannelItem{}, {});  // an empty entry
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
    case Screen::Player: return file("PlayerScreen");
    }
    return {};
}

QString Route::name() const {
    return QString::fromLatin1(QMetaEnum::fromType<Screens::Screen>().valueToKey(int(m_screen)));
}

}  // namespace stellacast
