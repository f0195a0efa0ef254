/*
 * Backs one on/off settings sheet. Any kind other than "externalPlayer" is treated as the
 * video-quality sheet. Setting the kind or the container re-reads the stored value, so the switch
 * is right whichever property is set first. toggle() writes the flipped value through the
 * preferences service and moves the switch only after the write succeeds.
 */
#include "presentation/screens/settings/settings_switch_controller.h"

#include <QDebug>

#include "data/services/app_preferences_service.h"
#include "presentation/providers/app_container.h"

namespace stellacast {

SettingsSwitchController::SettingsSwitchController(QObject* parent) : QObject(parent) {}

void SettingsSwitchController::setKind(const QString& kind) {
    // An unchanged kind returns early, so it causes no re-read and no signal.
    if (kind == m_kind) return;
    m_kind = kind;
    read();
}

void SettingsSwitchController::setContainer(AppContainer* container) {
    if (container == m_container) return;
    m_container = container;
    read();
}

// Without a container, m_checked keeps its old value, but changed() is still emitted because the
// kind alone changes every text property.
void SettingsSwitchController::read() {
    if (m_container) {
        const AppPreferencesService& prefs = m_container->service<AppPreferencesService>();
        m_checked = externalPlayer() ? prefs.useExternalPlayer() : prefs.sharpVideoScaling();
    }
    emit changed();
}

QString SettingsSwitchController::title() const {
    return externalPlayer() ? QStringLiteral("External Players") : QStringLiteral("Video Quality");
}

QString SettingsSwitchController::text() const {
    return externalPlayer()
               ? QStringLiteral(
                     "When on, tapping a channel or movie opens it in another installed "
                     "player (e.g. VLC) instead of the built-in one.")
               : QStringLiteral(
                     "Uses a sharper upscaling filter, most noticeable on lower-resolution (SD) "
                     "channels stretched to fill the screen. Takes more GPU work per frame \u2014 "
                     "try it, and if you notice stutter on this device, turn it back off.");
}

// Only the video-quality sheet has an info line; the external-player sheet returns an empty
// string.
QString SettingsSwitchController::info() const {
    return externalPlayer() ? QString()
                            : QStringLiteral(
                                  "Applies the next time you open a channel \u2014 not "
                                  "to anything already playing.");
}

QString SettingsSwitchController::switchLabel() const {
    return externalPlayer() ? QStringLiteral("Use external player")
                            : QStringLiteral("Sharp video scaling");
}

// Does nothing until a container is set. The new value flips what the switch shows now
// (m_checked); it is not re-read from the preferences first.
void SettingsSwitchController::toggle() {
    if (!m_container) return;
    const bool value = !m_checked;
    try {
        AppPreferencesService& prefs = m_container->service<AppPreferencesService>();
        if (externalPlayer())
            prefs.setUseExternalPlayer(value);
        else
            prefs.setSharpVideoScaling(value);
    } catch (const std::exception& e) {
        // The switch stays where the stored value is.
        qWarning().noquote() << "Could not store a setting:" << e.what();
        return;
    }
    // Reached only after the store succeeded; because every property shares changed(), this one
    // signal also updates checked.
    m_checked = value;
    emit changed();
}

}  // namespace stellacast
