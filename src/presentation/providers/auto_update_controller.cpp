/*
 * Mirrors the stored automatic refresh interval for the settings screen. The constructor loads it
 * once, apply() notifies only on a real change, and setInterval writes through to the preferences.
 */
#include "presentation/providers/auto_update_controller.h"

#include <QDebug>

#include "data/services/app_preferences_service.h"

namespace stellacast {

AutoUpdateController::AutoUpdateController(AppPreferencesService& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    try {
        apply(m_preferences.autoUpdateInterval());
    } catch (const std::exception& e) {
        qWarning().noquote() << "Could not read the stored refresh interval:" << e.what();
    }
}

void AutoUpdateController::apply(AutoUpdateInterval interval) {
    if (interval == m_interval) return;
    m_interval = interval;
    emit intervalChanged();
}

void AutoUpdateController::setInterval(AutoUpdateInterval interval) {
    apply(interval);
    m_preferences.setAutoUpdateInterval(interval);
}

}  // namespace stellacast
