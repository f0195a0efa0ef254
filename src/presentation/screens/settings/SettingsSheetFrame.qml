import QtQuick
import QtQuick.Layouts
import Stellacast

// The frame of the settings sheets: the surface with rounded top corners, a grab handle, the
// title, an optional text above the body and an optional note under it. The sheet's height
// follows its content up to maxHeight; a fixed fraction of the window can be asked instead.
FocusScope {
    id: frame
    property string title
    property string text
    property string note
    // The body's wanted height (a list's content height, for instance).
    property real bodyHeight: 0
    property real maxHeight: (Window.height > 0 ? Window.height : 720) * 0.9
    // When above zero: the sheet takes this height whatever its content.
    property real fixedHeight: 0
    default property alias body: bodyArea.data
    readonly property real bodyAvailable: bodyArea.height

    readonly property real chrome: column.implicitHeight - bodyArea.Layout.preferredHeight + 2 * 20
    implicitHeight: fixedHeight > 0 ? fixedHeight : Math.min(maxHeight, chrome + bodyHeight)
    height: implicitHeight
    focus: true

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -16  // only the top corners show rounded
        radius: 16
        color: AppContainer.colors.surface
        MouseArea {
            anchors.fill: parent  // clicks on the sheet itself do not close it
        }
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: 40
        height: 4
        radius: 2
        color: AppContainer.colors.border
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 20
        anchors.bottomMargin: 20
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: frame.title
            color: AppContainer.colors.textPrimary
            font.pixelSize: 20
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Text {
            Layout.fillWidth: true
            visible: frame.text !== ""
            text: frame.text
            color: AppContainer.colors.textSecondary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Item {
            id: bodyArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: frame.bodyHeight
            Layout.minimumHeight: Math.min(frame.bodyHeight, 60)
        }
        Text {
            Layout.fillWidth: true
            visible: frame.note !== ""
            text: frame.note
            color: AppContainer.colors.textSecondary
            font.pixelSize: 13
            font.italic: true
            wrapMode: Text.Wrap
        }
    }
}
