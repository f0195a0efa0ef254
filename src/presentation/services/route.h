#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <utility>

#include "data/models/channel.h"
#include "data/models/enums.h"

namespace stellacast {

struct ChannelItem;
class MediaEngine;
class VideoSurface;

// The screens the navigator can show; views name them as Screens.Playlists and so on.
namespace Screens {
Q_NAMESPACE
QML_ELEMENT
enum class Screen {
    Splash,
    Home,
    Playlists,
    ContentBrowser,
    Reorder,
    GuideSheet,
    Settings,
    SettingsChoiceSheet,
    SettingsSwitchSheet,
    HideCategoriesSheet,
    ParentalControlSheet,
    Series,
    ContentDetail,
    SeriesDetail,
    Player,
    LibraryProblem,
    PinDialog,
    PlaylistOptionsSheet,
    AddPlaylistSheet,
};
Q_ENUM_NS(Screen)
}  // namespace Screens
using Screen = Screens::Screen;

// One screen with the arguments it opens with. A route is built by the factory of its screen,
// which takes that screen's arguments as typed parameters. Adding a screen: a value in Screen,
// its factory here, and its view file in route.cpp.
class Route {
public:
    Route() = default;

    static Route splash();
    static Route home();
    // openAddSheet: the screen opens its add-playlist sheet at once.
    static Route playlists(bool openAddSheet = false);
    // One browse section: live or movie.
    static Route contentBrowser(ContentCategory category);
    // entries: maps with "id", "label" and "subtitle"; the screen pops with the ids in the new
    // order after Save, and with nothing after back.
    static Route reorder(const QString& title, const QVariantList& entries);
    // The programme guide sheet of one live channel, given in its map form.
    static Route guideSheet(const QVariantMap& channel);
    static Route settings();
    // One single-choice sheet of the settings screen, by its kind (SettingsChoiceSheet).
    static Route settingsChoiceSheet(const QString& kind);
    // One on/off sheet of the settings screen, by its kind (SettingsSwitchSheet).
    static Route settingsSwitchSheet(const QString& kind);
    // The hidden categories of one section; label names the section in the title.
    static Route hideCategoriesSheet(ContentCategory section, const QString& label);
    // The parental control sheet: the PIN and the protected categories.
    static Route parentalControlSheet();
    // The series browser.
    static Route series();
    // The detail page of a movie or episode; "Watch Now" plays it with list as the switching list.
    static Route contentDetail(const ChannelItem& item, const QList<ChannelItem>& list);
    // The detail page of a series; "View Seasons" opens its seasons.
    static Route contentDetail(const SeriesItem& series);
    // The seasons and episodes of one series.
    static Route seriesDetail(const SeriesItem& series);
    // The full player for `item`, switching channels through `list` (may be empty). With an
    // engine and its surface (the live preview's), the player borrows them: it neither reopens
    // nor disposes that engine. Pops with the entry being played, in its map form
    // (ChannelItem::fromJson reads it back).
    static Route player(const ChannelItem& item, const QList<ChannelItem>& list,
                        MediaEngine* engine = nullptr, VideoSurface* surface = nullptr);
    // The library file at `path` cannot be opened, for `reason`; shown instead of the home shell.
    static Route libraryProblem(const QString& path, const QString& reason);
    // A PIN dialog drawn over everything, run by its controller (a PinDialogController that
    // the opener owns until the dialog has closed).
    static Route pinDialog(QObject* controller);
    // The options of one playlist card; closes with "edit", "delete", "set_pin", "change_pin"
    // or "remove_pin".
    static Route playlistOptions(bool hasPin);
    // The add sheet, or the edit sheet of the playlist with this id.
    static Route addPlaylistSheet(const QString& editedPlaylistId = {});
    // For screens that open without arguments.
    static Route of(Screen screen);

    Screen screen() const { return m_screen; }
    // The initial property values of the screen's view.
    const QVariantMap& arguments() const { return m_arguments; }
    // The QML file that draws the screen.
    QUrl view() const;
    QString name() const;

private:
    Route(Screen screen, QVariantMap arguments)
        : m_screen(screen), m_arguments(std::move(arguments)) {}

    Screen m_screen = Screen::Home;
    QVariantMap m_arguments;
};

}  // namespace stellacast
