import QtQuick
import QtQuick.Controls
import Stellacast

// Draws the topmost sheet of AppSheets sliding up from the bottom over the screens. It takes the
// focus while a sheet is open and gives it back when the last one closes.
Item {
    id: host
    required property AppSheets sheets

    visible: sheets.count > 0
    focus: visible

    Rectangle {
        anchors.fill: parent
        color: "#80000000"
        MouseArea {
            anchors.fill: parent
            onClicked: host.sheets.close()
        }
    }

    Loader {
        id: loader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        Connections {
            target: host.sheets
            function onChanged() {
                if (host.sheets.count > 0) {
                    loader.setSource(host.sheets.view, host.sheets.properties);
                    // The loader loses its focus flag while the host is hidden; the new sheet
                    // must hold the keys.
                    Qt.callLater(() => loader.forceActiveFocus());
                } else
                    loader.source = "";
            }
        }
    }

    Keys.onEscapePressed: event => event.accepted = AppContainer.back()
    Keys.onBackPressed: event => event.accepted = AppContainer.back()
}
