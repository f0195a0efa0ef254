import QtQuick
import QtQuick.Controls
import Stellacast

// The confirmation dialog of AppDialogs: a cancel button and a confirming button. It reports
// its buttons and its closing to the service, which decides what a close without an answer means.
Dialog {
    id: dialog
    required property AppDialogs dialogs
    // The question this dialog is showing.
    property int questionId: 0

    function sync() {
        if (dialogs.open && !visible) {
            questionId = dialogs.questionId;
            open();
        }
    }

    // Opens with the keys on the confirming button, so Enter answers at once and the arrows
    // move between the two buttons.
    onOpened: confirmButton.forceActiveFocus()

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    modal: true
    // The style's own scrim is made for its dark theme and pales a light palette: a dark one
    // sets the dialog off on every palette.
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    title: dialogs.title
    closePolicy: dialogs.dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside
                                     : Popup.CloseOnEscape
    onAccepted: dialogs.answer(questionId, true)
    onRejected: dialogs.answer(questionId, false)
    onClosed: {
        dialogs.closed(questionId);
        Qt.callLater(sync);
    }
    Connections {
        target: dialog.dialogs
        function onChanged() {
            Qt.callLater(dialog.sync);
        }
    }
    // The edge keeps the card apart from a screen of the same shade under the scrim.
    background: Rectangle {
        radius: 12
        color: AppContainer.colors.surfaceRaised
        border.width: 1
        border.color: AppContainer.colors.border
    }

    // The title on the dialog's own colour (the style's header band would be a shade darker).
    header: Label {
        text: dialog.title
        visible: text !== ""
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        bottomPadding: 4
        font.pixelSize: 16
        font.weight: Font.Bold
        color: AppContainer.colors.textPrimary
        elide: Text.ElideRight
        background: null
    }

    Label {
        width: parent.width
        text: dialog.dialogs.message
        wrapMode: Text.Wrap
        color: AppContainer.colors.textSecondary
    }

    footer: DialogButtonBox {
        background: null
        OutlinedButton {
            id: cancelButton
            text: dialog.dialogs.cancelLabel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            Keys.onRightPressed: confirmButton.forceActiveFocus()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            DialogFocusFrame {}
        }
        FilledButton {
            id: confirmButton
            text: dialog.dialogs.confirmLabel
            danger: dialog.dialogs.destructive
            focus: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            Keys.onLeftPressed: cancelButton.forceActiveFocus()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            DialogFocusFrame {}
        }
    }
}
