#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

namespace stellacast {

// One of the program's colour palettes: a display name and one colour per role.
struct AppPalette {
    QString name;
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

    static const AppPalette& red();     // "Red (Default)"
    static const AppPalette& blue();    // "Blue"
    static const AppPalette& purple();  // "Purple"
    static const AppPalette& green();   // "Green"
    // The four palettes in the order they are offered.
    static const QList<AppPalette>& all();

    // The stored choice: "blue", "purple" and "green" pick those palettes; anything else,
    // including nothing stored, picks "Red (Default)".
    static const AppPalette& fromChoiceId(const std::optional<QString>& id);

    // Short name used in storage and asset names: "red", "blue", "purple", any other "green".
    QString id() const;
    // "assets/images/logo_<id>.png"
    QString logoAsset() const;

    friend bool operator==(const AppPalette&, const AppPalette&) = default;
};

}  // namespace stellacast
