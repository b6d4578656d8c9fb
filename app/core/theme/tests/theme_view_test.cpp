/*
 * Checks in a live QML view what the theme and its drawn items look like from QML. Apart from the
 * font check, each test loads a short snippet and reads back properties, image counts or grabbed
 * pixels. Snippets whose theme is changed from C++ expose it as a `theme` property on the root. An
 * animated change has to be waited for, while one without animation can be checked straight away.
 */
#include "app/core/theme/app_design_system.h"
#include "app/core/theme/app_theme.h"
#include "app/core/theme/brand_mark.h"
#include "app/core/theme/material_icon.h"
#include "app/core/theme/paper_grain.h"
#include "app/core/theme/theme.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QFontDatabase>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Both lookups happen while compiling, so a wrong code point stops the build before any test runs.
static_assert(materialIcon<"check_circle">() == 0xe86c);
static_assert(materialIcon<"system_update">() == 0xe62a);

// The loaded root must declare `property var theme: Theme`; without it the variant is invalid and
// the result is null.
Theme* themeOf(const test::QmlView& qml)
{
    return qml.root()->property("theme").value<Theme*>();
}

// A name the map does not hold yields an invalid colour, which equals none of the expected ones,
// so a misspelt key fails the check.
QColor colorOf(const ThemeValueMap* map, const char* name)
{
    return map->value(QString::fromLatin1(name)).value<QColor>();
}

TEST(ThemeViewTest, FontsAreEmbeddedAndIconNamesResolve)
{
    test::QmlView qml;
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("Roboto")));
    EXPECT_TRUE(families.contains(QStringLiteral("Material Icons")));
    EXPECT_EQ(iconText(materialIcon<"info">()), QString(QChar(0xe88e)));
}

TEST(ThemeViewTest, QmlBindsToTheThemeAndAChangeFades)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Theme
Rectangle {
    property var theme: Theme
    color: Theme.color.surface
    Text { objectName: "text"; text: "x"; font: Theme.text.bodyLarge; color: Theme.status.success }
}
)")));
    Theme* theme = themeOf(qml);
    ASSERT_NE(theme, nullptr);
    const auto surface = [&] { return qml.root()->property("color").value<QColor>(); };
    EXPECT_EQ(surface(), QColor(0xFA, 0xF7, 0xF2));
    auto* text = qml.find(QStringLiteral("text"));
    EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 16);
    EXPECT_EQ(text->property("font").value<QFont>().family(), QStringLiteral("Roboto"));

    const ThemeData dark = AppTheme::applyDensity(AppTheme::darkTheme(0xFF007AFF), AppDensity::comfort, 1.0);
    // Density does not wait for the fade: the control height is 44 instead of 40 at once, and 16 ×
    // 1.15 = 18.4 is rounded to 18 pixels.
    theme->show(dark, true);
    EXPECT_TRUE(theme->dark());
    EXPECT_EQ(theme->controlHeight(), 44);
    EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 18);  // 16 × 1.15 at once
    EXPECT_NE(surface(), QColor(0x12, 0x12, 0x12));
    // The first wait ends once the surface has left the light colour, the second once it is dark.
    // A jump straight to the target would fail the check between them.
    ASSERT_TRUE(test::waitUntil([&] { return surface() != QColor(0xFA, 0xF7, 0xF2); }));
    EXPECT_NE(surface(), QColor(0x12, 0x12, 0x12));  // on the way
    ASSERT_TRUE(test::waitUntil([&] { return surface() == QColor(0x12, 0x12, 0x12); }));
    EXPECT_EQ(text->property("color").value<QColor>(), toQColor(dark.statusColors->success));
    EXPECT_EQ(colorOf(theme->color(), "menuBandColor"), QColor(0x34, 0x34, 0x3A));
    EXPECT_EQ(theme->cardHairlineWidth(), 0.5);
    EXPECT_FALSE(theme->cardShadow());

    // QML reads the maps but cannot write them.
    theme->color()->setProperty("surface", QColor(Qt::red));
    // The write above goes through updateValue, which answers with the stored value, so the dark
    // surface stays.
    EXPECT_EQ(colorOf(theme->color(), "surface"), QColor(0x12, 0x12, 0x12));
    // An invalid variant counts as no hue and gives the primary colour.
    EXPECT_EQ(theme->classAccent(QVariant()), toQColor(dark.scheme.primary));
    EXPECT_EQ(theme->classAccent(70), toQColor(AppDesignSystem::classColorForHue(70, Brightness::dark)));
}

