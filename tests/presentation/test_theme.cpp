/*
 * Tests the colour palettes and what is built from them. AppPalette ties a fixed set of role
 * colours to an id, a display name and a logo asset. AppTheme and AppColorsExtension derive widget
 * colours from a palette, and lerp blends two extensions channel by channel. ThemeController
 * restores a palette from AppPreferencesService, stores new choices and emits paletteChanged;
 * AppColors fades its current colours toward a new palette over kFadeMs; HomeLayoutController
 * restores a stored home layout. Each test uses a fresh preferences file in a temporary directory.
 */
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "core/theme/app_colors_extension.h"
#include "core/theme/app_palette.h"
#include "core/theme/app_theme.h"
#include "data/services/app_preferences_service.h"
#include "presentation/providers/app_colors.h"
#include "presentation/providers/home_layout_controller.h"
#include "presentation/providers/theme_controller.h"
#include "test_main.h"

using namespace stellacast;

namespace {
// Takes the value as Qt's fromRgba does, with alpha in the top byte, so values starting 0xFF are
// fully opaque.
QColor argb(quint32 v) {
    return QColor::fromRgba(v);
}

// An extension of a different type; lerp returns its receiver unchanged when handed one, as it
// does for null.
class OtherExtension : public ThemeExtension {};
}  // namespace

class TestTheme : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString prefsPath() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }

