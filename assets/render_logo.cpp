// Renders one logo SVG to a square PNG: render_logo <in.svg> <out.png> [size]
// The committed assets/images/logo_<palette>.png files come from the SVGs next to them.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: render_logo <in.svg> <out.png> [size]\n";
        return 2;
    }
    const int size = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 256;
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        QTextStream(stderr) << "not a valid SVG: " << argv[1] << "\n";
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    return image.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
