/*
 * Keeps the colour roles that screens read in step with the theme controller's palette, blending
 * between palettes with a QVariantAnimation. All three snapshots start equal to the current
 * palette. Each palette change restarts the blend from the colours on screen, and each animation
 * step and the end emit changed.
 */
#include "presentation/providers/app_colors.h"

#include "presentation/providers/theme_controller.h"

namespace stellacast {

AppColors::AppColors(ThemeController& theme, QObject* parent) : QObject(parent), m_theme(theme) {
    m_target = AppColorsExtension::fromPalette(theme.palette());
    m_current = m_target;
    m_from = m_target;
    m_fade.setDuration(kFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_current = m_from.lerp(&m_target, value.toDouble());
        emit changed();
    });
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        // Ends on the exact target colours, whatever weight the last animation step reported.
        m_current = m_target;
        emit changed();
    });
    connect(&theme, &ThemeController::paletteChanged, this, &AppColors::startFade);
}

void AppColors::startFade() {
    // A switch during a fade starts from the colours on screen, not from the old palette.
    m_fade.stop();
    m_from = m_current;
    m_target = AppColorsExtension::fromPalette(m_theme.palette());
    m_fade.start();
}

}  // namespace stellacast
