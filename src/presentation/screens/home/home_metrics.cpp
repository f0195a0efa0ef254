/*
 * Derives the classic home layout's sizes from the window height and the grid's space, plus the
 * dashboard's uniform scale; toMap hands the same fields to QML by name.
 */
#include "presentation/screens/home/home_metrics.h"

#include <algorithm>

namespace stellacast {

namespace {
constexpr double kCompactBelow = 480;
constexpr double kMaxGridWidth = 1400;
constexpr double kMaxGridHeight = 820;
}  // namespace

QVariantMap ClassicHomeMetrics::toMap() const {
    return {{"compact", compact},
            {"margin", margin},
            {"logoSize", logoSize},
            {"titleSize", titleSize},
            {"gridWidth", gridWidth},
            {"gridHeight", gridHeight},
            {"gap", gap},
            {"rowUnit", rowUnit},
            {"fullHeight", fullHeight},
            {"halfHeight", halfHeight},
            {"liveWidth", liveWidth},
            {"columnWidth", columnWidth},
            {"liveIconSize", liveIconSize},
            {"liveLabelSize", liveLabelSize},
            {"tileIconSize", tileIconSize},
            {"tileLabelSize", tileLabelSize},
            {"listIconSize", listIconSize},
            {"listLabelSize", listLabelSize}};
}

ClassicHomeMetrics classicHomeMetrics(double windowHeight, double availableWidth,
                                      double availableHeight) {
    ClassicHomeMetrics m;
    m.compact = windowHeight < kCompactBelow;
    m.margin = m.compact ? 16 : 32;
    m.logoSize = m.compact ? 34 : 52;
    m.titleSize = m.compact ? 15 : 22;
    const double w = std::clamp(availableWidth, 0.0, kMaxGridWidth);
    // The height is capped at 820 and the gap is 4.5% of it, kept within 6 to 14. With h = 600 the
    // gap is 14, rowUnit is (600 - 28) / 3 ≈ 190.7, fullHeight comes back to 600 and halfHeight is
    // (600 - 14) / 2 = 293.
    const double h = std::clamp(availableHeight, 0.0, kMaxGridHeight);
    m.gridWidth = w;
    m.gridHeight = h;
    m.gap = std::clamp(0.045 * h, 6.0, 14.0);
    // When h is below two gaps, rowUnit clamps to zero, so fullHeight becomes 2 * gap and can
    // exceed h.
    m.rowUnit = std::max(0.0, (h - 2 * m.gap) / 3);
    m.fullHeight = 3 * m.rowUnit + 2 * m.gap;
    m.halfHeight = std::max(0.0, (m.fullHeight - m.gap) / 2);
    m.liveWidth = 0.28 * w;
    // The live column takes 28% and three gaps separate the four columns; w = 1000 with a gap of
    // 14 gives (1000 - 280 - 42) / 3 = 226.
    m.columnWidth = std::max(0.0, (w - 0.28 * w - 3 * m.gap) / 3);
    m.liveIconSize = std::clamp(0.22 * m.fullHeight, 26.0, 60.0);
    m.liveLabelSize = std::clamp(0.075 * m.fullHeight, 11.0, 19.0);
    m.tileIconSize = std::clamp(0.34 * m.halfHeight, 16.0, 34.0);
    m.tileLabelSize = std::clamp(0.15 * m.halfHeight, 10.0, 15.0);
    m.listIconSize = std::clamp(0.3 * m.rowUnit, 14.0, 19.0);
    m.listLabelSize = std::clamp(0.19 * m.rowUnit, 11.0, 14.0);
    return m;
}

double dashboardScale(double availableWidth, double availableHeight) {
    // A 1920 x 1080 space gives 1.5, which is held to 1.1; 640 x 360 gives 0.5.
    return std::clamp(std::min(availableWidth / 1280, availableHeight / 720), 0.5, 1.1);
}

}  // namespace stellacast
