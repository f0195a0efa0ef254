import QtQuick
import QtQuick.Controls
import Stellacast

// The audio or subtitle picker: one radio row per choice (maps with "label" and "value"), the
// current value checked, and "Cancel". Choosing a row reports it and closes the dialog.
Dialog {
    id: picker
    property var choices: []
    property string current
    // Takes the focus back when the picker closes: the button that opened it.
    property Item returnFocus: null
    signal chosen(string value)

    onClosed: {
        if (returnFocus && returnFocus.visible)
            returnFocus.forceActiveFocus();
    }

    anchors.centerIn: Overlay.overlay
    width: 320
    modal: true
    // The style's own scrim is made for its dark theme and pales a light palette: a dark one
    // sets the dialog off on every palette.
    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 12
        color: AppContainer.colors.surfaceRaised
        border.width: 1
        border.color: AppContainer.colors.border
    }
    header: Text {
        padding: 20
        bottomPadding: 8
        text: picker.title
        color: AppContainer.colors.textPrimary
        font.pixelSize: 18
        font.weight: Font.Bold
    }
    onOpened: {
        let index = 0;
        for (let i = 0; i < choices.length; ++i)
            if (choices[i].value === current) {
                index = i;
                break;
            }
        rows.currentIndex = index;
        rows.forceActiveFocus();
    }

    ListView {
        id: rows
        implicitHeight: Math.min(contentHeight, 360)
        width: parent.width
        clip: true
        focus: true
        model: picker.choices
        keyNavigationWraps: false
        currentIndex: 0
        delegate: TvFocusHighlight {
            id: row
            required property var modelData
            required property int index
            width: rows.width
            height: 46
            radius: 8
            scale: 1
            focus: ListView.isCurrentItem
            RadioButton {
                id: radio
                anchors.fill: parent
                focus: true
                text: row.modelData.label
                contentItem: Text {
                    leftPadding: radio.indicator.width + radio.spacing
                    verticalAlignment: Text.AlignVCenter
                    text: radio.text
                    color: AppContainer.colors.textPrimary
                    font.pixelSize: 15
                }
                checked: row.modelData.value === picker.current
                onClicked: picker.choose(row.modelData.value)
                Keys.onReturnPressed: picker.choose(row.modelData.value)
                Keys.onEnterPressed: picker.choose(row.modelData.value)
            }
        }
        Keys.onDownPressed: event => {
            if (currentIndex < count - 1)
                incrementCurrentIndex();
            else
                cancelButton.forceActiveFocus();
        }
    }

    function choose(value) {
        picker.chosen(value);
        picker.close();
    }

    footer: Item {
        implicitHeight: 66
        TvFocusHighlight {
            anchors.right: parent.right
            anchors.rightMargin: 18
            anchors.verticalCenter: parent.verticalCenter
            width: 110
            height: 50
            radius: 8
            OutlinedButton {
                id: cancelButton
                objectName: "pickerCancel"
                anchors.fill: parent
                focus: true
                text: "Cancel"
                onClicked: picker.close()
                Keys.onReturnPressed: picker.close()
                Keys.onEnterPressed: picker.close()
                Keys.onUpPressed: rows.forceActiveFocus()
            }
        }
    }
}
