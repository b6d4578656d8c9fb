/*
 * Checks exact decimal numbers through reading, arithmetic, rounding and writing, and then their
 * display with a comma or a point. Values are fractions without binary rounding, so a half is a
 * true half when it is rounded, and rounding happens when a result is written or asked for
 * explicitly. Most expectations go through dec, which is why the reading test comes first and
 * builds its expected values from integers instead. The double tests fix that a double stands for
 * its shortest text, not for its binary value.
 */
#include "packages/core/app_error.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/text/decimal_separator.h"

#include <gtest/gtest.h>

#include <QSet>

#include <charconv>

namespace sorvantik {
namespace {

// Throws on unreadable text, so a typing error in a table fails the test instead of comparing a
// wrong value.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

TEST(DecimalTest, ReadsPlainDecimalTexts)
{
    const struct
    {
        const char* text;
        // Built from integers so that the parser is not checked against itself: "0.075" must equal
        // 3 / 40.
        Decimal value;
    } cases[] = {
        {"2", 2},
        {"-0.75", Decimal(-3) / 4},
        {"+3.", 3},
        {".5", Decimal(1) / 2},
        {"1.5e-3", Decimal(15) / 10000},
        {"2E+2", 200},
        {"0.1", Decimal(1) / 10},
        {"-0", 0},
        {"007.50", Decimal(15) / 2},
        {"0.075", Decimal(3) / 40},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dec(c.text), c.value) << c.text;
    }
}

TEST(DecimalTest, RefusesEverythingElse)
{
    // Reading is strict: blanks are not trimmed, a decimal comma is refused, and the last entry
    // shows that a digit outside ASCII does not count. "1e401" is well formed but still refused.
    for (const char* text :
         {"", "-", ".", "1,5", " 1", "1 ", "1e", "1e+", "NaN", "Infinity", "abc", "1.2.3", "1e401", "0x10", "١"}) {
        EXPECT_FALSE(Decimal::tryParse(QString::fromUtf8(text))) << text;
    }
    try {
        Decimal::parse(u"2,5");
        FAIL() << "no exception";
    } catch (const FormatException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Keine Dezimalzahl"));
        EXPECT_EQ(error.source(), QStringLiteral("2,5"));
    }
}

TEST(DecimalTest, RoundsHalvesAwayFromZero)
{
    // Halves move away from zero on both sides, so 2.25 gives 2.3 and -2.25 gives -2.3. Rounding
    // is done once from the full value: 2.349 gives 2.3, not 2.4 by way of 2.35. A negative value
    // that rounds to zero loses its sign, as -0.04 gives "0.0".
    const struct
    {
        const char* value;
        int decimals;
        const char* fixed;
    } cases[] = {
        {"2.25", 1, "2.3"},   {"-2.25", 1, "-2.3"},         {"2.35", 1, "2.4"},  {"2.45", 1, "2.5"},
        {"2.15", 1, "2.2"},   {"2.349", 1, "2.3"},          {"0.05", 1, "0.1"},  {"-0.05", 1, "-0.1"},
        {"-0.04", 1, "0.0"},  {"1.005", 2, "1.01"},         {"2.5", 0, "3"},     {"-2.5", 0, "-3"},
        {"0.125", 2, "0.13"}, {"1234.5678", 3, "1234.568"}, {"5", 2, "5.00"},    {"0.001", 2, "0.00"},
        {"9.95", 1, "10.0"},  {"-9.95", 1, "-10.0"},        {"0.449", 1, "0.4"}, {"3.4999999", 0, "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dec(c.value).toFixed(c.decimals), QString::fromLatin1(c.fixed)) << c.value << " " << c.decimals;
        // rounded() gives a number and toFixed() a text; both must agree on the value.
        EXPECT_EQ(dec(c.value).rounded(c.decimals), dec(c.fixed)) << c.value << " " << c.decimals;
    }
    EXPECT_EQ(dec("2.5").roundToInteger(), 3);
    EXPECT_EQ(dec("-2.5").roundToInteger(), -3);
    EXPECT_EQ(dec("-2.49").roundToInteger(), -2);
    EXPECT_THROW(dec("1").toFixed(-1), ArgumentError);
}

TEST(DecimalTest, StaysExactThroughArithmetic)
{
    EXPECT_EQ(dec("0.1") + dec("0.2"), dec("0.3"));
    // A third is kept as a fraction, so multiplying by 3 gives exactly 1. Its text has to end
    // somewhere: the lines below expect 16 decimals, with the last one rounded, so 2 / 3 ends in
    // 7.
    EXPECT_EQ(Decimal(1) / 3 * 3, Decimal(1));
    // An average of 2.25 really is 2.25, so it rounds up (a double rounds it to 2.2).
    EXPECT_EQ(((dec("2.0") + dec("2.5")) / 2).toFixed(1), QStringLiteral("2.3"));
    EXPECT_EQ((Decimal(1) / 3).toString(), QStringLiteral("0.3333333333333333"));
    EXPECT_EQ((Decimal(2) / 3).toString(), QStringLiteral("0.6666666666666667"));
    EXPECT_EQ(dec("4.250").toString(), QStringLiteral("4.25"));
    EXPECT_EQ(dec("6.0").toString(), QStringLiteral("6"));
    EXPECT_EQ(dec("-0.7").toString(), QStringLiteral("-0.7"));
    EXPECT_EQ(dec("1e-7").toString(), QStringLiteral("0.0000001"));
    EXPECT_TRUE(dec("6.0").isInteger());
    EXPECT_FALSE(dec("5.5").isInteger());
    EXPECT_EQ(dec("-1.5").abs(), dec("1.5"));
    EXPECT_LT(dec("1.699"), dec("1.7"));
    EXPECT_THROW(Decimal(1) / Decimal(0), ArgumentError);
}

TEST(DecimalTest, ConvertsFromAndToDoubleByShortestText)
{
    // The double nearest to 0.1 is slightly larger than 0.1; the conversion must still give
    // exactly one tenth.
    EXPECT_EQ(Decimal::fromDouble(0.1), dec("0.1"));
    EXPECT_EQ(Decimal::fromDouble(2.0), Decimal(2));
    EXPECT_EQ(Decimal::fromDouble(1.75), dec("1.75"));
    EXPECT_EQ(Decimal::fromDouble(1e-7), dec("0.0000001"));
    EXPECT_EQ(Decimal::fromDouble(-2.25), dec("-2.25"));
    EXPECT_EQ(dec("0.7").toDouble(), 0.7);
    EXPECT_EQ((Decimal(1) / 3).toDouble(), 1.0 / 3.0);
    EXPECT_EQ(dec("123456789012345678901234567890.5").toDouble(), 123456789012345678901234567890.5);
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()), ArgumentError);
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::infinity()), ArgumentError);
}

