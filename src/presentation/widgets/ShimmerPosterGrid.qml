import QtQuick
import Stellacast

// Twelve poster-shaped placeholders while a poster grid loads. It does not scroll.
Item {
    id: grid
    implicitHeight: tiles.implicitHeight + 24

    GridMetrics {
        id: metrics
        availableWidth: grid.width - 24
        maxExtent: 160
        spacing: 12
        aspectRatio: 0.6
    }

    Grid {
        id: tiles
        x: 12
        y: 12
        columns: metrics.columns
        spacing: 12
        Repeater {
            model: 12
            ShimmerBox {
                width: metrics.tileWidth
                height: metrics.tileHeight
                radius: 8
            }
        }
    }
}
