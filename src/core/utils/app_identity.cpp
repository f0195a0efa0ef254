#include "core/utils/app_identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include "core/utils/error.h"

namespace stellacast {

void applyAppIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("stellacast"));
    QCoreApplication::setApplicationName(QStringLiteral("tessaly-player"));
    QCoreApplication::setApplicationVersion(QStringLiteral(STELLACAST_VERSION));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kAppDisplayName));
}

QString appDataDirectory() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty()) throw Error(QStringLiteral("No application data directory"));
    if (!QDir().mkpath(dir))
        throw Error(QStringLiteral("Cannot create the application data directory %1").arg(dir));
    return dir;
}

}  // namespace stellacast
