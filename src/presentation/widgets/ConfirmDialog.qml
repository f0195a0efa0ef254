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

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    modal: true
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
    background: Rectangle {
        radius: 12
        color: AppContainer.colors.surfaceRaised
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
            text: dialog.dialogs.cancelLabel
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        FilledButton {
            text: dialog.dialogs.confirmLabel
            danger: dialog.dialogs.destructive
            focus: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
