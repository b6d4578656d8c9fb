/*
 * Pins down how timetable lessons and days are turned into what a cell shows: colours, badges, the
 * recording dot, texts for blocked days, chip details and the reaction to a tap. The first tests
 * start from one plain lesson or day and change single properties, so that a row shows the effect
 * of just those properties. Expected colours are taken from the same theme helpers instead of
 * fixed values, which means the tests check which colour is chosen, not how it looks. The grid
 * cell tests at the end work on plain texts, times and pixel offsets and need no theme.
 */
#include "app/core/theme/app_design_system.h"
#include "app/features/timetable/presentation/cells/day_block_style.h"
#include "app/features/timetable/presentation/week_grid/grid_cells.h"
#include "app/features/timetable/presentation/cells/lesson_tile_style.h"
#include "app/features/timetable/presentation/cells/untis_day_row.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

// A real Monday that serves as the lesson's date and, in most rows, as today. Rows about past or
// future lessons shift today instead of the lesson.
const CalendarDay monday = CalendarDay::of(2024, 1, 8);

SchoolClassEntity seventh()
{
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("c7");
    schoolClass.name = QStringLiteral("7b");
    // The style test asks `classAccent` for this same number, so the two must change together.
    schoolClass.color = 200;
    return schoolClass;
}

TimetableLesson mathe(std::function<void(TimetableLesson&)> change = {})
{
    TimetableLesson lesson;
    // The name is kept apart from `schoolClass`, so a row that resets the class still has a class
    // name.
    lesson.className = QStringLiteral("7b");
    lesson.subject = QStringLiteral("Mathe");
    lesson.period = 3;
    lesson.schoolClass = seventh();
    lesson.date = monday;
    // The change runs after the defaults so that it can override them, including removing the
    // class. The check is needed because calling an empty `std::function` throws.
    if (change) {
        change(lesson);
    }
    return lesson;
}

// 7b has 20 pupils; `recorded` of them have an entry on Monday.
WeekCoverage coverage(int recorded)
{
    QList<CoverageMark> marks;
    for (int i = 0; i < recorded; ++i) {
        // The running number gives each mark its own pupil id, so 5 marks stand for 5 different
        // pupils of the 20.
        marks.append(CoverageMark{QStringLiteral("c7"), monday, QString::number(i)});
    }
    return WeekCoverage::from({{QStringLiteral("c7"), 20}}, marks);
}

