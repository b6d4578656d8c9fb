/*
 * Checks how a list of possible lesson lengths becomes the choice a user sees: which length is
 * kept, which chips are enabled and which sentence explains the limit. The `options` helper builds
 * the input by hand, so no grid or stored lessons are needed, and the tests pass it to
 * `lessonSpanChoice` with the caller's length, the lesson's own length and the class name. Two
 * small helpers reduce the resulting chips to plain numbers for comparison.
 */
#include "app/features/timetable/presentation/dialogs/lesson_span_choice.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Options from the start period: `allowed` free lengths from 1 with 45-minute periods from 08:00
// and 5-minute breaks, then the block when there is one.
LessonSpanOptions options(int start, int allowed, std::optional<SpanBlock> block = std::nullopt)
{
    LessonSpanOptions result{start, {}};
    // A block takes one extra length, so `options(3, 2, DayEnds{4})` yields lengths 1 and 2 free
    // and length 3 carrying the block. Without a block the loop stops at `allowed`.
    for (int n = 1; n <= allowed + (block ? 1 : 0); ++n) {
        // The end is 08:00 plus 50 minutes per period minus the last break: length 6 gives 480 +
        // 300 - 5 = 775 minutes, 12:55. The clock begins at 08:00 whatever `start` is.
        LessonSpanOption option{n, ClockTime::of(8, 0), ClockTime::fromMinutes(8 * 60 + 50 * n - 5), std::nullopt};
        if (n > allowed) {
            option.block = block;
        }
        result.options.append(option);
    }
    return result;
}

QList<int> enabledSegments(const LessonSpanChoice& choice)
{
    QList<int> values;
    for (const SpanChip& chip : choice.segments) {
        if (chip.enabled) {
            values.append(chip.value);
        }
    }
    return values;
}

QList<int> beyondValues(const LessonSpanChoice& choice)
{
    QList<int> values;
    for (const SpanChip& chip : choice.beyond) {
        values.append(chip.value);
    }
    return values;
}

TEST(LessonSpanChoiceTest, TheCallersLengthIsKeptOrClampedToTheOwnOrTheLongestAllowed)
{
    struct Case
    {
        const char* name;
        LessonSpanOptions options;
        std::optional<int> length;
        std::optional<int> own;
        std::optional<int> clamped;
    };
    // The rows fix the order of preference: an allowed length stays, otherwise the own length wins
    // even when it is blocked, and the longest allowed one comes last. In the fifth row 2 does not
    // fit and becomes 3, the own length, not 1.
    const QList<Case> cases{
        {"allowed stays", options(3, 4), 2, std::nullopt, 2},
        {"too long becomes the longest", options(3, 2, DayEnds{4}), 4, std::nullopt, 2},
        {"no length takes the longest", options(3, 3, CollidesWith{6}), std::nullopt, std::nullopt, 3},
        {"the own length beats the longest", options(3, 1, DayEnds{3}), 3, 3, 3},
        {"away from it the own length is offered", options(3, 1, DayEnds{3}), 2, 3, 3},
        {"nothing fits", options(3, 0, CollidesWith{3}), 2, std::nullopt, std::nullopt},
        {"empty options at the own place", LessonSpanOptions{12, {}}, 2, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lessonSpanChoice(c.options, c.length, c.own, QStringLiteral("7a")).clamped, c.clamped) << c.name;
    }
}

TEST(LessonSpanChoiceTest, ChipsOfOneToFourAndMoreForLongerLengths)
{
    // Lengths 1 to 3 allowed, 4 blocked: no "mehr".
    const LessonSpanChoice short3 = lessonSpanChoice(options(2, 3, DayEnds{4}), 2, std::nullopt, "7a");
    EXPECT_EQ(enabledSegments(short3), (QList<int>{1, 2, 3}));
    ASSERT_EQ(short3.segments.size(), 4);
    EXPECT_EQ(short3.segments[3].label, QStringLiteral("4"));
    EXPECT_EQ(short3.segments[1].tooltip, QStringLiteral("Doppelstunde"));
    EXPECT_EQ(short3.segments[2].tooltip, QStringLiteral("3 Stunden"));
    EXPECT_EQ(short3.selectedSegment, 2);
    EXPECT_FALSE(short3.showBeyond);

    // A lesson of 6 periods at its own place where 7 fits too: "mehr" selected, then 6 and 7.
    const LessonSpanChoice six = lessonSpanChoice(options(1, 7, DayEnds{7}), 6, 6, "7a");
    ASSERT_EQ(six.segments.size(), 5);
    EXPECT_EQ(six.segments[4], (SpanChip{kMoreSpanChip, "mehr", "Längere Stunden", true}));
    EXPECT_EQ(six.selectedSegment, kMoreSpanChip);
    EXPECT_TRUE(six.showBeyond);
    // Length 8 carries the block and gets no entry here, while a blocked length from 1 to 4 keeps
    // a disabled chip, as 4 does above.
    EXPECT_EQ(beyondValues(six), (QList<int>{5, 6, 7}));
    EXPECT_EQ(six.beyond[1].tooltip, QStringLiteral("6 Stunden"));
    EXPECT_EQ(six.firstBeyond(), 5);
    EXPECT_EQ(six.followLine, QStringLiteral("6 Stunden · 08:00–12:55"));

    // A since shortened grid: no options at all, only the own length (through "mehr").
    const LessonSpanChoice gone = lessonSpanChoice(LessonSpanOptions{12, {}}, 6, 6, "7a");
    EXPECT_EQ(enabledSegments(gone), (QList<int>{kMoreSpanChip}));
    EXPECT_EQ(beyondValues(gone), (QList<int>{6}));
    EXPECT_EQ(gone.reason, QString());
    EXPECT_EQ(gone.followLine, QStringLiteral("6 Stunden"));

    const LessonSpanChoice none = lessonSpanChoice(options(3, 0, CollidesWith{3}), std::nullopt, std::nullopt, "7a");
    EXPECT_EQ(none.selectedSegment, std::nullopt);
    EXPECT_EQ(none.followLine, QString());
    EXPECT_TRUE(enabledSegments(none).isEmpty());
}

TEST(LessonSpanChoiceTest, TheReasonNamesTheFirstBlock)
{
    // Markup in the name must reach the sentence unchanged.
    const QString name = QStringLiteral("<b>x</b>");
    struct Case
    {
        LessonSpanOptions options;
        QString reason;
    };
    // The wording depends on where the block sits: period 9 lies past a day that ends at 8, while
    // from 7 two lengths fit and the day's end only limits them. A collision likewise reads
    // differently at the start period and further on.
    const QList<Case> cases{
        {options(9, 0, DayEnds{8}), "Das Raster hat die 9. Stunde nicht."},
        {options(7, 2, DayEnds{8}), "Länger geht hier nicht: Das Raster endet nach der 8. Stunde."},
        {options(3, 0, CollidesWith{3}), "In der 3. Stunde hat die <b>x</b> schon Unterricht."},
        {options(3, 2, CollidesWith{5}), "Länger geht hier nicht: Ab der 5. Stunde hat die <b>x</b> schon Unterricht."},
        {options(3, 4), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lessonSpanChoice(c.options, 1, std::nullopt, name).reason, c.reason)
            << c.options.toString().toStdString();
    }
}

}  // namespace
}  // namespace sorvantik
