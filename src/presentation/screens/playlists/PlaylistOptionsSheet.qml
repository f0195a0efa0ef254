import QtQuick
import QtQuick.Controls
import Stellacast

// The options of one playlist card; closes with the chosen entry's result.
FocusScope {
    id: sheet
    property bool hasPin: false
    readonly property var colors: AppContainer.colors
    implicitHeight: content.implicitHeight + 40
    height: implicitHeight
    focus: true

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -16
        radius: 16
        color: sheet.colors.surface
    }
    MouseArea {
        anchors.fill: parent
    }

    component Entry: TvFocusHighlight {
        id: entry
        property string icon
        property string label
        property string result
        property bool danger: false
        height: 52
        radius: 10
        ItemDelegate {
            anchors.fill: parent
            focus: true
            onClicked: AppContainer.closeSheet(entry.result)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            contentItem: Row {
                spacing: 14
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.icon
                    size: 22
                    color: entry.danger ? AppContainer.colors.danger : AppContainer.colors.textPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.label
                    color: entry.danger ? AppContainer.colors.danger : AppContainer.colors.textPrimary
                    font.pixelSize: 16
                }
            }
        }
    }

    Column {
        id: content
        x: Math.max(24, (parent.width - 560) / 2)
        y: 20
        width: Math.min(parent.width - 48, 560)
        spacing: 6

        Entry {
            id: edit
            width: content.width
            focus: true
            icon: "edit"
            label: "Edit Playlist"
            result: "edit"
            KeyNavigation.down: remove
        }
        Entry {
            id: remove
            width: content.width
            icon: "delete"
            label: "Delete Playlist"
            result: "delete"
            danger: true
            KeyNavigation.up: edit
            KeyNavigation.down: sheet.hasPin ? changePin : protect
        }
        Rectangle {
            width: parent.width
            height: 1
            color: sheet.colors.border
        }
        Entry {
            id: protect
            width: content.width
            visible: !sheet.hasPin
            icon: "lock"
            label: "Protect with PIN"
            result: "set_pin"
            KeyNavigation.up: remove
        }
        Entry {
            id: changePin
            width: content.width
            visible: sheet.hasPin
            icon: "vpn_key"
            label: "Change PIN"
            result: "change_pin"
            KeyNavigation.up: remove
            KeyNavigation.down: removePin
        }
        Entry {
            id: removePin
            width: content.width
            visible: sheet.hasPin
            icon: "lock_open"
            label: "Remove PIN Protection"
            result: "remove_pin"
            KeyNavigation.up: changePin
        }
    }
}