TEST(LessonTileStyleTest, StatusesDecideBadgesColoursAndStrikeInBothThemes)
{
    for (const ThemeData& theme : {AppTheme::lightTheme(0xFF007AFF), AppTheme::darkTheme(0xFF007AFF)}) {
        const ColorScheme& scheme = theme.scheme;
        const StatusColorsExtension status = AppTheme::statusColors(theme);
        const Argb classColor = AppDesignSystem::classAccent(scheme, theme.brightness(), 200);
        const Argb neutral = scheme.surfaceContainerHigh;
        // An expectation reads in this order: background, class look, accent colour, subtitle,
        // badge, badge for narrow tiles, badge colour, struck, dot. The background is empty when
        // the class look applies and neutral when it does not.
        struct Case
        {
            const char* name;
            TimetableLesson lesson;
            LessonTileStyle expected;
        };
        // Rows with two flags fix the precedence: changed wins over exam, and cancelled wins over
        // the type of an event.
        const Case cases[] = {
            {"a plain lesson in its class colour",
             mathe(),
             {std::nullopt, true, classColor, "Mathe", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt}},
            {"cancelled: struck, error colour, ENTFALL at any width",
             mathe([](TimetableLesson& l) { l.isCancelled = true; }),
             {std::nullopt, true, scheme.error, "Mathe", "ENTFALL", std::nullopt, scheme.error, true, std::nullopt}},
            {"changed comes before exam",
             mathe([](TimetableLesson& l) { l.isChanged = l.isExam = true; }),
             {std::nullopt, true, status.change, "Mathe", "ÄNDERUNG", "ÄND.", status.change, false, std::nullopt}},
            {"an exam",
             mathe([](TimetableLesson& l) { l.isExam = true; }),
             {std::nullopt, true, status.exam, "Mathe", "KLAUSUR", std::nullopt, status.exam, false, std::nullopt}},
            {"additional: no badge, the additional colour",
             mathe([](TimetableLesson& l) { l.isAdditional = true; }),
             {std::nullopt, true, status.highlight, "Mathe", std::nullopt, std::nullopt, std::nullopt, false,
              std::nullopt}},
            {"substituted out: neutral, without class look",
             mathe([](TimetableLesson& l) { l.isSubstitutedOut = true; }),
             {neutral, false, status.change, "Mathe", "FREMDVERTRETUNG", "FREMD-V.", status.change, false,
              std::nullopt}},
            {"substituting someone else",
             mathe([](TimetableLesson& l) { l.isSubstitutingOther = true; }),
             {std::nullopt, true, status.change, "Mathe", "VERTRETUNG", "VTR.", status.change, false, std::nullopt}},
            {"a supervision: AUFSICHT, AUFS. when narrow, in the muted colour",
             mathe([](TimetableLesson& l) {
                 // The lesson still has its class, yet an event drops the class look and turns
                 // neutral. Only the accent keeps the class colour.
                 l.isEvent = true;
                 l.lsType = QStringLiteral("bs");
             }),
             {neutral, false, classColor, "Mathe", "AUFSICHT", "AUFS.", scheme.onSurfaceVariant, false, std::nullopt}},
            {"a cancelled office hour: ENTFALL, SPRECHST. when narrow",
             mathe([](TimetableLesson& l) {
                 l.isEvent = true;
                 l.lsType = QStringLiteral("oh");
                 // Cancelling replaces the long badge and the colours, while the narrow badge
                 // still names the type. A cancelled ordinary lesson has no narrow badge at all.
                 l.isCancelled = true;
             }),
             {neutral, false, scheme.error, "Mathe", "ENTFALL", "SPRECHST.", scheme.error, true, std::nullopt}},
            {"an event",
             mathe([](TimetableLesson& l) {
                 l.isEvent = true;
                 // This type gets the general event badge, and unlike the supervision above it has
                 // no badge colour of its own.
                 l.lsType = QStringLiteral("bu");
             }),
             {neutral, false, classColor, "Mathe", "EREIGNIS", "EREIGN.", std::nullopt, false, std::nullopt}},
            {"a double lesson without class: primary colour, neutral, periods in the subtitle",
             mathe([](TimetableLesson& l) {
                 // Without a class there is no class colour to take, so the accent falls back to
                 // the primary colour. Period 3 with a count of 2 gives "3.–4." in the subtitle.
                 l.schoolClass.reset();
                 l.periodCount = 2;
             }),
             {neutral, false, scheme.primary, "Mathe · 3.–4.", std::nullopt, std::nullopt, std::nullopt, false,
              std::nullopt}},
        };
        for (const Case& c : cases) {
            // No coverage is passed, which keeps the dot empty in each row; the dot has its own
            // test below.
            EXPECT_EQ(LessonTileStyle::of(theme, c.lesson, nullptr, monday, monday), c.expected)
                << c.name << (theme.scheme.isDark() ? " (dark)" : " (light)");
        }
    }
}

