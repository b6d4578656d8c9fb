/*
 * Checks the JSON text of XyPos in both directions: toWire and toString against exact texts,
 * fromWire on that output and on looser JSON, and the FormatException for unusable input.
 */
#include "packages/core/app_error.h"
#include "packages/core/xy_pos.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(XyPosTest, WireFormKeepsOrderAndRealForm)
{
    struct Case
    {
        XyPos pos;
        const char* wire;
        const char* text;
    };
    // Whole numbers keep a decimal in both texts, so 12 is written as 12.0.
    const std::vector<Case> cases = {
        {XyPos(12, 3.5), R"({"x":12.0,"y":3.5})", "XyPos(12.0, 3.5)"},
        {XyPos(0, -0.25), R"({"x":0.0,"y":-0.25})", "XyPos(0.0, -0.25)"},
        {XyPos(0.1, 1234.5678), R"({"x":0.1,"y":1234.5678})", "XyPos(0.1, 1234.5678)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.pos.toWire(), QString::fromLatin1(c.wire));
        EXPECT_EQ(c.pos.toString(), QString::fromLatin1(c.text));
        EXPECT_EQ(XyPos::fromWire(c.pos.toWire()), c.pos);
    }
}

TEST(XyPosTest, FromWireReadsWholeAndRealNumbers)
{
    EXPECT_EQ(XyPos::fromWire(QStringLiteral(R"({"x":12,"y":3.5})")), XyPos(12.0, 3.5));
    // Key order, blanks and exponents are free on reading: 1e2 gives a y of 100.
    EXPECT_EQ(XyPos::fromWire(QStringLiteral(R"({ "y": 1e2, "x": -3 })")), XyPos(-3, 100));
}

TEST(XyPosTest, FromWireRefusesOtherShapes)
{
    for (const char* text :
         {R"({"x":"12","y":3})", R"({"x":1})", R"([1,2])", R"({"x":true,"y":1})", R"({"x":null,"y":1})", "12"}) {
        SCOPED_TRACE(text);
        try {
            XyPos::fromWire(QString::fromLatin1(text));
            // FAIL returns from the test, so the first accepted text ends the loop.
            FAIL() << "no exception";
        } catch (const FormatException& e) {
            EXPECT_EQ(e.message(), QStringLiteral("XyPos: unlesbares Inneres"));
        }
    }
    // Text that isn't JSON at all is checked for the exception type only, not its message.
    EXPECT_THROW(XyPos::fromWire(QStringLiteral("{x:1")), FormatException);
    // A number too large for a real is no position either, and fails like any unreadable text.
    EXPECT_THROW(XyPos::fromWire(QStringLiteral(R"({"x":1e400,"y":0})")), FormatException);
}

}  // namespace
}  // namespace sorvantik
