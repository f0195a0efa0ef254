import QtQuick
import QtQuick.Controls
import Stellacast

// A labelled one-line text field of a sheet, inside the focus frame. Typing and pasting work as
// in any text field; Up and Down are left to the sheet, which moves between its controls.
Column {
    id: root
    property alias label: caption.text
    property alias text: field.text
    property alias placeholder: field.placeholderText
    property alias echoMode: field.echoMode
    property alias inputMethodHints: field.inputMethodHints
    property alias fieldEnabled: field.enabled
    signal edited(string text)
    signal accepted
    signal moveUp
    signal moveDown
    signal focused

    function takeFocus() {
        field.forceActiveFocus();
    }

    spacing: 6
    Text {
        id: caption
        width: parent.width
        color: AppContainer.colors.textSecondary
        font.pixelSize: 13
        elide: Text.ElideRight
    }
    TvFocusHighlight {
        id: frame
        width: parent.width
        height: 50
        radius: 10
        Keys.onUpPressed: root.moveUp()
        Keys.onDownPressed: root.moveDown()
        onActiveFocusChanged: if (activeFocus)
            root.focused()
        TextField {
            id: field
            objectName: root.label
            anchors.fill: parent
            focus: true
            color: AppContainer.colors.textPrimary
            placeholderTextColor: AppContainer.colors.textSecondary
            selectByMouse: true
            font.pixelSize: 15
            leftPadding: 14
            rightPadding: 14
            verticalAlignment: TextInput.AlignVCenter
            background: Rectangle {
                radius: 10
                color: AppContainer.colors.background
                border.width: 1
                border.color: field.activeFocus ? AppContainer.colors.accent : AppContainer.colors.border
            }
            onTextEdited: root.edited(text)
            onAccepted: root.accepted()
        }
    }
}