// Doubles with up to three decimals take a shorter way than their text; both ways give the same value,
// also next to those with more decimals, at the magnitude where the short way ends, and for -0.0.
TEST(DecimalTest, FromDoubleAgreesWithTheShortestTextOnEitherSideOfItsShortWay)
{
    const auto byText = [](double value) {
        char buffer[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double. 64 characters are ample, as such a text needs about 24 at most. It adds no
        // terminator, hence the explicit length below.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        return Decimal::parse(QString::fromLatin1(buffer, end - buffer));
    };
    // 0.1 + 0.2 has the shortest text 0.30000000000000004, so it must not be taken for 0.3.
    QList<double> values{-0.0,    0.5,         -0.5,  2.3,     1.7,        0.001,       0.0005, 0.1 + 0.2,
                         1.0 / 3, 999999999.5, 1e9,   1e9 + 1, 123456.789, -98765.4321, 4.35,   2.675,
                         1e-300,  5e-324,      1e300, 0.3,     6.0,        -1.25e-4};
    // The first value has up to three decimals. The second is computed by an addition, so it can
    // land on a double beside the one nearest to its three-decimal text.
    for (int n = -3000; n <= 3000; n += 7) {
        values.append(n / 1000.0);
        values.append(n / 100.0 + 0.005);
    }
    for (const double value : values) {
        EXPECT_EQ(Decimal::fromDouble(value), byText(value)) << value;
    }
}

TEST(DecimalTest, EqualValuesHashAlike)
{
    // One half in three spellings collapses to one entry only if both equality and hash ignore how
    // the value was written.
    const QSet<Decimal> set{Decimal(1) / 2, dec("0.50"), dec("5e-1")};
    EXPECT_EQ(set.size(), 1);
    EXPECT_EQ(qHash(Decimal(3) / 4), qHash(dec("0.75")));
}

TEST(DecimalSeparatorTest, WritesWithTheCountrysSeparator)
{
    const DecimalSeparator comma = DecimalSeparator::comma;
    const DecimalSeparator point = DecimalSeparator::point;
    EXPECT_EQ(point.index(), 0);
    EXPECT_EQ(comma.index(), 1);
    EXPECT_EQ(point.character(), u'.');
    EXPECT_EQ(comma.character(), u',');

    const struct
    {
        DecimalSeparator separator;
        int decimals;
        const char* value;
        const char* rendered;
    } renders[] = {
        {comma, 2, "2.5", "2,50"}, {point, 2, "2.5", "2.50"}, {comma, 1, "2.33", "2,3"},
        {comma, 1, "2.25", "2,3"}, {comma, 0, "2.5", "3"},    {comma, 1, "-1.25", "-1,3"},
    };
    // Rendering rounds like toFixed, so 2.25 becomes "2,3", and with no decimals the separator is
    // left out as well.
    for (const auto& c : renders) {
        EXPECT_EQ(c.separator.render(c.decimals, dec(c.value)), QString::fromLatin1(c.rendered)) << c.value;
    }

    // The value is rounded to two decimals first and trailing zeros go afterwards: 2.255 becomes
    // 2.26, while 3.00 loses its separator too. Zeros before the separator stay, as in 100, and
    // -0.001 ends as "0" without a sign.
    const struct
    {
        DecimalSeparator separator;
        const char* value;
        const char* rendered;
    } trimmed[] = {
        {comma, "2.50", "2,5"}, {comma, "3.00", "3"},   {comma, "2.25", "2,25"}, {point, "2.25", "2.25"},
        {comma, "0.0", "0"},    {comma, "10.0", "10"},  {comma, "0.25", "0,25"}, {comma, "2.255", "2,26"},
        {comma, "100", "100"},  {comma, "-0.001", "0"},
    };
    for (const auto& c : trimmed) {
        EXPECT_EQ(c.separator.renderTrimmed(dec(c.value)), QString::fromLatin1(c.rendered)) << c.value;
    }
}

}  // namespace
}  // namespace sorvantik
