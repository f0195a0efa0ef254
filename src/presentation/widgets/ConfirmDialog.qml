import QtQuick
import QtQuick.Controls
import Stellacast

// The confirmation dialog of AppDialogs: a cancel button and a confirming button. Closing it
// any other way answers no.
Dialog {
    id: dialog
    required property AppDialogs dialogs

    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    modal: true
    visible: dialogs.open
    title: dialogs.title
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onRejected: dialogs.answer(false)
    onAccepted: dialogs.answer(true)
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
