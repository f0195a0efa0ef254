#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QUrl>

#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"

namespace stellacast {

class AppPreferencesService;

// Shapes and typeface of the current theme for QML; colours come from AppColors, which fades.
class ThemeShapes {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int buttonPaddingHorizontal MEMBER buttonPaddingHorizontal CONSTANT)
    Q_PROPERTY(int buttonPaddingVertical MEMBER buttonPaddingVertical CONSTANT)
    Q_PROPERTY(int filledLabelWeight MEMBER filledLabelWeight CONSTANT)
    Q_PROPERTY(int dividerThickness MEMBER dividerThickness CONSTANT)
    Q_PROPERTY(bool appBarCenterTitle MEMBER appBarCenterTitle CONSTANT)
public:
    QString fontFamily;
    int cardRadius = 12;
    int buttonRadius = 10;
    int buttonPaddingHorizontal = 24;
    int buttonPaddingVertical = 14;
    int filledLabelWeight = 600;
    int dividerThickness = 1;
    bool appBarCenterTitle = false;
    bool operator==(const ThemeShapes&) const = default;
};

// Holds the current palette for the whole run. It starts from the palette it is given and at
// once restores the stored choice; setPalette switches first and stores afterwards.
class ThemeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through AppContainer.theme")
    Q_PROPERTY(QString paletteId READ paletteId NOTIFY paletteChanged)
    Q_PROPERTY(QString paletteName READ paletteName NOTIFY paletteChanged)
    Q_PROPERTY(QUrl logoSource READ logoSource NOTIFY paletteChanged)
    Q_PROPERTY(QStringList paletteNames READ paletteNames CONSTANT)
    Q_PROPERTY(ThemeShapes shapes READ shapes NOTIFY paletteChanged)
public:
    ThemeController(AppPreferencesService& preferences, AppPalette initial,
                    QObject* parent = nullptr);

    const AppPalette& palette() const { return m_palette; }
    AppTheme theme() const { return AppTheme::forPalette(m_palette); }
    void setPalette(const AppPalette& palette);
    // By display name, for the palette choice on screen; unknown names are ignored.
    Q_INVOKABLE void choosePalette(const QString& name);

    QString paletteId() const { return m_palette.id(); }
    QString paletteName() const { return m_palette.name; }
    QUrl logoSource() const;
    QStringList paletteNames() const;
    ThemeShapes shapes() const;

signals:
    void paletteChanged();

private:
    void restore();
    void apply(const AppPalette& palette);

    AppPreferencesService& m_preferences;
    AppPalette m_palette;
};

}  // namespace stellacast
