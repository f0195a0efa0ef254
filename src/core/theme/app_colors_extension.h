#pragma once

#include <QColor>

#include "core/theme/app_palette.h"

namespace stellacast {

// Something a theme carries besides its standard parts. Extensions of different kinds are
// never blended with each other.
class ThemeExtension {
public:
    virtual ~ThemeExtension() = default;
};

// The eleven role colours that screens read by role, attached to the theme.
class AppColorsExtension : public ThemeExtension {
public:
    QColor background;
    QColor surface;
    QColor surfaceRaised;
    QColor accent;
    QColor accentDeep;
    QColor textPrimary;
    QColor textSecondary;
    QColor success;
    QColor warning;
    QColor danger;
    QColor border;

    // Palette-specific roles come from the palette; the roles all palettes share are fixed.
    static AppColorsExtension fromPalette(const AppPalette& palette);

    // Channel-by-channel blend towards other at position t (0 gives this set, 1 the other).
    // An extension of another kind (or none) leaves this set unchanged.
    AppColorsExtension lerp(const ThemeExtension* other, double t) const;

    friend bool operator==(const AppColorsExtension& a, const AppColorsExtension& b) {
        return a.background == b.background && a.surface == b.surface &&
               a.surfaceRaised == b.surfaceRaised && a.accent == b.accent &&
               a.accentDeep == b.accentDeep && a.textPrimary == b.textPrimary &&
               a.textSecondary == b.textSecondary && a.success == b.success &&
               a.warning == b.warning && a.danger == b.danger && a.border == b.border;
    }
};

// Linear blend of two colours on each 8-bit ARGB channel.
QColor lerpColor(const QColor& from, const QColor& to, double t);

}  // namespace stellacast
