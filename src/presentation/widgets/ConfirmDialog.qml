import QtQuick
import QtQuick.Controls
import Stellacast

// The confirmation dialog of AppDialogs: a cancel button and a confirming button. Closing it
// any other way (Escape, or a click outside where the question allows it) answers no.
Dialog {
    id: dialog
    required property AppDialogs dialogs
    // Whether the question on screen has had its answer; a close without one answers no.
    property bool answered: false

    function sync() {
        if (dialogs.open && !visible) {
            answered = false;
            open();
        }
    }

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    modal: true
    title: dialogs.title
    closePolicy: dialogs.dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside
                                     : Popup.CloseOnEscape
    onAccepted: {
        answered = true;
        dialogs.answer(true);
    }
    onRejected: {
        answered = true;
        dialogs.answer(false);
    }
    onClosed: {
        if (!answered)
            dialogs.answer(false);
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
            focus: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
