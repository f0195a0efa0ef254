import QtQuick
import QtQuick.Controls
import Stellacast

// The short programme guide of one live channel, sliding up from the bottom.
FocusScope {
    id: sheet
    property var channel: ({})
    readonly property var colors: AppContainer.colors
    implicitHeight: content.implicitHeight + 40
    height: implicitHeight
    focus: true

    GuideController {
        id: guide
        container: AppContainer
        channel: sheet.channel
        Component.onCompleted: loadGuide()
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -16  // only the top corners show rounded
        radius: 16
        color: sheet.colors.surface
    }

    Column {
        id: content
        x: 24
        y: 20
        width: parent.width - 48
        spacing: 12
        Text {
            width: parent.width
            text: sheet.channel.name || ""
            elide: Text.ElideRight
            color: sheet.colors.textPrimary
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        Item {
            width: parent.width
            height: Math.min((sheet.Window.height || 800) / 2, Math.max(80, list.contentHeight))
            AccentSpinner {
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: guide.loading
            }
            Text {
                anchors.centerIn: parent
                visible: !guide.loading && guide.programmes.length === 0
                text: "No program guide available for this channel"
                color: sheet.colors.textSecondary
                font.pixelSize: 15
            }
            ListView {
                id: list
                anchors.fill: parent
                clip: true
                focus: true
                model: guide.programmes
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Column {
                    id: row
                    required property var modelData
                    required property int index
                    width: list.width
                    Rectangle {
                        visible: row.index > 0
                        width: parent.width
                        height: 16
                        color: "transparent"
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: sheet.colors.border
                        }
                    }
                    Row {
                        width: parent.width
                        Text {
                            width: 52
                            text: row.modelData.time
                            color: row.modelData.isNow ? sheet.colors.accent : sheet.colors.textSecondary
                            font.pixelSize: 14
                            font.weight: row.modelData.isNow ? Font.Bold : Font.Normal
                        }
                        Column {
                            width: parent.width - 52
                            spacing: 2
                            Row {
                                spacing: 8
                                width: parent.width
                                Text {
                                    width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                                    text: row.modelData.title
                                    elide: Text.ElideRight
                                    color: row.modelData.isNow ? "white" : Qt.alpha(sheet.colors.textPrimary, 0.8)
                                    font.pixelSize: 14
                                    font.weight: row.modelData.isNow ? Font.Bold : Font.Normal
                                }
                                Rectangle {
                                    id: badge
                                    visible: row.modelData.isNow
                                    width: nowText.implicitWidth + 10
                                    height: 18
                                    radius: 4
                                    color: sheet.colors.accent
                                    Text {
                                        id: nowText
                                        anchors.centerIn: parent
                                        text: "NOW"
                                        color: "white"
                                        font.pixelSize: 10
                                        font.weight: Font.Bold
                                    }
                                }
                            }
                            Text {
                                width: parent.width
                                visible: row.modelData.description !== ""
                                text: row.modelData.description
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: sheet.colors.textSecondary
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    }
}
