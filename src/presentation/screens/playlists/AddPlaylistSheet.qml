pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Stellacast

// The add/edit sheet of a playlist. It may take the whole height; what does not fit scrolls,
// and the focused control is always scrolled into view.
FocusScope {
    id: sheet
    property string playlistId: ""
    readonly property var colors: AppContainer.colors
    readonly property real maxHeight: (parent && parent.parent ? parent.parent.height : 720) - 16
    height: Math.min(maxHeight, content.implicitHeight + 48)
    focus: true

    AddPlaylistSheetController {
        id: form
        container: AppContainer
        playlistId: sheet.playlistId
    }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: -16
        radius: 16
        color: sheet.colors.surface
    }
    MouseArea {
        anchors.fill: parent
    }

    // The controls in their order on screen, for Up and Down.
    function order() {
        const all = [typeChoice, nameField, urlField, useXtream, serverField, userField,
                     passwordField, saveButton];
        return all.filter(item => item.visible && (item.parent ? item.parent.visible : true));
    }
    function move(from, step) {
        const items = order();
        const at = items.indexOf(from);
        const next = items[at + step];
        if (next && next.takeFocus)
            next.takeFocus();
        else if (next)
            next.forceActiveFocus();
    }
    function reveal(item) {
        const y = item.mapToItem(content, 0, 0).y;
        if (y < flick.contentY)
            flick.contentY = Math.max(0, y - 12);
        else if (y + item.height > flick.contentY + flick.height)
            flick.contentY = Math.min(content.implicitHeight + 48 - flick.height,
                                      y + item.height - flick.height + 12);
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: Math.max(24, (sheet.width - 640) / 2)
            y: 24
            width: Math.min(sheet.width - 48, 640)
            spacing: 14

            Text {
                width: parent.width
                text: form.editing ? "Edit Playlist" : "Add Playlist"
                color: sheet.colors.textPrimary
                font.pixelSize: 22
                font.weight: Font.Bold
            }

            // The two-segment type choice.
            FocusScope {
                id: typeChoice
                width: parent.width
                height: 50
                focus: true
                onActiveFocusChanged: if (activeFocus)
                    sheet.reveal(typeChoice)
                Keys.onDownPressed: sheet.move(typeChoice, 1)
                Row {
                    anchors.fill: parent
                    spacing: 8
                    Repeater {
                        id: segments
                        model: [{
                                "label": "M3U URL",
                                "xtream": false
                            }, {
                                "label": "Xtream Codes",
                                "xtream": true
                            }]
                        delegate: TvFocusHighlight {
                            id: segment
                            required property var modelData
                            required property int index
                            width: (typeChoice.width - 8) / 2
                            height: 50
                            radius: 10
                            focus: index === (form.xtream ? 1 : 0)
                            readonly property bool chosen: form.xtream === modelData.xtream
                            Keys.onLeftPressed: if (index === 1)
                                segments.itemAt(0).forceActiveFocus()
                            Keys.onRightPressed: if (index === 0)
                                segments.itemAt(1).forceActiveFocus()
                            Button {
                                anchors.fill: parent
                                focus: true
                                flat: true
                                topInset: 0
                                bottomInset: 0
                                onClicked: form.xtream = segment.modelData.xtream
                                Keys.onReturnPressed: clicked()
                                Keys.onEnterPressed: clicked()
                                background: Rectangle {
                                    radius: 10
                                    color: segment.chosen ? sheet.colors.accent : sheet.colors.background
                                    border.width: segment.chosen ? 0 : 1
                                    border.color: sheet.colors.border
                                }
                                contentItem: Text {
                                    text: segment.modelData.label
                                    horizontalAlignment: Text.AlignHCenter
                                    verticalAlignment: Text.AlignVCenter
                                    color: segment.chosen ? "white" : sheet.colors.textPrimary
                                    font.pixelSize: 15
                                    font.weight: Font.DemiBold
                                }
                            }
                        }
                    }
                }
            }

            SheetTextField {
                id: nameField
                width: parent.width
                label: "Playlist Name"
                placeholder: "Leave empty for a random name"
                text: form.name
                onEdited: text => form.name = text
                onAccepted: sheet.move(nameField, 1)
                onFocused: sheet.reveal(nameField)
                onMoveUp: sheet.move(nameField, -1)
                onMoveDown: sheet.move(nameField, 1)
            }

            Column {
                width: parent.width
                spacing: 14
                visible: !form.xtream

                SheetTextField {
                    id: urlField
                    width: parent.width
                    label: "M3U URL"
                    placeholder: "http://example.com/playlist.m3u"
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    text: form.url
                    onEdited: text => form.url = text
                    onAccepted: form.save()
                    onFocused: sheet.reveal(urlField)
                    onMoveUp: sheet.move(urlField, -1)
                    onMoveDown: sheet.move(urlField, 1)
                }

                // The offer to use the account found in the address.
                Rectangle {
                    width: parent.width
                    visible: form.linkDetected
                    height: visible ? offer.implicitHeight + 28 : 0
                    radius: 12
                    color: sheet.colors.surfaceRaised
                    border.color: sheet.colors.accent
                    Column {
                        id: offer
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 6
                        Text {
                            width: parent.width
                            text: "This link has Xtream Codes credentials in it."
                            color: sheet.colors.textPrimary
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Text {
                            width: parent.width
                            text: "Host: " + form.detectedHost
                            color: sheet.colors.textSecondary
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: "User: " + form.detectedUser
                            color: sheet.colors.textSecondary
                            font.pixelSize: 13
                            elide: Text.ElideRight
                        }
                        FramedButton {
                            id: useXtream
                            width: parent.width
                            text: "Use Xtream Codes instead (faster, real categories)"
                            onClicked: {
                                form.useDetectedAccount();
                                serverField.takeFocus();
                            }
                            onActiveFocusChanged: if (activeFocus)
                                sheet.reveal(useXtream)
                            Keys.onUpPressed: sheet.move(useXtream, -1)
                            Keys.onDownPressed: sheet.move(useXtream, 1)
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 14
                visible: form.xtream

                SheetTextField {
                    id: serverField
                    width: parent.width
                    label: "Server URL (http://host:port)"
                    placeholder: "http://host:port"
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    text: form.server
                    onEdited: text => form.server = text
                    onAccepted: sheet.move(serverField, 1)
                    onFocused: sheet.reveal(serverField)
                    onMoveUp: sheet.move(serverField, -1)
                    onMoveDown: sheet.move(serverField, 1)
                }
                SheetTextField {
                    id: userField
                    width: parent.width
                    label: "Username"
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    text: form.username
                    onEdited: text => form.username = text
                    onAccepted: sheet.move(userField, 1)
                    onFocused: sheet.reveal(userField)
                    onMoveUp: sheet.move(userField, -1)
                    onMoveDown: sheet.move(userField, 1)
                }
                SheetTextField {
                    id: passwordField
                    width: parent.width
                    label: "Password"
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData
                    text: form.password
                    onEdited: text => form.password = text
                    onAccepted: form.save()
                    onFocused: sheet.reveal(passwordField)
                    onMoveUp: sheet.move(passwordField, -1)
                    onMoveDown: sheet.move(passwordField, 1)
                }
            }

            // The error box.
            Rectangle {
                width: parent.width
                visible: form.error !== ""
                height: visible ? Math.max(44, errorText.implicitHeight + 24) : 0
                radius: 10
                color: Qt.rgba(sheet.colors.danger.r, sheet.colors.danger.g,
                               sheet.colors.danger.b, 0.15)
                border.color: sheet.colors.danger
                MaterialIcon {
                    id: errorIcon
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "error_outline"
                    size: 20
                    color: sheet.colors.danger
                }
                Text {
                    id: errorText
                    objectName: "sheetError"
                    anchors.left: errorIcon.right
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: form.error
                    color: sheet.colors.textPrimary
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
            }

            FramedButton {
                id: saveButton
                width: parent.width
                text: form.editing ? "Save Changes" : "Save Playlist"
                busy: form.saving
                onClicked: form.save()
                onActiveFocusChanged: if (activeFocus)
                    sheet.reveal(saveButton)
                Keys.onUpPressed: sheet.move(saveButton, -1)
            }
        }
    }
}
