import QtQuick

// Shows a video surface made elsewhere (by a player session or the mini player) by taking it
// in as its child, filling this item. The live preview and the full player hand the same
// surface back and forth; whichever host is active last holds it.
Item {
    id: host
    property Item surface: null
    property bool active: true

    function attach() {
        if (!host.active || !host.surface)
            return;
        host.surface.parent = host;
        host.surface.anchors.fill = host;
        host.surface.visible = true;
    }
    onSurfaceChanged: attach()
    onActiveChanged: {
        if (active)
            attach();
        else if (surface && surface.parent === host)
            surface.visible = false;
    }
    Component.onCompleted: attach()
}
