/*
 * Runs the cloud playlist synchronisation once after a first delay, then every interval, and again
 * when the application becomes active after being inactive. A run fetches the device credentials,
 * downloads the server's playlist list, merges it into the local store and removes playlists
 * deleted on the server. Only a complete run rebuilds the playlist manager. A run that fails with
 * an exception or finds no credentials still marks the first synchronisation finished.
 */
#include "presentation/providers/cloud_sync_scheduler.h"

#include <QGuiApplication>
#include <QPointer>
#include <cstdio>

#include "core/utils/error.h"
#include "data/services/cloud/device_identity.h"
#include "data/services/cloud/playlist_api_service.h"
#include "data/services/cloud/server_playlist_sync_service.h"
#include "presentation/providers/app_container.h"

namespace stellacast {

CloudSyncScheduler::CloudSyncScheduler(AppContainer& container, QObject* parent)
    : CloudSyncScheduler(container, Timing{}, parent) {}

CloudSyncScheduler::CloudSyncScheduler(AppContainer& container, Timing timing, QObject* parent)
    : QObject(parent), m_container(container), m_timing(timing) {
    m_interval.setInterval(m_timing.interval);
    connect(&m_interval, &QTimer::timeout, this, &CloudSyncScheduler::trigger);
}

void CloudSyncScheduler::start() {
    QTimer::singleShot(m_timing.firstDelay, this, &CloudSyncScheduler::trigger);
    m_interval.start();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    // Any state other than active arms a resync, and the next return to active
                    // fires it once.
                    if (state != Qt::ApplicationActive) {
                        m_wasInactive = true;
                    } else if (m_wasInactive) {
                        m_wasInactive = false;
                        trigger();
                    }
                });
    }
}

void CloudSyncScheduler::trigger() {
    runOnce();  // ends on its own; a run already in progress makes this one a no-op
}

QCoro::Task<bool> CloudSyncScheduler::runOnce() {
    // An overlapping trigger returns false at once instead of starting a second run.
    if (m_running) co_return false;
    m_running = true;
    // The scheduler may be deleted during an await; self tells whether its members may still be
    // touched afterwards.
    QPointer<CloudSyncScheduler> self(this);
    AppContainer* container = &m_container;
    bool completed = false;
    try {
        const std::optional<DeviceCredentials> device =
            co_await container->service<DeviceIdentity>().credentials();
        // With no credentials or no device key, the run ends incomplete but still ends the
        // first-sync wait.
        if (device && device->deviceKey) {
            const QJsonArray list = co_await container->service<PlaylistApiService>().getPlaylists(
                device->deviceId, device->deviceKey);
            ServerPlaylistSyncService& sync = container->service<ServerPlaylistSyncService>();
            co_await sync.syncFromServer(list);
            co_await sync.removeDeletedServerPlaylists(list);
            completed = true;
        }
    } catch (const std::exception& e) {
        // Not shown to the user; the next scheduled run tries again.
        std::fprintf(stderr, "Cloud synchronisation failed: %s\n", e.what());
    }
    if (completed) container->invalidatePlaylists();
    container->markFirstCloudSyncFinished();
    // The running flag and runEnded are touched only if the scheduler survived the awaits.
    if (self) {
        m_running = false;
        emit runEnded(completed);
    }
    co_return completed;
}

}  // namespace stellacast
