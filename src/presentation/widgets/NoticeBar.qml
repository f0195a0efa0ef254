import QtQuick
import QtQuick.Controls
import Stellacast

// The notice line at the bottom of the window, with a spinner while work runs or an "OK"
// button that dismisses it.
Item {
    id: bar
    required property AppNotices notices
    height: 64
    visible: opacity > 0
    opacity: notices.showing ? 1 : 0
    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    // At most 70 % of the window wide, so a long notice wraps rather than covering what the
    // screens keep in their bottom corners (the home screen's clock).
    readonly property real widest: Math.round(bar.width * 0.7)

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(row.implicitWidth + 48, bar.widest)
        height: Math.max(label.implicitHeight, ok.visible ? 36 : 0) + 24
        radius: 8
        color: AppContainer.colors.surfaceRaised
        border.color: AppContainer.colors.border
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            AccentSpinner {
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.notices.spinner
                width: 18
                height: 18
            }
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, bar.widest - 48 - (bar.notices.spinner ? 30 : 0)
                                - (ok.visible ? ok.width + 12 : 0))
                text: bar.notices.text
                color: AppContainer.colors.textPrimary
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                id: ok
                anchors.verticalCenter: parent.verticalCenter
                visible: bar.notices.okButton
                flat: true
                focusPolicy: Qt.NoFocus
                text: "OK"
                onClicked: bar.notices.dismiss()
            }
        }
    }
}
