#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <utility>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "data/models/enums.h"

namespace stellacast {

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
    PinDialog,
    PlaylistOptionsSheet,
    AddPlaylistSheet,
    ParentalControlSheet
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
    // A PIN dialog drawn over everything, run by its controller (a PinDialogController that
    // the opener owns until the dialog has closed).
    static Route pinDialog(QObject* controller);
    // The options of one playlist card; closes with "edit", "delete", "set_pin", "change_pin"
    // or "remove_pin".
    static Route playlistOptions(bool hasPin);
    // The add sheet, or the edit sheet of the playlist with this id.
    static Route addPlaylistSheet(const QString& editedPlaylistId = {});
    // Sets, changes and removes the parental PIN.
    static Route parentalControlSheet();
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
