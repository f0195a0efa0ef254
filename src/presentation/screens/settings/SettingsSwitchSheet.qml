import QtQuick
import QtQuick.Controls
import Stellacast

// An on/off sheet of the settings screen: a text, an information line and one switch.
SettingsSheetFrame {
    id: sheet
    property string kind
    objectName: "settingsSwitchSheet"
    title: toggle.title
    text: toggle.text
    note: toggle.info
    bodyHeight: 60

    SettingsSwitchController {
        id: toggle
        objectName: "settingsSwitch"
        container: AppContainer
        kind: sheet.kind
    }

    TvFocusHighlight {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 56
        radius: 10
        focus: true
        // A full-width row zooms less than a tile, so it stays inside the sheet.
        scale: focused ? 1.02 : 1.0
        Rectangle {
            id: face
            anchors.fill: parent
            radius: 8
            focus: true
            color: AppContainer.colors.surfaceRaised
            Keys.onReturnPressed: toggle.toggle()
            Keys.onEnterPressed: toggle.toggle()
            Keys.onSpacePressed: toggle.toggle()
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    face.forceActiveFocus();
                    toggle.toggle();
                }
            }
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: control.left
                anchors.verticalCenter: parent.verticalCenter
                text: toggle.switchLabel
                color: AppContainer.colors.textPrimary
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            Switch {
                id: control
                objectName: "settingsSwitchControl"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                focusPolicy: Qt.NoFocus
                checked: toggle.checked
                // The switch shows the stored value; a click asks the controller.
                onToggled: {
                    checked = Qt.binding(() => toggle.checked);
                    toggle.toggle();
                }
            }
        }
    }
}
