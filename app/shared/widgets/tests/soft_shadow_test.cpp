#include "app/shared/widgets/soft_shadow.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

struct ShadowLook
{
    QSizeF size{120, 80};
    QColor color{0, 0, 0, 60};
    qreal radius = 12;
    qreal blur = 10;
    qreal scale = 1;
};

// The pixels a shadow of that look paints into a cleared image of its size, as a painted item's
// texture is.
QImage painted(const ShadowLook& look)
{
    SoftShadow shadow;
    shadow.setSize(look.size);
    shadow.setColor(look.color);
    shadow.setRadius(look.radius);
    shadow.setBlur(look.blur);
    QImage image((look.size * look.scale).toSize(), QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(look.scale, look.scale);
    shadow.paint(&painter);
    painter.end();
    return image;
}

// Shadows of one look share their painted layers: each look must still paint its own pixels,
// however often and in whatever order the looks are painted.
TEST(SoftShadowTest, EachLookPaintsItsOwnPixelsWhenLooksShareTheirPainting)
{
    struct Case
    {
        const char* name;
        ShadowLook look;
    };
    const Case cases[] = {
        {"other colour", {.color = QColor(200, 0, 0, 60)}},
        {"other size", {.size = QSizeF(140, 80)}},
        {"other radius", {.radius = 4}},
        {"other blur", {.blur = 4}},
        {"scaled painter", {.scale = 2}},
    };
    const QImage base = painted({});
    // The layers are there: transparent far outside, shaded inside.
    EXPECT_EQ(qAlpha(base.pixel(0, 0)), 0);
    EXPECT_GT(qAlpha(base.pixel(60, 40)), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage first = painted(c.look);
        EXPECT_NE(first, base);
        EXPECT_EQ(painted(c.look), first);
        EXPECT_EQ(painted({}), base);
    }
}

// A look painted afresh (after more looks than are kept) paints what it painted the first time.
TEST(SoftShadowTest, ALookPaintedAgainAfterManyOthersPaintsTheSamePixels)
{
    const QImage first = painted({.blur = 7});
    for (int i = 0; i < 20; ++i) {
        painted({.size = QSizeF(100 + i, 60)});
    }
    EXPECT_EQ(painted({.blur = 7}), first);
}

}  // namespace
}  // namespace sorvantik
