#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSize>

namespace stellacast::test {

// A PNG of one colour with a white ring, so a screenshot shows where a picture landed and how
// it was cropped.
inline QByteArray picture(QColor colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, size.width() / 12));
    painter.drawEllipse(image.rect().adjusted(size.width() / 5, size.height() / 5,
                                              -size.width() / 5, -size.height() / 5));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace stellacast::test
