import QtQuick

// The white frame around a dialog button that has the keys, drawn as TvFocusHighlight draws
// it on the screens (a dialog's button box lays its buttons out itself, so they are not wrapped).
Rectangle {
    anchors.fill: parent
    anchors.margins: -4
    radius: 14
    color: "transparent"
    border.width: 3
    border.color: "white"
    visible: parent.activeFocus
}
