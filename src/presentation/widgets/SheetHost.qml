pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Stellacast

// Draws the open sheets of AppSheets sliding up from the bottom over the screens, topmost last.
// A sheet below the top stays as it was (its focused control included) and takes the keys back
// when the one above it closes. The host takes the focus while a sheet is open and gives it back
// when the last one closes.
Item {
    id: host
    required property AppSheets sheets

    visible: sheets.count > 0
    focus: visible

    Repeater {
        model: host.sheets.stack
        delegate: FocusScope {
            id: layer
            required property int index
            required property url view
            required property var properties
            readonly property bool isTop: index === host.sheets.count - 1
            anchors.fill: parent
            focus: isTop
            z: index
            // A layer loses its focus flag while the host is hidden; the top sheet must hold
            // the keys.
            onIsTopChanged: if (isTop) Qt.callLater(() => layer.forceActiveFocus())
            Component.onCompleted: if (isTop) Qt.callLater(() => layer.forceActiveFocus())

            Rectangle {
                anchors.fill: parent
                color: "#80000000"
                visible: layer.isTop
                MouseArea {
                    anchors.fill: parent
                    onClicked: host.sheets.close()
                }
            }
            // Blocks the pointer from the sheets below the top one.
            MouseArea {
                anchors.fill: parent
                visible: !layer.isTop
            }

            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                focus: true
                Component.onCompleted: setSource(layer.view, layer.properties)
            }
        }
    }

    Keys.onEscapePressed: event => event.accepted = AppContainer.back()
    Keys.onBackPressed: event => event.accepted = AppContainer.back()
}
