/*
 * Checks that painting one size twice gives the same picture, that the speck count follows the
 * area, and that a repaint depends on the ground colour.
 */
#include "app/core/theme/paper_grain_painter.h"

#include <gtest/gtest.h>

using namespace sorvantik;

TEST(PaperGrainTest, TwoPaintsOfOneSizeAreEqual)
{
    const PaperGrainPainter painter(0xFFFAF7F2);
    const QImage first = painter.paint(QSize(320, 240));
    EXPECT_EQ(first, painter.paint(QSize(320, 240)));
    // Painting a second size with the same painter shows that earlier paints leave no trace in
    // later ones.
    const QImage other = painter.paint(QSize(321, 240));
    EXPECT_EQ(other, painter.paint(QSize(321, 240)));
    EXPECT_NE(first.size(), other.size());
    // Grain and blotches lie on the ground: the picture is not a flat fill.
    EXPECT_NE(first.pixel(10, 10), first.pixel(200, 150));
}

TEST(PaperGrainTest, SpecksGrowWithTheArea)
{
    // The division drops the remainder: 1280 * 1024 / 260 is 5041.2 and gives 5041. An empty area
    // gives no specks.
    const std::pair<QSize, int> cases[] = {
        {QSize(260, 1), 1},         {QSize(260, 100), 100}, {QSize(1280, 1024), 5041},
        {QSize(2560, 1024), 10082}, {QSize(0, 500), 0},
    };
    for (const auto& [size, count] : cases) {
        EXPECT_EQ(PaperGrainPainter::speckCount(size), count) << size.width() << "x" << size.height();
    }
}

TEST(PaperGrainTest, OnlyANewGroundRepaints)
{
    const PaperGrainPainter light(0xFFFAF7F2);
    EXPECT_FALSE(PaperGrainPainter(0xFFFAF7F2).shouldRepaint(light));
    EXPECT_TRUE(PaperGrainPainter(0xFFFFFFFF).shouldRepaint(light));
    EXPECT_EQ(PaperGrainPainter(0xFF000000).paint(QSize(40, 40)).size(), QSize(40, 40));
}