TEST(LessonTileStyleTest, TheDotShowsWhatIsStillToRecord)
{
    const ThemeData theme = AppTheme::lightTheme(0xFF007AFF);
    const Argb primary = theme.scheme.primary;
    const WeekCoverage none = coverage(0);
    const WeekCoverage some = coverage(5);
    const WeekCoverage all = coverage(20);
    struct Case
    {
        const char* name;
        TimetableLesson lesson;
        // A pointer, so that a row can say "unknown" with null, which differs from a known
        // coverage of zero. It points to the locals above, which live until the test ends.
        const WeekCoverage* coverage;
        std::optional<CalendarDay> today;
        std::optional<StatusDot> expected;
    };
    // With 20 pupils, 0 entries give a filled dot, 5 a ring and 20 none. The second row looks back
    // from Thursday, so a past lesson still asks for entries; the fourth looks ahead from Sunday,
    // when nothing is due yet.
    const Case cases[] = {
        {"nobody recorded: filled", mathe(), &none, monday, StatusDot{primary, true}},
        {"some recorded: a ring", mathe(), &some, monday.addDays(3), StatusDot{primary, false}},
        {"all recorded: none", mathe(), &all, monday, std::nullopt},
        {"a future day: none", mathe(), &none, monday.addDays(-1), std::nullopt},
        {"coverage unknown: none", mathe(), nullptr, monday, std::nullopt},
        {"today unknown: none", mathe(), &none, std::nullopt, std::nullopt},
        {"cancelled: none", mathe([](TimetableLesson& l) { l.isCancelled = true; }), &none, monday, std::nullopt},
        {"without class: none", mathe([](TimetableLesson& l) { l.schoolClass->id.clear(); }), &none, monday,
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LessonTileStyle::of(theme, c.lesson, c.coverage, monday, c.today).dot, c.expected) << c.name;
    }
}

TEST(DayBlockStyleTest, EachBlockHasItsTextsAndColours)
{
    // The two themes use different seed colours, so a colour fixed for one of them would fail in
    // the other.
    for (const ThemeData& theme : {AppTheme::lightTheme(0xFF007AFF), AppTheme::darkTheme(0xFF4CAF50)}) {
        const ColorScheme& scheme = theme.scheme;
        const Argb neutral = blendOver(withOpacity(scheme.onSurfaceVariant, 0.08), scheme.surface);
        // One day object is reused and changed step by step, so the order of the checks matters:
        // the year label must still be unset when the label without a year is compared.
        TimetableDayData day{3, {}, {}, DayBlock::none, std::nullopt};
        EXPECT_EQ(DayBlockStyle::of(theme, day), std::nullopt);
        day.block = DayBlock::holiday;
        EXPECT_EQ(
            DayBlockStyle::of(theme, day),
            (DayBlockStyle{"FERIEN", "Ferien", AppDesignSystem::holidayTint(scheme, scheme.surface), scheme.primary}));
        day.block = DayBlock::outsideTeachingWindow;
        EXPECT_EQ(DayBlockStyle::of(theme, day),
                  (DayBlockStyle{"UNTERRICHTSFREI", "frei", neutral, scheme.onSurfaceVariant}));
        day.block = DayBlock::otherSchoolYear;
        // Without a year the label ends in the blank that would separate it from the year.
        EXPECT_EQ(DayBlockStyle::of(theme, day)->label, QStringLiteral("SCHULJAHR "));
        day.otherYearLabel = QStringLiteral("25/26");
        EXPECT_EQ(DayBlockStyle::of(theme, day),
                  (DayBlockStyle{"SCHULJAHR 25/26", "25/26", neutral, scheme.onSurfaceVariant}));
    }
}

TEST(GridCellsTest, ChipDetailsNameWhatTheLabelLeavesOut)
{
    UntisDayEntry entry;
    entry.date = monday;
    entry.timeSpan = ClockSpan(ClockTime::of(13, 45), ClockTime::of(15, 15));
    entry.className = QStringLiteral("7b");
    entry.subject = QStringLiteral("Physik");
    EXPECT_EQ(untisDayChipDetail(entry), QStringLiteral("13:45–15:15 · 7b · Physik"));

    // Extra parts follow in a fixed order: room, substitution text, info text, cancellation. An
    // info text that repeats the subject adds nothing and is dropped.
    entry.roomName = QStringLiteral("R12");
    entry.substText = QStringLiteral("Raumtausch");
    entry.infoText = QStringLiteral("Physik");  // the subject again: left out
    entry.isCancelled = true;
    EXPECT_EQ(untisDayChipDetail(entry), QStringLiteral("13:45–15:15 · 7b · Physik · Raum R12 · Raumtausch · Entfall"));

    // A room booking shows the room as its class line: the room is not named twice.
    UntisDayEntry booking = entry;
    // With class and subject empty, the room moves up to the class position and loses its "Raum"
    // prefix, and a fixed word takes the subject's place.
    booking.className.clear();
    booking.subject.clear();
    booking.substText.reset();
    booking.infoText.reset();
    booking.isCancelled = false;
    EXPECT_EQ(untisDayChipDetail(booking), QStringLiteral("13:45–15:15 · R12 · Raumbuchung"));
}

