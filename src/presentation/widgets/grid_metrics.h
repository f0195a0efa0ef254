#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace stellacast {

// Tile sizes of a grid whose tiles are at most maxExtent wide: as many columns as fit, the
// width shared out evenly after the spacing, and the height from the width-to-height ratio.
class GridMetrics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal availableWidth MEMBER m_availableWidth NOTIFY changed)
    Q_PROPERTY(qreal maxExtent MEMBER m_maxExtent NOTIFY changed)
    Q_PROPERTY(qreal spacing MEMBER m_spacing NOTIFY changed)
    Q_PROPERTY(qreal aspectRatio MEMBER m_aspectRatio NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(qreal tileWidth READ tileWidth NOTIFY changed)
    Q_PROPERTY(qreal tileHeight READ tileHeight NOTIFY changed)
public:
    using QObject::QObject;

    int columns() const;
    qreal tileWidth() const;
    qreal tileHeight() const { return m_aspectRatio > 0 ? tileWidth() / m_aspectRatio : 0; }

signals:
    void changed();

private:
    qreal m_availableWidth = 0;
    qreal m_maxExtent = 1;
    qreal m_spacing = 0;
    qreal m_aspectRatio = 1;
};

}  // namespace stellacast
