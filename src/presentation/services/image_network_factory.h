#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace stellacast {

// The QML engine's network access for logos, posters and backdrops: every manager it makes
// shares one size-capped disk cache under the user's cache folder, so pictures seen once load
// from disk on the next visit and the folder never grows past the cap.
class ImageNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 kCacheBytes = 256LL * 1024 * 1024;

    QNetworkAccessManager* create(QObject* parent) override;

    // <XDG cache>/<app>/images
    static QString cacheDirectory();
    // Empties the picture cache ("Clear Cache" in the settings).
    static void clearCache();
};

}  // namespace stellacast