TEST(ThemeViewTest, TheGrainLayerPaintsItsImageOncePerSizeAndGround)
{
    test::QmlView qml(QSize(300, 200));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Theme
PaperGrain { objectName: "grain"; ground: "#FAF7F2"; property int tick: 0 }
)")));
    auto* grain = qobject_cast<PaperGrain*>(qml.root());
    ASSERT_NE(grain, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return grain->imagesMade() == 1; }));
    // A repaint at the same size, and a ground set to the colour it already has, must both reuse
    // the image; the wider view, 400 instead of 300, needs a second one.
    grain->update();
    qml.render();
    EXPECT_EQ(grain->imagesMade(), 1);
    grain->setGround(QColor(0xFA, 0xF7, 0xF2));
    qml.render();
    EXPECT_EQ(grain->imagesMade(), 1);
    qml.view().resize(400, 200);
    ASSERT_TRUE(test::waitUntil([&] { return grain->imagesMade() == 2; }));
    EXPECT_EQ(grain->acceptedMouseButtons(), Qt::NoButton);
}

TEST(ThemeViewTest, BrandMarksKeepTheirProportions)
{
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Theme
Item {
    BrandGlyph { objectName: "glyph"; height: 56 }
    BrandWordmark { objectName: "wordmark"; height: 20 }
    BrandHeader { objectName: "header" }
}
)")));
    // Glyph and wordmark are given a height only, so their width must follow from the aspect: 20 ×
    // 4.9456 is 98.91.
    EXPECT_NEAR(qml.find(QStringLiteral("glyph"))->width(), 44.57, 0.01);
    EXPECT_NEAR(qml.find(QStringLiteral("wordmark"))->width(), 98.91, 0.01);
    auto* header = qml.find(QStringLiteral("header"));
    EXPECT_EQ(header->height(), 22 + 24);
    EXPECT_NEAR(header->findChild<QQuickItem*>(QStringLiteral("brandWordmark"))->width(), 4.94557513163224 * 22, 0.01);
    // The paths fill their boxes: signet and letters reach the edges of the artwork.
    const BrandShapes& shapes = BrandShapes::instance();
    EXPECT_NEAR(shapes.glyph.boundingRect().width() / shapes.glyph.boundingRect().height(), BrandGlyphItem::aspect,
                0.001);
    // Signet and letters are separate paths, so their boxes are united before the whole mark is
    // measured.
    const QRectF wordmark = shapes.wordmarkSignet.boundingRect().united(shapes.wordmarkLetters.boundingRect());
    EXPECT_NEAR(wordmark.left(), 83.95, 0.01);
    EXPECT_NEAR(wordmark.top(), 88.12, 0.01);
    EXPECT_NEAR(wordmark.width(), BrandWordmarkItem::aspect * 197.52, 0.5);
}

TEST(ThemeViewTest, ADarkThemeRecoloursTheLettersOnly)
{
    test::QmlView qml(QSize(600, 200));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Theme
Rectangle {
    property var theme: Theme
    color: "black"
    BrandWordmark { objectName: "wordmark"; x: 0; y: 0; height: 100 }
}
)")));
    auto* wordmark = qml.find(QStringLiteral("wordmark"));
    const auto snapshot = [&] {
        qml.render();
        return qml.view().grabWindow();
    };
    // The signet's cover left of the tick, and every pixel of the letters' part.
    const auto signetPixel = [](const QImage& image) { return QColor(image.pixel(6, 50)); };
    // Counts exact matches among 350 × 80 pixels. Edge pixels blended with the black ground drop
    // out, so the checks ask for more than 500 hits and not for an exact number.
    const auto letterPixels = [](const QImage& image, QColor color) {
        int count = 0;
        for (int x = 140; x < 490; ++x) {
            for (int y = 10; y < 90; ++y) {
                count += QColor(image.pixel(x, y)) == color ? 1 : 0;
            }
        }
        return count;
    };
    const QImage light = snapshot();
    // Without animation the colours are published before show returns, so the next grab needs no
    // wait.
    themeOf(qml)->show(AppTheme::darkTheme(0xFF007AFF), false);
    ASSERT_EQ(wordmark->property("color").value<QColor>(), QColor(0xE5, 0xE5, 0xEA));
    const QImage dark = snapshot();
    EXPECT_EQ(signetPixel(light), toQColor(BrandShapes::brandBlue));
    EXPECT_EQ(signetPixel(dark), toQColor(BrandShapes::brandBlue));
    EXPECT_GT(letterPixels(light, QColor(0x1C, 0x1C, 0x1E)), 500);
    // No pixel of the dark theme's ink in the light grab means that the later hits come from the
    // change of theme.
    EXPECT_EQ(letterPixels(light, QColor(0xE5, 0xE5, 0xEA)), 0);
    EXPECT_GT(letterPixels(dark, QColor(0xE5, 0xE5, 0xEA)), 500);
}

}  // namespace
}  // namespace sorvantik
