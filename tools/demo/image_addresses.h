#pragma once

#include <QString>

namespace stellacast::demo {

// Addresses of the pictures the demo draws; the image routes read them back.
inline QString logoAddress(const QString& base, int id) {
    return base + QStringLiteral("/images/logo/%1.png").arg(id);
}
inline QString posterAddress(const QString& base, int id) {
    return base + QStringLiteral("/images/poster/%1.png").arg(id);
}
inline QString backdropAddress(const QString& base, int id) {
    return base + QStringLiteral("/images/backdrop/%1.png").arg(id);
}

}  // namespace stellacast::demo
