/*
 * Draws channel logos, posters and backdrops with QPainter, encodes them as PNG and caches the
 * bytes under the kind and the id. Colours, shapes and hill heights all come from mixSeed applied
 * to the id, so a given id always gets the same picture. png first checks that the kind fits the
 * entry: logos go only to channel ids, and posters and backdrops go to any other id for which the
 * catalogue has a title. It then picks the drawing function and stores the encoded result.
 */
#include "demo_images.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "demo_catalogue.h"
#include "demo_names.h"

namespace stellacast::demo {
namespace {

// The hue is the mixed seed modulo 360. Saturation and value are passed in unchanged.
QColor tone(quint32 seed, int saturation, int value) {
    return QColor::fromHsv(int(mixSeed(seed) % 360), saturation, value);
}

// The family is requested by name. If it is not installed, Qt's font matching picks a substitute.
QFont font(int pixelSize, bool bold) {
    QFont result(QStringLiteral("DejaVu Sans"));
    result.setPixelSize(pixelSize);
    result.setBold(bold);
    return result;
}

// Takes the first character of up to two words that start with a letter or digit, in upper case.
// For example, "Star News HD" gives "SN". If there are none, the name's first character is used.
QString initials(const QString& name) {
    QString result;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.front().isLetterOrNumber()) result += word.front().toUpper();
        if (result.size() == 2) break;
    }
    return result.isEmpty() ? name.left(1) : result;
}

// A 256 × 256 transparent square with a rounded tile inset 8 px, large initials in the upper part
// and the full name wrapped beneath them.
QImage drawLogo(const QString& name, quint32 seed) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone(seed, 170, 200));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 36, 36);
    painter.setPen(Qt::white);
    painter.setFont(font(96, true));
    painter.drawText(QRectF(8, 20, 240, 150), Qt::AlignCenter, initials(name));
    painter.setFont(font(22, false));
    painter.drawText(QRectF(20, 170, 216, 64), Qt::AlignCenter | Qt::TextWordWrap, name);
    return image;
}

// An opaque picture of `size` filled with a gradient from `from` to `to` towards `end`.
QImage gradientImage(QSize size, QPointF end, const QColor& from, const QColor& to) {
    // RGB32 has no alpha channel, and the gradient covers every pixel, so the image needs no
    // clearing first.
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(QPointF(0, 0), end);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    return image;
}

// The gradient runs vertically from a light tone to a dark one. Five translucent circles follow,
// each placed and sized from the bits of its pick: x 0 to 399, y 80 to 399, radius 40 to 129.
QImage drawPoster(const QString& name, quint32 seed) {
    QImage image =
        gradientImage({400, 600}, {0, 600}, tone(seed, 150, 210), tone(seed + 1, 200, 60));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        const quint32 pick = mixSeed(seed * 13 + quint32(i));
        QColor circle = tone(pick, 120, 240);
        circle.setAlpha(70);
        painter.setBrush(circle);
        const int radius = 40 + int(pick % 90);
        painter.drawEllipse(QPoint(int(pick >> 8) % 400, 80 + int(pick >> 16) % 320), radius,
                            radius);
    }
    painter.setPen(QColor(255, 255, 255, 200));
    painter.setFont(font(18, false));
    painter.drawText(QRectF(0, 24, 400, 30), Qt::AlignCenter, QStringLiteral("TESSALY DEMO"));
    painter.setPen(Qt::white);
    painter.setFont(font(44, true));
    painter.drawText(QRectF(24, 360, 352, 220), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     name);
    return image;
}

// The gradient runs diagonally to the bottom-right corner.
QImage drawBackdrop(const QString& name, quint32 seed) {
    QImage image =
        gradientImage({960, 540}, {960, 540}, tone(seed + 2, 180, 90), tone(seed + 3, 160, 200));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A horizon of hills, different for every title.
    QPainterPath hills(QPointF(0, 540));
    // There are nine points, at x = 0, 120, … 960, with heights 300 to 459. The path is closed
    // along the bottom edge.
    for (int x = 0; x <= 960; x += 120)
        hills.lineTo(x, 300 + int(mixSeed(seed + quint32(x)) % 160));
    hills.lineTo(960, 540);
    hills.closeSubpath();
    painter.fillPath(hills, QColor(0, 0, 0, 90));
    painter.setPen(QColor(255, 255, 255, 220));
    painter.setFont(font(56, true));
    painter.drawText(QRectF(48, 48, 864, 160), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     name);
    return image;
}

// Renders the PNG into a byte array through a QBuffer, without a file.
QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

DemoImages::DemoImages(const DemoCatalogue& catalogue) : m_catalogue(catalogue) {}

std::optional<QByteArray> DemoImages::png(Kind kind, int id) {
    // For example, a poster (Kind value 1) for id 10001 gets the key "1/10001".
    const QString key = QString::number(int(kind)) + QLatin1Char('/') + QString::number(id);
    if (const auto cached = m_cache.constFind(key); cached != m_cache.cend()) return *cached;

    // Logos belong to channels; posters and backdrops to movies and series.
    const bool isChannel = m_catalogue.channel(id) != nullptr;
    // A logo asked for a movie, or a poster asked for a channel, returns none. Misses are not
    // cached, so they are checked again on every call.
    if ((kind == Kind::logo) != isChannel) return std::nullopt;
    const std::optional<QString> title = m_catalogue.titleFor(id);
    // Ids of no channel, movie or series, such as episode ids, have no title and so get no
    // picture.
    if (!title) return std::nullopt;

    const quint32 seed = quint32(id);
    QImage image;
    switch (kind) {
        case Kind::logo:
            image = drawLogo(*title, seed);
            break;
        case Kind::poster:
            image = drawPoster(*title, seed);
            break;
        case Kind::backdrop:
            image = drawBackdrop(*title, seed);
            break;
    }
    QByteArray bytes = encodePng(image);
    // The cache is never cleared, so it grows by one entry per distinct kind and id that gets
    // drawn.
    m_cache.insert(key, bytes);
    return bytes;
}

}  // namespace stellacast::demo
