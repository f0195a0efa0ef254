/*
 * Derives grid columns and tile width from the properties set in QML.
 */
#include "presentation/widgets/grid_metrics.h"

#include <algorithm>
#include <cmath>

namespace stellacast {

int GridMetrics::columns() const {
    if (m_availableWidth <= 0 || m_maxExtent <= 0) return 1;
    // Width 1000, spacing 20, extent 300: ceil(1020/320) gives 4 columns, each (1000-60)/4 = 235
    // wide, within the extent.
    return std::max(1, int(std::ceil((m_availableWidth + m_spacing) / (m_maxExtent + m_spacing))));
}

qreal GridMetrics::tileWidth() const {
    const int n = columns();
    return std::max<qreal>(0, (m_availableWidth - m_spacing * (n - 1)) / n);
}

}  // namespace stellacast
