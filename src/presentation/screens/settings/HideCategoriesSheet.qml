import QtQuick
import QtQuick.Controls
import Stellacast

// The hide-categories sheet of one section: one check box row per category.
SettingsSheetFrame {
    id: sheet
    property string section
    property string label
    objectName: "hideCategoriesSheet"
    title: hide.title
    fixedHeight: (Window.height > 0 ? Window.height : 720) * 0.7

    HideCategoriesController {
        id: hide
        objectName: "hideCategories"
        container: AppContainer
        section: sheet.section
        label: sheet.label
    }

    AccentSpinner {
        anchors.centerIn: parent
        width: 28
        height: 28
        visible: hide.loading
    }
    Text {
        anchors.centerIn: parent
        width: parent.width
        visible: !hide.loading && hide.rows.length === 0
        text: "No categories yet \u2014 add a playlist first."
        color: AppContainer.colors.textSecondary
        font.pixelSize: 15
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    ListView {
        id: list
        anchors.fill: parent
        visible: !hide.loading
        clip: true
        focus: true
        // Room for the focused row's frame and glow.
        topMargin: 8
        bottomMargin: 8
        leftMargin: 16
        rightMargin: 16
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: hide.rows
        ScrollBar.vertical: ScrollBar {}
        delegate: SettingsChoiceRow {
            required property var modelData
            required property int index
            objectName: "choice_" + modelData.name
            width: list.width - list.leftMargin - list.rightMargin
            focus: ListView.isCurrentItem
            mark: "check"
            label: modelData.name
            subtitle: modelData.subtitle
            selected: modelData.hidden
            onActivated: {
                list.currentIndex = index;
                hide.toggle(index);
            }
        }
    }
}
