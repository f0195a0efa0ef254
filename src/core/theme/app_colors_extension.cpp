/*
 * Builds the app's theme colours from a palette and blends two colour sets for theme transitions.
 * fromPalette copies the palette's colours and adds fixed text and status colours. lerp mixes each
 * colour of two sets channel by channel through lerpColor.
 */
#include "core/theme/app_colors_extension.h"

#include <algorithm>
#include <cmath>

namespace stellacast {

AppColorsExtension AppColorsExtension::fromPalette(const AppPalette& palette) {
    AppColorsExtension c;
    c.background = palette.background;
    c.surface = palette.surface;
    c.surfaceRaised = palette.surfaceRaised;
    c.accent = palette.accent;
    c.accentDeep = palette.accentDeep;
    // These four colours are fixed and do not come from the palette.
    c.textPrimary = QColor::fromRgba(0xFFF5F5F7);
    c.textSecondary = palette.textSecondary;
    c.success = QColor::fromRgba(0xFF2ECC71);
    c.warning = QColor::fromRgba(0xFFF5A623);
    c.danger = QColor::fromRgba(0xFFE74C3C);
    c.border = palette.border;
    return c;
}

// Each red, green, blue and alpha channel becomes a+(b−a)·t, rounded and clamped to 0–255. For
// example, going from 0 to 255 at t = 0.5 gives 127.5, which rounds to 128. A t outside 0–1
// therefore overshoots only up to the clamp.
QColor lerpColor(const QColor& from, const QColor& to, double t) {
    const auto channel = [t](int a, int b) {
        return std::clamp(int(std::lround(a + (b - a) * t)), 0, 255);
    };
    const QRgb x = from.rgba();
    const QRgb y = to.rgba();
    return QColor(channel(qRed(x), qRed(y)), channel(qGreen(x), qGreen(y)),
                  channel(qBlue(x), qBlue(y)), channel(qAlpha(x), qAlpha(y)));
}

AppColorsExtension AppColorsExtension::lerp(const ThemeExtension* other, double t) const {
    const auto* that = dynamic_cast<const AppColorsExtension*>(other);
    // When the other extension is not an AppColorsExtension, this set is returned unchanged for
    // any t.
    if (!that) return *this;
    AppColorsExtension c;
    c.background = lerpColor(background, that->background, t);
    c.surface = lerpColor(surface, that->surface, t);
    c.surfaceRaised = lerpColor(surfaceRaised, that->surfaceRaised, t);
    c.accent = lerpColor(accent, that->accent, t);
    c.accentDeep = lerpColor(accentDeep, that->accentDeep, t);
    c.textPrimary = lerpColor(textPrimary, that->textPrimary, t);
    c.textSecondary = lerpColor(textSecondary, that->textSecondary, t);
    c.success = lerpColor(success, that->success, t);
    c.warning = lerpColor(warning, that->warning, t);
    c.danger = lerpColor(danger, that->danger, t);
    c.border = lerpColor(border, that->border, t);
    return c;
}

}  // namespace stellacast
