import QtQuick
import Qt5Compat.GraphicalEffects
import Stellacast

// A logo or poster loaded in the background and decoded at decodeWidth. Until it is ready, and
// when there is none or it fails, the fall-back icon shows, so a slow image never holds a row.
Item {
    id: box
    property string source
    property int decodeWidth: 44
    property string fallbackIcon: "tv"
    property int fillMode: Image.PreserveAspectFit
    property real radius: 0
    // The colour around the box, when it is one plain colour: the corners are then rounded by
    // covering them with it instead of through an offscreen layer, which a long grid would pay
    // for on every tile it creates. The cover reaches 3 pixels beyond the box.
    property color cornerColor: "transparent"
    readonly property bool coversCorners: radius > 0 && cornerColor.a > 0
    // How long (ms) the box must keep a source before the picture is asked for; 0 asks at once.
    // A list paged with a held key passes most rows within a frame or two: their pictures would
    // keep the decoder busy for rows already gone, and take the processor from the scrolling.
    property int settleMs: 0
    property string requestedSource: ""
    property bool created: false

    function request() {
        if (settleMs > 0 && source !== "") {
            requestedSource = "";
            settle.restart();
        } else {
            settle.stop();
            requestedSource = source;
        }
    }
    onSourceChanged: if (created) request()
    Component.onCompleted: {
        created = true;
        request();
    }
    Timer {
        id: settle
        interval: box.settleMs
        onTriggered: box.requestedSource = box.source
    }

    Rectangle {
        anchors.fill: parent
        radius: box.radius
        color: AppContainer.colors.surfaceRaised
        visible: image.status !== Image.Ready
        MaterialIcon {
            anchors.centerIn: parent
            name: box.fallbackIcon
            size: Math.min(box.width, box.height) * 0.6
            color: AppContainer.colors.textSecondary
        }
    }
    Image {
        id: image
        anchors.fill: parent
        source: box.requestedSource
        asynchronous: true
        fillMode: box.fillMode
        sourceSize.width: box.decodeWidth
        clip: fillMode === Image.PreserveAspectCrop
        visible: status === Image.Ready
        // Rounded corners for pictures that fill their box (posters).
        layer.enabled: box.radius > 0 && !box.coversCorners && visible
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: image.width
                height: image.height
                radius: box.radius
            }
        }
    }
    Rectangle {
        readonly property real cover: 3
        visible: box.coversCorners && image.visible
        anchors.fill: parent
        anchors.margins: -cover
        // A border's inner corners are rounded by the radius less its width.
        radius: box.radius + cover
        color: "transparent"
        border.width: cover
        border.color: box.cornerColor
    }
}
