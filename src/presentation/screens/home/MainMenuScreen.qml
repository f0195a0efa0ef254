import QtQuick
import Stellacast

// The home screen: the layout HomeLayoutController holds, redrawn from scratch when it changes.
// The three layouts share one controller for what their entries do.
FocusScope {
    id: screen
    // Whether the home screen is the screen on top.
    property bool shown: true
    // A browse section chosen: "live", "movie" or "series".
    signal openSection(string category)

    MainMenuController {
        id: menuController
        objectName: "mainMenuController"
        container: AppContainer
        shown: screen.shown
        onOpenSection: category => screen.openSection(category)
    }
    DeviceInfo {
        id: deviceInfo
        container: AppContainer
    }
    Component.onDestruction: menuController.shown = false

    Rectangle {
        anchors.fill: parent
        color: AppContainer.colors.background
        gradient: Gradient {
            GradientStop {
                position: 0
                color: AppContainer.colors.background
            }
            GradientStop {
                position: 1
                color: Qt.tint(AppContainer.colors.background, Qt.alpha(AppContainer.colors.accent, 0.08))
            }
        }
    }

    Loader {
        id: loader
        objectName: "homeLayoutLoader"
        anchors.fill: parent
        focus: true
        sourceComponent: AppContainer.homeLayout.layout === "dashboard" ? dashboard
                       : AppContainer.homeLayout.layout === "rail" ? rail : classic
    }

    Component {
        id: classic
        ClassicHomeLayout {
            objectName: "classicHome"
            controller: menuController
            device: deviceInfo
            focus: true
        }
    }
    Component {
        id: dashboard
        DashboardHomeLayout {
            objectName: "dashboardHome"
            controller: menuController
            device: deviceInfo
            focus: true
        }
    }
    Component {
        id: rail
        RailHomeLayout {
            objectName: "railHome"
            controller: menuController
            device: deviceInfo
            focus: true
        }
    }
}
