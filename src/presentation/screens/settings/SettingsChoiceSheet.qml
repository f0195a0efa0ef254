import QtQuick
import QtQuick.Controls
import Stellacast

// A single-choice sheet of the settings screen; what it lists and stores is the controller's.
SettingsSheetFrame {
    id: sheet
    property string kind
    objectName: "settingsChoiceSheet"
    title: choice.title
    text: choice.text
    note: choice.note
    bodyHeight: choice.ready ? list.contentHeight + list.topMargin + list.bottomMargin : 60
    maxHeight: (Window.height > 0 ? Window.height : 720) * choice.heightFraction

    SettingsChoiceController {
        id: choice
        objectName: "settingsChoice"
        container: AppContainer
        kind: sheet.kind
    }

    AccentSpinner {
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: !choice.ready
    }
    ListView {
        id: list
        anchors.fill: parent
        visible: choice.ready
        clip: true
        focus: true
        // Room for the focused row's frame and glow.
        topMargin: 8
        bottomMargin: 8
        leftMargin: 16
        rightMargin: 16
        spacing: 4
        boundsBehavior: Flickable.StopAtBounds
        model: choice.rows
        currentIndex: Math.max(0, choice.rows.findIndex(r => r.value === choice.current))
        ScrollBar.vertical: ScrollBar {}
        delegate: SettingsChoiceRow {
            required property var modelData
            required property int index
            objectName: "choice_" + modelData.value
            width: list.width - list.leftMargin - list.rightMargin
            focus: ListView.isCurrentItem
            label: modelData.label
            subtitle: modelData.subtitle
            mark: modelData.swatch !== undefined && modelData.swatch !== null ? "swatch" : "radio"
            swatch: mark === "swatch" ? modelData.swatch : "transparent"
            selected: modelData.value === choice.current
            onActivated: {
                list.currentIndex = index;
                choice.choose(modelData.value);
            }
        }
    }
}
