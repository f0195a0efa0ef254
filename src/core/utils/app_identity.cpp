/*
 * Sets the organization and application names from which Qt's standard paths are derived, and
 * keeps the resulting data and cache folders private to their owner. privateDirectory resolves a
 * location, creates it when missing and tightens only folders it has just created;
 * protectAppFolders tightens folders that already exist. tighten changes a folder only when it is
 * a real directory owned by the effective user. applyAppIdentity has to run before the others,
 * because the paths are built from the names it sets.
 */
#include "core/utils/app_identity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

#include "core/utils/error.h"

#include <unistd.h>

namespace stellacast {

void applyAppIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("stellacast"));
    QCoreApplication::setApplicationName(QStringLiteral("tessaly-player"));
    QCoreApplication::setApplicationVersion(QStringLiteral(STELLACAST_VERSION));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(kAppDisplayName));
}

namespace {

constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The application's own folder and, above it, the organization's folder (both named by us);
// never the user's shared parents such as ~/.local/share.
QStringList ownFolders(const QString& dir) {
    QStringList folders{dir};
    // For .../stellacast/tessaly-player the parent's name equals the organization name, so
    // .../stellacast is tightened as well; any other parent is left alone.
    const QFileInfo parent(QFileInfo(dir).absolutePath());
    if (parent.fileName() == QCoreApplication::organizationName())
        folders << parent.absoluteFilePath();
    return folders;
}

void tighten(const QString& dir) {
    for (const QString& folder : ownFolders(dir)) {
        const QFileInfo info(folder);
        // Symbolic links are skipped so that the permissions of their target are not changed.
        if (!info.isDir() || info.isSymLink() || info.ownerId() != ::geteuid()) continue;
        // Writes only when group or other bits are set, so 0755 becomes 0700; a failed write is
        // ignored.
        if ((QFile::permissions(folder) & ~kOwnerOnly) != 0)
            QFile::setPermissions(folder, QFile::permissions(folder) & kOwnerOnly);
    }
}

QString privateDirectory(QStandardPaths::StandardLocation location, const char* what) {
    const QString dir = QStandardPaths::writableLocation(location);
    if (dir.isEmpty()) throw Error(QStringLiteral("No application %1 directory").arg(what));
    if (!QFileInfo(dir).isDir()) {
        if (!QDir().mkpath(dir))
            throw Error(
                QStringLiteral("Cannot create the application %1 directory %2").arg(what, dir));
        tighten(dir);  // new folders: private from the start
    }
    return dir;
}

}  // namespace

QString appDataDirectory() {
    return privateDirectory(QStandardPaths::AppDataLocation, "data");
}

QString appCacheDirectory() {
    return privateDirectory(QStandardPaths::CacheLocation, "cache");
}

void protectAppFolders() {
    tighten(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    tighten(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

}  // namespace stellacast
