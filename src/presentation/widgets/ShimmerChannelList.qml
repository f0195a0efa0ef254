import QtQuick
import Stellacast

// Placeholder rows while a channel list loads: an icon square and a name bar per row.
Item {
    id: list
    property int count: 6
    implicitHeight: rows.implicitHeight + 18

    Column {
        id: rows
        x: 10
        y: 9
        width: list.width - 20
        Repeater {
            model: Math.max(0, list.count)
            Item {
                width: rows.width
                height: 22 + 12
                ShimmerBox {
                    id: icon
                    y: 6
                    width: 22
                    height: 22
                    radius: 4
                }
                ShimmerBox {
                    x: icon.width + 10
                    anchors.verticalCenter: icon.verticalCenter
                    width: parent.width - x
                    height: 14
                    radius: 4
                }
            }
        }
    }
}
