#pragma once

#include <QVariantMap>

namespace stellacast {

// Sizes of the classic home layout, from the window's height and the space its tile grid gets.
struct ClassicHomeMetrics {
    bool compact = false;  // the window is under 480 pixels high
    double margin = 32;
    double logoSize = 52;
    double titleSize = 22;
    double gridWidth = 0;  // the grid's own size: the space given, at most 1400 x 820
    double gridHeight = 0;
    double gap = 6;         // between tiles and columns
    double rowUnit = 0;     // one of the three rows of the right-hand list
    double fullHeight = 0;  // the "Live" tile
    double halfHeight = 0;  // the four small tiles
    double liveWidth = 0;
    double columnWidth = 0;  // columns 2 to 4
    double liveIconSize = 26;
    double liveLabelSize = 11;
    double tileIconSize = 16;
    double tileLabelSize = 10;
    double listIconSize = 14;
    double listLabelSize = 11;

    QVariantMap toMap() const;
};

ClassicHomeMetrics classicHomeMetrics(double windowHeight, double availableWidth,
                                      double availableHeight);

// The dashboard's scale: min(W / 1280, H / 720), kept between 0.5 and 1.1.
double dashboardScale(double availableWidth, double availableHeight);

}  // namespace stellacast
