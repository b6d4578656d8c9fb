/*
 * Checks how the scales themselves behave: the grades they offer, how an entered value finds its
 * grade, how a value is written, and which direction and limits a scale has. The tests fetch
 * scales by id from the registry and use the common GradingSystem interface, with a cast where a
 * numeric scale offers more. Values go in as decimal text, so the cases close to a rounding or
 * matching limit are exact. The last test covers equality, text form and hashing of scales and
 * grade options.
 */
#include "packages/core/app_error.h"
#include "packages/core/grading/grading_system_purpose.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/grading/kmk_points_grading_system.h"
#include "packages/core/grading/symbol_grading_system.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace sorvantik {
namespace {

// Parses the text directly, so that 1.7 or 1.6901 does not pass through a binary floating-point
// number first.
Decimal dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

// The reference does not own the scale, so it stays valid only while the registry keeps the scale
// alive. An unknown id throws from fromId, which fails the calling test.
const GradingSystem& scale(const char* id)
{
    return *GradingSystemRegistry::fromId(QString::fromLatin1(id));
}

QString labels(const QList<GradeOption>& options)
{
    QStringList result;
    for (const GradeOption& option : options) {
        result.append(option.label);
    }
    return result.join(u' ');
}

// Relies on toString() writing whole values without decimals: 2 gives "2", as the expected lists
// are written.
QString values(const QList<GradeOption>& options)
{
    QStringList result;
    for (const GradeOption& option : options) {
        result.append(option.value.toString());
    }
    return result.join(u' ');
}

TEST(GradingSystemTest, OptionsCountOrderAndLabels)
{
    const struct
    {
        const char* id;
        // Checked apart from the joined text, because an empty list and a list with one empty
        // label would both join to an empty text.
        int count;
        const char* labels;
        const char* values;  // nullptr: the same as the labels
    } cases[] = {
        {"noten_1_6", 6, "1 2 3 4 5 6", nullptr},
        {"noten_tendenz", 16, "1+ 1 1- 2+ 2 2- 3+ 3 3- 4+ 4 4- 5+ 5 5- 6",
         "0.7 1 1.3 1.7 2 2.3 2.7 3 3.3 3.7 4 4.3 4.7 5 5.3 6"},
        {"noten_at_1_5", 5, "1 2 3 4 5", nullptr},
        {"noten_at_1_5_tendenz", 13, "1+ 1 1- 2+ 2 2- 3+ 3 3- 4+ 4 4- 5", "0.7 1 1.3 1.7 2 2.3 2.7 3 3.3 3.7 4 4.3 5"},
        {"noten_ch_1_6", 11, "6 5.5 5 4.5 4 3.5 3 2.5 2 1.5 1", nullptr},
        {"noten_ch_1_6_viertel", 21,
         "6 5.75 5.5 5.25 5 4.75 4.5 4.25 4 3.75 3.5 3.25 3 2.75 2.5 2.25 2 1.75 1.5 1.25 1", nullptr},
        {"punkte_0_15", 16, "15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0", nullptr},
        {"percent", 0, "", nullptr},
        {"fuenf_stufen", 5, "++ + o - --", "1 2 3 4 5"},
        {"drei_stufen", 3, "+ o -", "1 2 3"},
    };
    for (const auto& c : cases) {
        const QList<GradeOption>& options = scale(c.id).options();
        EXPECT_EQ(options.size(), c.count) << c.id;
        EXPECT_EQ(labels(options), QString::fromLatin1(c.labels)) << c.id;
        // Where a label is the number itself, one text serves for both. The scales with signs need
        // their own values: 2+ is 1.7 and 2- is 2.3, while the last grade has no variants, so
        // noten_tendenz has 5 * 3 + 1 = 16 options.
        EXPECT_EQ(values(options), QString::fromLatin1(c.values ? c.values : c.labels)) << c.id;
    }
}

// The distance must be smaller than 0.01, not equal to it. For 2+ at 1.7, the value 1.7099 is
// 0.0099 away and matches, while 1.71 and 1.69 are exactly 0.01 away and do not.
TEST(GradingSystemTest, OptionForMatchesStrictlyWithinOneHundredth)
{
    const struct
    {
        const char* id;
        const char* value;  // nullptr: no value
        const char* label;  // nullptr: no option
    } cases[] = {
        {"noten_tendenz", "1.699", "2+"},
        {"noten_tendenz", "1.75", nullptr},
        {"noten_tendenz", nullptr, nullptr},
        {"noten_tendenz", "1.69", nullptr},
        {"noten_tendenz", "1.6901", "2+"},
        {"noten_tendenz", "1.7099", "2+"},
        {"noten_tendenz", "1.71", nullptr},
        {"noten_tendenz", "0.7", "1+"},
        {"noten_1_6", "2.009", "2"},
        {"noten_1_6", "2.01", nullptr},
        {"noten_1_6", "1.991", "2"},
        {"noten_1_6", "0", nullptr},
        {"noten_at_1_5_tendenz", "4.7", nullptr},
        {"noten_at_1_5", "5", "5"},
        {"noten_ch_1_6", "4.495", "4.5"},
        {"noten_ch_1_6_viertel", "4.74", nullptr},
        {"noten_ch_1_6_viertel", "4.741", "4.75"},
        {"punkte_0_15", "12.005", "12"},
        {"percent", "85", nullptr},
        {"fuenf_stufen", "2", "+"},
        {"fuenf_stufen", "2.995", "o"},
        {"drei_stufen", "4", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<Decimal> value = c.value ? std::optional(dec(c.value)) : std::nullopt;
        const std::optional<GradeOption> option = scale(c.id).optionFor(value);
        if (c.label) {
            // Ends the test before the empty option is read below.
            ASSERT_TRUE(option) << c.id << " " << c.value;
            EXPECT_EQ(option->label, QString::fromLatin1(c.label)) << c.id << " " << c.value;
            // An entered value counts as accepted when it lies close enough to an option, so this
            // has to agree with optionFor. The value can be dereferenced because each row with a
            // label also has a value.
            EXPECT_TRUE(scale(c.id).acceptsInput(*value));
        } else {
            EXPECT_FALSE(option) << c.id << " " << (c.value ? c.value : "none");
        }
    }
    // Percent has no options; the dialog checks its continuous range instead.
    const GradingSystem& percent = scale("percent");
    // Without options nothing can match, so even a valid percentage is refused here. A caller has
    // to ask isContinuous() first and then test the range, which ends at 100.
    EXPECT_FALSE(percent.acceptsInput(85));
    ASSERT_TRUE(percent.isContinuous());
    EXPECT_EQ(percent.continuousRange(), (ContinuousRange{0, 100, QStringLiteral("%")}));
    EXPECT_TRUE(percent.continuousRange()->contains(85));
    EXPECT_FALSE(percent.continuousRange()->contains(dec("100.5")));
}

TEST(GradingSystemTest, FormatsValuesWithTheCountrysSeparator)
{
    const DecimalSeparator comma = DecimalSeparator::comma;
    const DecimalSeparator point = DecimalSeparator::point;
    const struct
    {
        const char* id;
        DecimalSeparator separator;
        const char* value;
        // Numeric grades use this count, but points, percent and symbols ignore it: 12.5 points
        // with two decimals still give "13 P.". Halves round up, so 2.25 becomes 2,3, where
        // rounding to the even digit would give 2,2.
        int decimals;
        const char* written;
    } cases[] = {
        {"noten_1_6", comma, "2.33", 1, "2,3"},
        {"noten_1_6", point, "2.33", 1, "2.3"},
        {"noten_1_6", comma, "2.33", 2, "2,33"},
        {"noten_1_6", comma, "2.25", 1, "2,3"},
        {"noten_1_6", comma, "2.35", 1, "2,4"},
        {"noten_1_6", comma, "3", 1, "3,0"},
        {"noten_tendenz", comma, "1.7", 1, "1,7"},
        {"noten_at_1_5", comma, "3.45", 1, "3,5"},
        {"noten_at_1_5_tendenz", comma, "4.3", 2, "4,30"},
        {"noten_ch_1_6", point, "4.5", 1, "4.5"},
        {"noten_ch_1_6_viertel", point, "4.25", 2, "4.25"},
        {"noten_ch_1_6_viertel", point, "4.25", 1, "4.3"},
        {"punkte_0_15", comma, "12.6", 1, "13 P."},
        {"punkte_0_15", comma, "12.5", 2, "13 P."},
        {"punkte_0_15", point, "12.49", 1, "12 P."},
        {"percent", comma, "85", 1, "85 %"},
        {"percent", comma, "84.5", 1, "85 %"},
        {"fuenf_stufen", comma, "3", 1, "o"},
        {"drei_stufen", point, "1", 1, "+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale(c.id).formatValue(c.separator, dec(c.value), c.decimals), QString::fromUtf8(c.written))
            << c.id << " " << c.value;
    }
    // Most displays show one decimal.
    EXPECT_EQ(scale("noten_1_6").formatValue(comma, dec("2.33")), QStringLiteral("2,3"));
}

// Value 1 stands for the first symbol, so 2.5 lies at index 1.5, which rounds to 2 and gives "o".
// An index outside the list goes to the nearest end: 0.5 gives -0.5, rounds to -1 and is raised to
// 0, "++"; 9 gives 8 and is lowered to 4, "--".
TEST(GradingSystemTest, SymbolScalesRoundTheIndexHalfAwayFromZeroAndClamp)
{
    const struct
    {
        const char* id;
        const char* value;
        const char* symbol;
    } cases[] = {
        {"fuenf_stufen", "2.4", "+"},  {"fuenf_stufen", "2.5", "o"},  {"fuenf_stufen", "0", "++"},
        {"fuenf_stufen", "9", "--"},   {"fuenf_stufen", "1.5", "+"},  {"fuenf_stufen", "0.5", "++"},
        {"fuenf_stufen", "4.49", "-"}, {"fuenf_stufen", "4.5", "--"}, {"drei_stufen", "2.49", "o"},
        {"drei_stufen", "3.5", "-"},   {"drei_stufen", "-3", "+"},    {"drei_stufen", "1.5", "o"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scale(c.id).formatValue(DecimalSeparator::comma, dec(c.value)), QString::fromLatin1(c.symbol))
            << c.id << " " << c.value;
    }
}

TEST(GradingSystemTest, DirectionAxisAndMirror)
{
    const struct
    {
        const char* id;
        bool higherIsBetter;
        const char* displayMin;
        const char* displayMax;
        const char* value;
        // The mirrored value is displayMin + displayMax - value. For noten_tendenz that is 0.7 + 6
        // - 1.7 = 5, so the lower end has to be 0.7 and not 1.
        const char* mirrored;
    } cases[] = {
        {"noten_1_6", false, "1", "6", "2", "5"},       {"noten_tendenz", false, "0.7", "6", "1.7", "5"},
        {"noten_at_1_5", false, "1", "5", "1", "5"},    {"noten_at_1_5_tendenz", false, "0.7", "5", "0.7", "5"},
        {"noten_ch_1_6", true, "1", "6", "5.5", "1.5"}, {"noten_ch_1_6_viertel", true, "1", "6", "4.25", "2.75"},
        {"punkte_0_15", true, "0", "15", "12", "3"},    {"percent", true, "0", "100", "80", "20"},
        {"fuenf_stufen", false, "1", "5", "2", "4"},    {"drei_stufen", false, "1", "3", "1", "3"},
    };
    for (const auto& c : cases) {
        const GradingSystem& system = scale(c.id);
        EXPECT_EQ(system.higherIsBetter(), c.higherIsBetter) << c.id;
        EXPECT_EQ(system.displayMin(), dec(c.displayMin)) << c.id;
        EXPECT_EQ(system.displayMax(), dec(c.displayMax)) << c.id;
        EXPECT_EQ(system.spiegel(dec(c.value)), dec(c.mirrored)) << c.id;
        EXPECT_EQ(system.isContinuous(), QString::fromLatin1(c.id) == u"percent") << c.id;
    }
    // rangeMin() and rangeMax() are reached through the numeric class. Casting a pointer gives
    // null on a mismatch, where casting the reference would throw.
    const auto* tendenz = dynamic_cast<const NumericGradingSystem*>(&scale("noten_tendenz"));
    ASSERT_TRUE(tendenz);
    EXPECT_EQ(tendenz->rangeMin(), dec("0.7"));
    EXPECT_EQ(tendenz->rangeMax(), Decimal(6));
}

TEST(GradingSystemTest, ScalesAreEqualByIdAlone)
{
    // Another class, name and symbol list, but the same id: it still equals the registry's scale,
    // so ids must be unique across all kinds of scale.
    const SymbolGradingSystem other({QStringLiteral("noten_1_6"), QStringLiteral("x"), QString(), std::nullopt, true},
                                    {QStringLiteral("a")});
    EXPECT_TRUE(other == scale("noten_1_6"));
    EXPECT_FALSE(scale("noten_1_6") == scale("noten_tendenz"));
    // A symbol scale needs at least one symbol; an empty list is refused on construction.
    EXPECT_THROW(SymbolGradingSystem({QStringLiteral("leer")}, {}), ArgumentError);
    EXPECT_EQ((GradeOption{QStringLiteral("2+"), dec("1.7")}).toString(), QStringLiteral("GradeOption(2+=1.7)"));
    // The value is a real: a whole one keeps ".0".
    EXPECT_EQ((GradeOption{QStringLiteral("2"), dec("2")}).toString(), QStringLiteral("GradeOption(2=2.0)"));
    EXPECT_EQ((GradeOption{QStringLiteral("++"), dec("1")}).toString(), QStringLiteral("GradeOption(++=1.0)"));
    EXPECT_EQ((GradeOption{QStringLiteral("2+"), dec("1.70")}), (GradeOption{QStringLiteral("2+"), dec("1.7")}));
    EXPECT_NE((GradeOption{QStringLiteral("2"), dec("1.7")}), (GradeOption{QStringLiteral("2+"), dec("1.7")}));
    // Equal options must have equal hashes to work as keys in QHash or QSet, so 1.70 and 1.7 may
    // not be hashed by their written form.
    EXPECT_EQ(qHash(GradeOption{QStringLiteral("2+"), dec("1.70")}),
              qHash(GradeOption{QStringLiteral("2+"), dec("1.7")}));
}

}  // namespace
}  // namespace sorvantik
