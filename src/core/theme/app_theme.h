#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "core/theme/app_colors_extension.h"
#include "core/theme/app_palette.h"

namespace stellacast {

// The complete look of the program for one palette: the toolkit's dark Material theme with the
// palette's roles and the shapes of cards, buttons, dividers and navigation bars. The same
// theme serves as light and dark theme; the mode is always dark.
struct AppTheme {
    struct ButtonStyle {
        QColor background;  // transparent for outlined buttons
        QColor foreground;
        QColor borderColor;  // transparent for filled buttons
        int paddingHorizontal = 24;
        int paddingVertical = 14;
        int cornerRadius = 10;
        int labelWeight = 400;  // CSS-like weight, 600 = semi-bold
    };

    bool dark = true;
    QString fontFamily;
    QColor bodyTextColor;
    QColor displayTextColor;

    // Colour scheme: the dark base with these roles replaced.
    QColor primary;
    QColor secondary;
    QColor surface;
    QColor error;

    QColor scaffoldBackground;

    QColor appBarBackground;
    int appBarElevation = 0;
    bool appBarCenterTitle = false;

    QColor cardColor;
    int cardElevation = 0;
    int cardCornerRadius = 12;

    ButtonStyle filledButton;
    ButtonStyle outlinedButton;

    QColor dividerColor;
    int dividerThickness = 1;

    QColor bottomNavBackground;
    QColor bottomNavSelected;
    QColor bottomNavUnselected;
    bool bottomNavFixed = true;  // every item always shown with its label

    std::optional<AppColorsExtension> colorsExtension;

    static AppTheme forPalette(const AppPalette& palette);

    // The role colours the theme carries; the "Red (Default)" colours when it carries none.
    AppColorsExtension colors() const;

    // Inter when the system has it, else the default sans-serif family. Needs the GUI
    // application object.
    static QString typefaceFamily();
};

}  // namespace stellacast
