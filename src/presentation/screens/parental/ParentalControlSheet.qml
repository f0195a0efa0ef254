import QtQuick
import QtQuick.Controls
import Stellacast

// The parental control sheet: what the PIN protects, and setting, changing or removing it.
FocusScope {
    id: sheet
    readonly property var colors: AppContainer.colors
    // Room below the buttons for the notices that the actions show.
    implicitHeight: content.implicitHeight + 48 + 56
    height: implicitHeight
    focus: true

    ParentalControlSheetController {
        id: parental
        container: AppContainer
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -16
        radius: 16
        color: sheet.colors.surface
    }
    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: content
        x: Math.max(24, (sheet.width - 560) / 2)
        y: 24
        width: Math.min(sheet.width - 48, 560)
        spacing: 16

        Text {
            width: parent.width
            text: "Parental Control"
            color: sheet.colors.textPrimary
            font.pixelSize: 22
            font.weight: Font.Bold
        }
        AccentSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: parental.reading
        }
        Text {
            width: parent.width
            visible: !parental.reading
            text: parental.statusText
            color: sheet.colors.textSecondary
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        FramedButton {
            id: mainButton
            objectName: "parentalMainButton"
            width: parent.width
            visible: !parental.reading
            focus: true
            icon: "lock"
            text: parental.mainLabel
            onClicked: parental.mainAction()
            KeyNavigation.down: removeButton
        }
        FramedButton {
            id: removeButton
            objectName: "parentalRemoveButton"
            width: parent.width
            visible: !parental.reading && parental.hasPin
            filled: false
            danger: true
            icon: "lock_open"
            text: "Remove PIN"
            onClicked: parental.removePin()
            KeyNavigation.up: mainButton
        }
    }
    // The sheet opens before the PIN state is known; the first button takes the keys once shown.
    Connections {
        target: parental
        function onChanged() {
            if (!removeButton.visible && removeButton.activeFocus)
                mainButton.forceActiveFocus();
        }
    }
}
