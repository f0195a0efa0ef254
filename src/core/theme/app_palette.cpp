/*
 * Builds the four fixed palettes, each on its first use, and translates between them and the short
 * ids used in storage. make fills the roles that every palette shares from the constants below, so
 * text-primary, success, warning and danger are identical in all four. id works from the display
 * name, so a name changed in a palette function must change there too, or that palette reports
 * "green".
 */
#include "core/theme/app_palette.h"

namespace stellacast {

namespace {

// fromRgba reads the value as 0xAARRGGBB, so each constant here needs its leading alpha byte.
QColor argb(quint32 value) {
    return QColor::fromRgba(value);
}

// Roles that every palette shares.
constexpr quint32 kTextPrimary = 0xFFF5F5F7;
constexpr quint32 kSuccess = 0xFF2ECC71;
constexpr quint32 kWarning = 0xFFF5A623;
constexpr quint32 kDanger = 0xFFE74C3C;

AppPalette make(const char* name, quint32 background, quint32 surface, quint32 raised,
                quint32 accent, quint32 deep, quint32 secondary, quint32 border) {
    // The braced list fills AppPalette's members in declaration order; a colour out of place lands
    // silently in the wrong role.
    return AppPalette{QString::fromLatin1(name),
                      argb(background),
                      argb(surface),
                      argb(raised),
                      argb(accent),
                      argb(deep),
                      argb(kTextPrimary),
                      argb(secondary),
                      argb(kSuccess),
                      argb(kWarning),
                      argb(kDanger),
                      argb(border)};
}

}  // namespace

const AppPalette& AppPalette::red() {
    // A function-local static, built once even under concurrent first calls, so the returned
    // reference stays valid for the whole run.
    static const AppPalette p = make("Red (Default)", 0xFF0B0B0F, 0xFF17171D, 0xFF1F1F27,
                                     0xFFE50914, 0xFF7A0710, 0xFFA0A0AB, 0xFF2A2A33);
    return p;
}

const AppPalette& AppPalette::blue() {
    static const AppPalette p = make("Blue", 0xFF0A0E14, 0xFF141A24, 0xFF1C2530, 0xFF2E86FF,
                                     0xFF163C73, 0xFFA0A8B3, 0xFF262E3A);
    return p;
}

const AppPalette& AppPalette::purple() {
    static const AppPalette p = make("Purple", 0xFF0F0B14, 0xFF1A141F, 0xFF241C2B, 0xFF9B4DFF,
                                     0xFF4A2073, 0xFFA89EB3, 0xFF2E2438);
    return p;
}

const AppPalette& AppPalette::green() {
    static const AppPalette p = make("Green", 0xFF0A0F0C, 0xFF131A15, 0xFF1B241D, 0xFF2ECC71,
                                     0xFF166B3B, 0xFFA0B3A6, 0xFF243328);
    return p;
}

const QList<AppPalette>& AppPalette::all() {
    // Holds copies: its entries compare equal to red() and the others but are different objects.
    static const QList<AppPalette> palettes{red(), blue(), purple(), green()};
    return palettes;
}

const AppPalette& AppPalette::fromChoiceId(const std::optional<QString>& id) {
    // A missing id compares unequal to every text and falls through to red; matching is
    // case-sensitive, so "Blue" also gives red.
    if (id == QLatin1String("blue")) return blue();
    if (id == QLatin1String("purple")) return purple();
    if (id == QLatin1String("green")) return green();
    return red();
}

QString AppPalette::id() const {
    if (name == QLatin1String("Red (Default)")) return QStringLiteral("red");
    if (name == QLatin1String("Blue")) return QStringLiteral("blue");
    if (name == QLatin1String("Purple")) return QStringLiteral("purple");
    return QStringLiteral("green");
}

QString AppPalette::logoAsset() const {
    return QStringLiteral("assets/images/logo_") + id() + QStringLiteral(".png");
}

}  // namespace stellacast
