/*
 * Turns a palette into a full AppTheme: its roles go into the colour scheme, the component styles
 * and the colour extension, while text and error colours and all shapes are fixed. The font family
 * is resolved once and shared by every theme.
 */
#include "core/theme/app_theme.h"

#include <QFontDatabase>

namespace stellacast {

namespace {
// These hold the same values as the shared text-primary and danger roles of the palettes, so the
// theme and its colour extension agree.
const QColor kTextPrimary = QColor::fromRgba(0xFFF5F5F7);
const QColor kError = QColor::fromRgba(0xFFE74C3C);
}  // namespace

AppTheme AppTheme::forPalette(const AppPalette& palette) {
    AppTheme theme;
    theme.dark = true;
    theme.fontFamily = typefaceFamily();
    theme.bodyTextColor = kTextPrimary;
    theme.displayTextColor = kTextPrimary;

    theme.primary = palette.accent;
    theme.secondary = palette.accent;
    theme.surface = palette.surface;
    theme.error = kError;

    theme.colorsExtension = AppColorsExtension::fromPalette(palette);
    theme.scaffoldBackground = palette.background;

    theme.appBarBackground = Qt::transparent;
    theme.appBarElevation = 0;
    theme.appBarCenterTitle = false;

    theme.cardColor = palette.surface;
    theme.cardElevation = 0;
    theme.cardCornerRadius = 12;

    // Fields in order: background, foreground, border, horizontal and vertical padding, corner
    // radius, label weight.
    theme.filledButton = {palette.accent, Qt::white, Qt::transparent, 24, 14, 10, 600};
    theme.outlinedButton = {Qt::transparent, kTextPrimary, palette.border, 24, 14, 10, 400};

    theme.dividerColor = palette.border;
    theme.dividerThickness = 1;

    theme.bottomNavBackground = palette.surface;
    theme.bottomNavSelected = palette.accent;
    theme.bottomNavUnselected = palette.textSecondary;
    theme.bottomNavFixed = true;
    return theme;
}

AppColorsExtension AppTheme::colors() const {
    // The fallback is built on every call, even when an extension is present.
    return colorsExtension.value_or(AppColorsExtension::fromPalette(AppPalette::red()));
}

QString AppTheme::typefaceFamily() {
    // Runs on the first call only; fonts installed later are not seen.
    static const QString family = [] {
        const QString inter = QStringLiteral("Inter");
        if (QFontDatabase::families().contains(inter)) return inter;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

}  // namespace stellacast
