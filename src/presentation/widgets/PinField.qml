import QtQuick
import QtQuick.Controls
import Stellacast

// One obscured, centred PIN field inside the focus frame: digits only, at most maxLength.
TvFocusHighlight {
    id: frame
    property alias text: field.text
    property alias placeholder: field.placeholderText
    property alias maxLength: field.maximumLength
    property string bullet: "●"
    property bool fieldEnabled: true
    signal edited(string text)
    signal accepted

    radius: 10
    implicitHeight: 56
    function takeFocus() {
        field.forceActiveFocus();
    }

    TextField {
        id: field
        anchors.fill: parent
        focus: true
        enabled: frame.fieldEnabled
        echoMode: TextInput.Password
        passwordCharacter: frame.bullet
        horizontalAlignment: TextInput.AlignHCenter
        verticalAlignment: TextInput.AlignVCenter
        inputMethodHints: Qt.ImhDigitsOnly
        validator: RegularExpressionValidator {
            regularExpression: /[0-9]*/
        }
        font.pixelSize: 22
        font.letterSpacing: 6
        color: AppContainer.colors.textPrimary
        placeholderTextColor: AppContainer.colors.textSecondary
        background: Rectangle {
            radius: 10
            color: AppContainer.colors.background
            border.width: 1
            border.color: field.activeFocus ? AppContainer.colors.accent : AppContainer.colors.border
        }
        onTextEdited: frame.edited(text)
        onAccepted: frame.accepted()
    }
}