private slots:
    void init() { QFile::remove(prefsPath()); }

    // Each row lists a palette's eleven role colours in the same order as the actual list built in
    // palettes(), plus the palette's id.
    void palettes_data() {
        QTest::addColumn<AppPalette>("palette");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<quint32>>("roles");
        QTest::newRow("red") << AppPalette::red() << "red"
                             << QList<quint32>{0xFF0B0B0F, 0xFF17171D, 0xFF1F1F27, 0xFFE50914,
                                               0xFF7A0710, 0xFFF5F5F7, 0xFFA0A0AB, 0xFF2ECC71,
                                               0xFFF5A623, 0xFFE74C3C, 0xFF2A2A33};
        QTest::newRow("blue") << AppPalette::blue() << "blue"
                              << QList<quint32>{0xFF0A0E14, 0xFF141A24, 0xFF1C2530, 0xFF2E86FF,
                                                0xFF163C73, 0xFFF5F5F7, 0xFFA0A8B3, 0xFF2ECC71,
                                                0xFFF5A623, 0xFFE74C3C, 0xFF262E3A};
        QTest::newRow("purple") << AppPalette::purple() << "purple"
                                << QList<quint32>{0xFF0F0B14, 0xFF1A141F, 0xFF241C2B, 0xFF9B4DFF,
                                                  0xFF4A2073, 0xFFF5F5F7, 0xFFA89EB3, 0xFF2ECC71,
                                                  0xFFF5A623, 0xFFE74C3C, 0xFF2E2438};
        QTest::newRow("green") << AppPalette::green() << "green"
                               << QList<quint32>{0xFF0A0F0C, 0xFF131A15, 0xFF1B241D, 0xFF2ECC71,
                                                 0xFF166B3B, 0xFFF5F5F7, 0xFFA0B3A6, 0xFF2ECC71,
                                                 0xFFF5A623, 0xFFE74C3C, 0xFF243328};
    }
    void palettes() {
        QFETCH(AppPalette, palette);
        QFETCH(QString, id);
        QFETCH(QList<quint32>, roles);
        const QList<QColor> actual{palette.background,    palette.surface,    palette.surfaceRaised,
                                   palette.accent,        palette.accentDeep, palette.textPrimary,
                                   palette.textSecondary, palette.success,    palette.warning,
                                   palette.danger,        palette.border};
        // Compares raw ARGB values, so alpha counts too. The loop runs over the expected list, so
        // both lists must keep the same roles in the same order.
        for (int i = 0; i < roles.size(); ++i) QCOMPARE(actual[i].rgba(), roles[i]);
        QCOMPARE(palette.id(), id);
        // The asset path is derived from the id, so a new palette needs an image under that name
        // in the resources.
        QCOMPARE(palette.logoAsset(), "assets/images/logo_" + id + ".png");
        // fromChoiceId must round-trip each palette's own id.
        QCOMPARE(AppPalette::fromChoiceId(id), palette);
        // Every logo is part of the program.
        QVERIFY(!QImage(":/" + palette.logoAsset()).isNull());
    }

    // fromChoiceId takes an optional id. An absent, unknown or differently cased id falls back to
    // the red palette, whose name carries "(Default)".
    void choiceIds_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("nothing stored") << std::optional<QString>() << "Red (Default)";
        QTest::newRow("red") << std::optional<QString>("red") << "Red (Default)";
        QTest::newRow("stray") << std::optional<QString>("teal") << "Red (Default)";
        QTest::newRow("case matters") << std::optional<QString>("Green") << "Red (Default)";
        QTest::newRow("blue") << std::optional<QString>("blue") << "Blue";
        QTest::newRow("purple") << std::optional<QString>("purple") << "Purple";
        QTest::newRow("green") << std::optional<QString>("green") << "Green";
    }
    void choiceIds() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, name);
        QCOMPARE(AppPalette::fromChoiceId(stored).name, name);
    }

    // id() follows the name rather than the colours: a name matching no known palette gives
    // "green", even with red's colours.
    void unknownPaletteNameIsGreen() {
        AppPalette custom = AppPalette::red();
        custom.name = QStringLiteral("Sunset");
        QCOMPARE(custom.id(), QStringLiteral("green"));
    }

    // forPalette maps blue's roles onto theme slots. The accent becomes primary, secondary and the
    // filled button, the surface becomes the surface and card colour, and the background becomes
    // the scaffold. The border becomes the divider and outline, and textSecondary colours
    // unselected bottom-nav items; the app bar is fully transparent.
    void themeForPalette() {
        const AppTheme theme = AppTheme::forPalette(AppPalette::blue());
        QVERIFY(theme.dark);
        QCOMPARE(theme.primary, argb(0xFF2E86FF));
        QCOMPARE(theme.secondary, argb(0xFF2E86FF));
        QCOMPARE(theme.surface, argb(0xFF141A24));
        QCOMPARE(theme.error, argb(0xFFE74C3C));
        QCOMPARE(theme.scaffoldBackground, argb(0xFF0A0E14));
        QCOMPARE(theme.bodyTextColor, argb(0xFFF5F5F7));
        QCOMPARE(theme.appBarBackground.alpha(), 0);
        QCOMPARE(theme.cardColor, argb(0xFF141A24));
        QCOMPARE(theme.cardCornerRadius, 12);
        QCOMPARE(theme.filledButton.background, argb(0xFF2E86FF));
        QCOMPARE(theme.filledButton.foreground, QColor(Qt::white));
        QCOMPARE(theme.filledButton.labelWeight, 600);
        QCOMPARE(theme.outlinedButton.borderColor, argb(0xFF262E3A));
        QCOMPARE(theme.dividerColor, argb(0xFF262E3A));
        QCOMPARE(theme.bottomNavUnselected, argb(0xFFA0A8B3));
        QCOMPARE(theme.colors(), AppColorsExtension::fromPalette(AppPalette::blue()));
        // Inter when installed, else the default sans font; never empty.
        QVERIFY(!theme.fontFamily.isEmpty());
    }

    // A default-built theme carries no colours extension, so colors() answers with red's.
    void themeWithoutColorsFallsBackToRed() {
        const AppTheme bare;
        QCOMPARE(bare.colors(), AppColorsExtension::fromPalette(AppPalette::red()));
    }

    // fromPalette takes textPrimary, success, warning and danger from fixed values rather than the
    // palette, so overwriting them with black changes nothing, while the accent still follows the
    // palette.
    void colorsFromPaletteFixSharedRoles() {
        AppPalette odd = AppPalette::purple();
        odd.textPrimary = odd.success = odd.warning = odd.danger = QColor(Qt::black);
        const AppColorsExtension c = AppColorsExtension::fromPalette(odd);
        QCOMPARE(c.textPrimary, argb(0xFFF5F5F7));
        QCOMPARE(c.success, argb(0xFF2ECC71));
        QCOMPARE(c.warning, argb(0xFFF5A623));
        QCOMPARE(c.danger, argb(0xFFE74C3C));
        QCOMPARE(c.accent, argb(0xFF9B4DFF));
    }

    // At 0 and 1 lerp returns either end exactly. At 0.5 a role that both palettes share, such as
    // textPrimary, stays as it is.
    void lerp() {
        const auto red = AppColorsExtension::fromPalette(AppPalette::red());
        const auto green = AppColorsExtension::fromPalette(AppPalette::green());
        QCOMPARE(red.lerp(&green, 0.0), red);
        QCOMPARE(red.lerp(&green, 1.0), green);
        // Halfway: each channel in the middle (0xE5→0x2E red channel gives 0x8A rounded).
        const auto half = red.lerp(&green, 0.5);
        QCOMPARE(half.accent, QColor(0x8A, 0x6B, 0x43));
        QCOMPARE(half.textPrimary, argb(0xFFF5F5F7));
        const OtherExtension other;
        // Another extension type, or null, yields the receiver unchanged instead of a blend.
        QCOMPARE(red.lerp(&other, 0.5), red);
        QCOMPARE(red.lerp(nullptr, 0.5), red);
    }

    void lerpBlendsAlpha() {
        // Alpha is blended like the colour channels: 0 to 255 at 0.5 is 127.5, which comes out as
        // 128.
        QCOMPARE(lerpColor(QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), 0.5),
                 QColor(128, 128, 128, 128));
    }

    void controllerRestoresStoredPalette_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // A null QString stands for nothing stored, and the test then skips setThemeChoiceId; an
        // unknown stored id falls back to red.
        QTest::newRow("none") << QString() << "red";
        QTest::newRow("red") << "red"
                             << "red";
        QTest::newRow("green") << "green"
                               << "green";
        QTest::newRow("stray") << "magenta"
                               << "red";
    }
    void controllerRestoresStoredPalette() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        AppPreferencesService prefs(prefsPath());
        if (!stored.isNull()) prefs.setThemeChoiceId(stored);
        ThemeController theme(prefs, AppPalette::red());
        QCOMPARE(theme.paletteId(), expected);
        // logoSource is the asset path with a qrc:/ prefix, so QML can load it from the resources.
        QCOMPARE(theme.logoSource(), QUrl("qrc:/assets/images/logo_" + expected + ".png"));
    }

    void choosingGreenStoresAndSwitchesLogo() {
        AppPreferencesService prefs(prefsPath());
        ThemeController theme(prefs, AppPalette::red());
        QSignalSpy changed(&theme, &ThemeController::paletteChanged);
        // choosePalette takes the display name, not the id, stores the id "green" and emits
        // paletteChanged once.
        theme.choosePalette(QStringLiteral("Green"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(theme.palette(), AppPalette::green());
        QCOMPARE(prefs.themeChoiceId(), std::optional<QString>("green"));
        QCOMPARE(theme.logoSource(), QUrl("qrc:/assets/images/logo_green.png"));
        QVERIFY(!QImage(":/assets/images/logo_green.png").isNull());
        // An unknown name is ignored and the palette stays green.
        theme.choosePalette(QStringLiteral("No such palette"));
        QCOMPARE(theme.palette(), AppPalette::green());
    }

    void roleColoursFadeOverTheThemeChange() {
        AppPreferencesService prefs(prefsPath());
        ThemeController theme(prefs, AppPalette::red());
        // AppColors follows the controller, and a palette change starts a fade rather than a jump,
        // so right after setPalette current() is still not blue.
        AppColors colors(theme);
        const auto red = AppColorsExtension::fromPalette(AppPalette::red());
        const auto blue = AppColorsExtension::fromPalette(AppPalette::blue());
        QCOMPARE(colors.current(), red);
        QElapsedTimer clock;
        clock.start();
        theme.setPalette(AppPalette::blue());
        QVERIFY(colors.isFading());
        QVERIFY(colors.current() != blue);
        // Whenever the fade is seen under way, the colours lie between the two palettes; how
        // many frames a loaded machine shows is not the point.
        QTRY_VERIFY_WITH_TIMEOUT(colors.current() != red || !colors.isFading(), 10000);
        if (colors.isFading()) QVERIFY(colors.current() != blue);
        // Once the fade ends, current() equals blue exactly, and no earlier than kFadeMs; the 20
        // ms margin allows for timer rounding.
        QTRY_VERIFY_WITH_TIMEOUT(!colors.isFading(), 10000);
        QCOMPARE(colors.current(), blue);
        QVERIFY2(clock.elapsed() >= AppColors::kFadeMs - 20, "the fade ended too early");
    }

    // Without a given layout the controller starts classic. setLayout writes through to the
    // preferences, so the value outlives the controller, and a stored layout wins over the one
    // passed in.
    void homeLayoutStartsGivenThenStored() {
        AppPreferencesService prefs(prefsPath());
        {
            HomeLayoutController fresh(prefs);
            QCOMPARE(fresh.layout(), HomeLayout::classic);
            fresh.setLayout(HomeLayout::rail);
        }
        QCOMPARE(prefs.homeLayout(), HomeLayout::rail);
        HomeLayoutController restored(prefs, HomeLayout::dashboard);
        QCOMPARE(restored.layout(), HomeLayout::rail);
    }
};

STELLACAST_TEST_MAIN(TestTheme)
#include "test_theme.moc"
