import QtQuick
import QtQuick.Controls
import Stellacast

// A PIN dialog in a box of its own over everything; a click beside the box does not close it
// (Escape does, as Cancel). Its controller checks and submits.
FocusScope {
    id: dialog
    required property PinDialogController controller
    readonly property var colors: AppContainer.colors
    height: parent && parent.parent ? parent.parent.height : 480
    focus: true

    // Swallows clicks beside the box.
    MouseArea {
        anchors.fill: parent
    }

    Connections {
        target: dialog.controller
        function onRefocus() {
            first.takeFocus();
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, box.height + 32)
        interactive: contentHeight > height
        clip: true

        Rectangle {
            id: box
            width: Math.min(420, dialog.width - 32)
            height: content.implicitHeight + 48
            x: (dialog.width - width) / 2
            y: Math.max(16, (parent.height - height) / 2)
            radius: 16
            color: dialog.colors.surfaceRaised
            border.color: dialog.colors.border

            Column {
                id: content
                x: 24
                y: 24
                width: parent.width - 48
                spacing: 14

                Text {
                    width: parent.width
                    text: dialog.controller.title
                    color: dialog.colors.textPrimary
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: dialog.controller.message
                    color: dialog.colors.textSecondary
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                }
                PinField {
                    id: first
                    objectName: "pinField"
                    width: parent.width
                    focus: true
                    text: dialog.controller.pin
                    placeholder: dialog.controller.firstHint
                    maxLength: dialog.controller.maxLength
                    bullet: dialog.controller.bullet
                    fieldEnabled: !dialog.controller.busy
                    onEdited: text => dialog.controller.pin = text
                    onAccepted: dialog.controller.enterInFirstField()
                    KeyNavigation.down: second.visible ? second : mainButton
                }
                PinField {
                    id: second
                    objectName: "confirmPinField"
                    width: parent.width
                    visible: dialog.controller.confirmField
                    text: dialog.controller.confirmPin
                    placeholder: dialog.controller.secondHint
                    maxLength: dialog.controller.maxLength
                    bullet: dialog.controller.bullet
                    fieldEnabled: !dialog.controller.busy
                    onEdited: text => dialog.controller.confirmPin = text
                    onAccepted: dialog.controller.submit()
                    KeyNavigation.up: first
                    KeyNavigation.down: mainButton
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: dialog.controller.error
                    color: dialog.colors.danger
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
                // Stacked: the main button full width, "Cancel" below it; else side by side.
                Grid {
                    width: parent.width
                    columns: dialog.controller.stackedButtons ? 1 : 2
                    spacing: 10
                    layoutDirection: Qt.RightToLeft
                    FramedButton {
                        id: mainButton
                        width: dialog.controller.stackedButtons ? parent.width
                                                                : (parent.width - 10) / 2
                        text: dialog.controller.submitLabel
                        busy: dialog.controller.busy
                        onClicked: dialog.controller.submit()
                        KeyNavigation.up: second.visible ? second : first
                        KeyNavigation.down: dialog.controller.stackedButtons ? cancelButton : null
                        KeyNavigation.left: dialog.controller.stackedButtons ? null : cancelButton
                    }
                    FramedButton {
                        id: cancelButton
                        width: mainButton.width
                        filled: false
                        text: "Cancel"
                        visible: !dialog.controller.stackedButtons || !dialog.controller.busy
                        buttonEnabled: !dialog.controller.busy
                        onClicked: dialog.controller.cancel()
                        KeyNavigation.up: dialog.controller.stackedButtons ? mainButton
                                                                          : (second.visible ? second : first)
                        KeyNavigation.right: dialog.controller.stackedButtons ? null : mainButton
                    }
                }
            }
        }
    }
}