TEST(GridCellsTest, SlotsLabelsAndTheAnswerToATap)
{
    const TimegridUnitList units =
        makeTimegridUnitList({TimegridUnitEntity{1, ClockTime::of(8, 0), ClockTime::of(8, 45), {}},
                              TimegridUnitEntity{2, ClockTime::of(8, 50), ClockTime::of(9, 35), {}},
                              TimegridUnitEntity{3, ClockTime::of(9, 45), ClockTime::of(10, 30), {}}});
    // Must be an `ASSERT`: the next line dereferences the result, which is undefined for an empty
    // optional.
    ASSERT_TRUE(slotFor(units, 1).has_value());
    EXPECT_EQ(slotTimeLabel(*slotFor(units, 1)), QStringLiteral("08:00\n08:45"));
    EXPECT_EQ(slotTimeLabel(*slotFor(units, 2), QStringLiteral(" – ")), QStringLiteral("08:50 – 09:35"));
    EXPECT_EQ(slotFor(units, 4), std::nullopt);

    // The weekday counts from 1 for Monday, so 2 is Tuesday and 5 is Friday.
    EXPECT_EQ(freeSlotLabel(2, 3), QStringLiteral("Frei: Dienstag, 3. Stunde, Klasse zuweisen"));
    EXPECT_EQ(freeSlotLabel(5, 6), QStringLiteral("Frei: Freitag, 6. Stunde, Klasse zuweisen"));
    EXPECT_EQ(lessonTooltip("7b", "Mathe", std::nullopt), QStringLiteral("7b\nMathe"));
    EXPECT_EQ(lessonTooltip("7b", "Mathe", QStringLiteral("ENTFALL")), QStringLiteral("7b\nMathe\nENTFALL"));

    // A double lesson in periods 2 and 3 on a tile of 104 (card 100): 100 minutes on 100 pixels.
    const TimetableLesson twice = mathe([](TimetableLesson& l) {
        l.period = 2;
        // The periods run from 08:50 to 09:35 and from 09:45 to 10:30. At one pixel per minute an
        // offset of 40 falls around 09:30, in period 2, and 60 around 09:50, in period 3.
        l.periodCount = 2;
    });
    const SchoolClassEntity schoolClass = *twice.schoolClass;
    TimetableLesson imported = twice;
    imported.schoolClass.reset();
    imported.source = LessonSource::untis;
    // Linking needs both ids of the imported course; the next copy removes one of them and gets
    // only the hint.
    imported.untisClassId = 11;
    imported.untisSubjectId = 22;
    TimetableLesson withoutIds = imported;
    withoutIds.untisSubjectId.reset();
    TimetableLesson own = twice;
    own.schoolClass.reset();
    struct Case
    {
        const char* name;
        TimetableLesson lesson;
        // Empty when the tile was opened without a pointer position, as with a key; the first
        // period is then taken.
        std::optional<double> offset;
        LessonTap expected;
    };
    const Case cases[] = {
        {"a key opens the first period", twice, std::nullopt, LessonActionCall{schoolClass, 2, 4, std::nullopt}},
        {"the upper half", twice, 40, LessonActionCall{schoolClass, 2, 4, std::nullopt}},
        {"the lower half", twice, 60, LessonActionCall{schoolClass, 3, 4, std::nullopt}},
        {"an imported course without class is linked", imported, 10, LinkUntisCourse{}},
        {"without a subject id it cannot be", withoutIds, 10, ShowImportHint{}},
        {"an own lesson without class", own, std::nullopt, ShowImportHint{}},
    };
    for (const Case& c : cases) {
        // The 4 comes back as the third value of the expected call, and 104 is the tile's height,
        // against which the offset is measured.
        EXPECT_EQ(lessonTapOutcome(c.lesson, 4, c.offset, 104, units), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace sorvantik
