import QtQuick
import Stellacast

// Stands in for the parental control sheet until it is part of the app.
SettingsSheetFrame {
    objectName: "parentalSheetPlaceholder"
    title: "Parental Control"
    bodyHeight: 40
    Text {
        anchors.fill: parent
        text: "Parental control settings will appear here."
        color: AppContainer.colors.textSecondary
        font.pixelSize: 14
        wrapMode: Text.Wrap
    }
}
