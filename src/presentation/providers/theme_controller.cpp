/*
 * Keeps the palette shown for the whole run and the stored choice behind it. apply is the one
 * place that changes m_palette and emits paletteChanged, so the id, name, logo and shapes
 * properties all refresh through that one signal. The constructor starts from the given palette
 * and at once replaces it with the stored one. setPalette and choosePalette show a palette first
 * and then store its id through the preferences service.
 */
#include "presentation/providers/theme_controller.h"

#include <QDebug>

#include "data/services/app_preferences_service.h"

namespace stellacast {

ThemeController::ThemeController(AppPreferencesService& preferences, AppPalette initial,
                                 QObject* parent)
    : QObject(parent), m_preferences(preferences), m_palette(std::move(initial)) {
    // Runs before anyone can connect, so a stored choice that differs from `initial` emits
    // unheard; a failed read keeps `initial`.
    restore();
}

void ThemeController::restore() {
    try {
        apply(AppPalette::fromChoiceId(m_preferences.themeChoiceId()));
    } catch (const std::exception& e) {
        // The palette on screen stays; nobody else would see this failure.
        qWarning().noquote() << "Could not read the stored palette:" << e.what();
    }
}

void ThemeController::apply(const AppPalette& palette) {
    // An unchanged palette emits nothing, e.g. when the stored choice equals the one the
    // controller started from.
    if (palette == m_palette) return;
    m_palette = palette;
    emit paletteChanged();
}

void ThemeController::setPalette(const AppPalette& palette) {
    apply(palette);
    // Stored only after switching: if storing throws, the new palette stays shown and the
    // exception reaches the caller.
    m_preferences.setThemeChoiceId(palette.id());
}

void ThemeController::choosePalette(const QString& name) {
    // The first palette with this display name wins; with no match nothing changes and nothing is
    // stored.
    for (const AppPalette& palette : AppPalette::all()) {
        if (palette.name != name) continue;
        try {
            setPalette(palette);
        } catch (const std::exception& e) {
            // The new palette is on screen already; only remembering it failed.
            qWarning().noquote() << "Could not store the palette choice:" << e.what();
        }
        return;
    }
}

QUrl ThemeController::logoSource() const {
    // logoAsset is taken as a path below the resource root.
    return QUrl(QStringLiteral("qrc:/") + m_palette.logoAsset());
}

QStringList ThemeController::paletteNames() const {
    QStringList names;
    for (const AppPalette& palette : AppPalette::all()) names << palette.name;
    return names;
}

ThemeShapes ThemeController::shapes() const {
    // The theme is rebuilt from the palette on each read, so shapes always match the current
    // palette.
    const AppTheme t = theme();
    ThemeShapes s;
    s.fontFamily = t.fontFamily;
    s.cardRadius = t.cardCornerRadius;
    s.buttonRadius = t.filledButton.cornerRadius;
    s.buttonPaddingHorizontal = t.filledButton.paddingHorizontal;
    s.buttonPaddingVertical = t.filledButton.paddingVertical;
    s.filledLabelWeight = t.filledButton.labelWeight;
    s.dividerThickness = t.dividerThickness;
    s.appBarCenterTitle = t.appBarCenterTitle;
    return s;
}

}  // namespace stellacast
