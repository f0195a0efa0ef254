#include "presentation/services/image_network_factory.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QStandardPaths>

namespace stellacast {

QNetworkAccessManager* ImageNetworkFactory::create(QObject* parent) {
    auto* manager = new QNetworkAccessManager(parent);
    // Each engine thread gets its own manager; QNetworkDiskCache keeps its state in files, so
    // caches over the same folder agree.
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(cacheDirectory());
    cache->setMaximumCacheSize(kCacheBytes);
    manager->setCache(cache);
    return manager;
}

QString ImageNetworkFactory::cacheDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("images"));
}

void ImageNetworkFactory::clearCache() {
    QNetworkDiskCache cache;
    cache.setCacheDirectory(cacheDirectory());
    cache.clear();
}

}  // namespace stellacast
