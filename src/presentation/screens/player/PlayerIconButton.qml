import QtQuick
import QtQuick.Controls
import Stellacast

// A round icon button of the player's overlay. Keys reach the screen's rules first; Enter,
// Return and Space activate it.
TvFocusHighlight {
    id: frame
    property string icon
    property string tip
    property color iconColor: "white"
    property PlayerScreenController player
    signal clicked
    signal moveRequested(int step)
    signal verticalRequested(int step)

    circle: true
    width: 52
    height: 52

    AbstractButton {
        id: button
        anchors.fill: parent
        focus: true
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        onClicked: frame.clicked()
        ToolTip.visible: hovered && frame.tip !== ""
        ToolTip.text: frame.tip
        ToolTip.delay: 500
        background: Rectangle {
            radius: width / 2
            color: button.down ? Qt.rgba(1, 1, 1, 0.25) : (button.hovered ? Qt.rgba(1, 1, 1, 0.15) : Qt.rgba(0, 0, 0, 0.35))
        }
        contentItem: MaterialIcon {
            name: frame.icon
            size: 26
            color: frame.iconColor
        }
        Keys.onPressed: event => {
            if (frame.player && frame.player.handleKey(event.key, PlayerScreenController.Button)) {
                event.accepted = true;
                return;
            }
            switch (event.key) {
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Space:
                if (!event.isAutoRepeat)
                    frame.clicked();
                event.accepted = true;
                break;
            case Qt.Key_Left:
                frame.moveRequested(-1);
                event.accepted = true;
                break;
            case Qt.Key_Right:
                frame.moveRequested(1);
                event.accepted = true;
                break;
            case Qt.Key_Up:
                frame.verticalRequested(-1);
                event.accepted = true;
                break;
            case Qt.Key_Down:
                frame.verticalRequested(1);
                event.accepted = true;
                break;
            }
        }
    }
}
