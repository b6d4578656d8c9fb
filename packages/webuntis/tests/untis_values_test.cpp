/*
 * Tests the small value types around the import: teacher roles, placement in the day's periods,
 * findings, class choices and the lesson entity. The cases mostly fix how values print and what
 * counts as equal, since callers compare and store them. The two helpers at the top build clock
 * times and teacher entries from short literals.
 */
#include "packages/timetable/timegrid/day_slots.h"
#include "packages/webuntis/importable_class.h"
#include "packages/webuntis/mapping/lesson_role_resolver.h"
#include "packages/webuntis/untis_import_finding.h"
#include "packages/webuntis/untis_lesson_entity.h"
#include "packages/webuntis/mapping/untis_placement.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The text must be a valid time, because the parse result is dereferenced without a check.
ClockTime t(const char* text)
{
    return *ClockTime::tryParse(QString::fromLatin1(text));
}

// Leaving out orgid gives an absent value, which differs from passing an empty string.
UntisTeacherParticipation te(const char* id, std::optional<const char*> orgid = std::nullopt)
{
    return UntisTeacherParticipation{QString::fromLatin1(id),
                                     orgid ? std::optional(QString::fromLatin1(*orgid)) : std::nullopt};
}

TEST(LessonRoleResolverTest, Roles)
{
    struct Case
    {
        const char* name;
        bool cancelled;
        bool substitution;
        std::optional<QString> personId;
        QList<UntisTeacherParticipation> teachers;
        LessonRole expected;
    };
    const std::optional<QString> me = QStringLiteral("17");
    // An orgid that is "0", empty or the teacher's own id means no replacement. The person's id as
    // another teacher's orgid outweighs being listed, so {17} plus {23 for 17} is substitutedOut.
    // When only others are listed, the cancelled or substitution flag turns infoOnly into
    // substitutedOut. Without a usable person id the role is unknown whatever the teachers are.
    const std::vector<Case> cases = {
        {"listed", false, false, me, {te("17")}, LessonRole::activeTeacher},
        {"listed with orgid 0", false, false, me, {te("17", "0")}, LessonRole::activeTeacher},
        {"listed with empty orgid", false, false, me, {te("17", "")}, LessonRole::activeTeacher},
        {"listed with orgid of self", false, false, me, {te("17", "17")}, LessonRole::activeTeacher},
        {"standing in", false, true, me, {te("17", "23")}, LessonRole::substitutingSomeoneElse},
        {"replaced", false, true, me, {te("23", "17")}, LessonRole::substitutedOut},
        {"replaced though listed", false, false, me, {te("17"), te("23", "17")}, LessonRole::substitutedOut},
        {"replaced by nobody (id 0)", false, false, me, {te("0", "17")}, LessonRole::infoOnly},
        {"others only", false, false, me, {te("23"), te("31")}, LessonRole::infoOnly},
        {"others only, cancelled", true, false, me, {te("23")}, LessonRole::substitutedOut},
        {"others only, substitution", false, true, me, {te("23")}, LessonRole::substitutedOut},
        {"no teachers", false, false, me, {}, LessonRole::substitutedOut},
        {"no person id", false, false, std::nullopt, {te("17")}, LessonRole::unknown},
        {"empty person id", false, false, QString(), {te("17")}, LessonRole::unknown},
    };
    for (const Case& c : cases) {
        // Comparing names is as strict as comparing roles, because the next test shows that each
        // of the five names leads back to its own role.
        EXPECT_EQ(nameOf(LessonRoleResolver::resolve(c.cancelled, c.substitution, c.personId, c.teachers)),
                  nameOf(c.expected))
            << c.name;
    }
}

TEST(LessonRoleTest, FromName)
{
    for (LessonRole role : {LessonRole::activeTeacher, LessonRole::substitutedOut, LessonRole::substitutingSomeoneElse,
                            LessonRole::infoOnly, LessonRole::unknown}) {
        EXPECT_EQ(lessonRoleFromName(nameOf(role)), role);
    }
    // Text that matches no name exactly, including one that differs only in case, gives unknown
    // instead of an error.
    EXPECT_EQ(lessonRoleFromName(QStringLiteral("ActiveTeacher")), LessonRole::unknown);
    EXPECT_EQ(lessonRoleFromName(QString()), LessonRole::unknown);
}

TEST(UntisTeacherParticipationTest, JsonCarriesOrgidOnlyWhenPresent)
{
    EXPECT_EQ(te("17").toJson().dump(), R"({"id":"17"})");
    // The "0" is written out as received, even though the role resolver treats it as no
    // replacement.
    EXPECT_EQ(te("17", "0").toJson().dump(), R"({"id":"17","orgid":"0"})");
}

TEST(UntisPlacementTest, Of)
{
    // An empty list still gives a day with periods: the cases below find the first at 07:30–08:15,
    // the second up to 09:10 and the third at 09:20–10:05.
    const DaySlots day = DaySlots::of({});
    struct Case
    {
        const char* name;
        const char* start;
        const char* end;
        std::optional<QString> type;
        QString expected;
    };
    // The type decides which boundaries count. 08:15–08:25 is placed for "bs" but off grid for a
    // plain lesson, and 07:30–08:15 is off grid for "bs" although it fills period 1. The number
    // after the plus is the length, so 07:30–09:10 gives 1.+2. Overlapping a period is not enough,
    // as 07:00–07:40 shows.
    const std::vector<Case> cases = {
        {"a run", "07:30", "09:10", std::nullopt, "PlacedInSlot(1.+2)"},
        {"a run of a lesson type", "09:20", "10:05", QStringLiteral("ex"), "PlacedInSlot(3.+1)"},
        {"supervision on a break", "08:15", "08:25", QStringLiteral("bs"), "PlacedInSlot(1.+1)"},
        {"supervision over a run", "07:30", "08:15", QStringLiteral("bs"), "PlacedOffGrid"},
        {"a lesson on a break", "08:15", "08:25", std::nullopt, "PlacedOffGrid"},
        {"nothing found", "07:00", "07:40", std::nullopt, "PlacedOffGrid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UntisPlacement::of(ClockSpan(t(c.start), t(c.end)), c.type, day).toString(), c.expected) << c.name;
    }
    EXPECT_EQ(UntisPlacement{PlacedOffGrid{}}, UntisPlacement{PlacedOffGrid{}});
}

TEST(UntisImportFindingTest, TextsAndEquality)
{
    const CalendarDay day = CalendarDay::of(2025, 9, 1);
    const UntisImportFinding offGrid = UntisOffGridLesson{day, ClockSpan(t("07:00"), t("07:40")), std::nullopt};
    // A missing lesson type prints as "?", and the times are joined by an en dash, not a hyphen.
    EXPECT_EQ(toString(offGrid), QStringLiteral("UntisOffGridLesson(2025-09-01 07:00–07:40, ?)"));
    EXPECT_EQ(toString(UntisImportFinding(UntisOffGridLesson{day, ClockSpan(t("07:00"), t("07:40")), "bs"})),
              QStringLiteral("UntisOffGridLesson(2025-09-01 07:00–07:40, bs)"));
    const UntisImportFinding skipped = UntisTimegridUnitSkipped{1, 2, TimegridOverlapsPrevious{2}};
    EXPECT_EQ(toString(skipped), QStringLiteral("UntisTimegridUnitSkipped(Tag 1, 2.: TimegridOverlapsPrevious(2))"));
    // Both numbers of the unit match, so the difference comes from the type of the reason alone.
    EXPECT_NE(skipped, UntisImportFinding(UntisTimegridUnitSkipped{1, 2, TimegridRowIncomplete{2}}));
    EXPECT_EQ(UntisImportFinding(UntisIncompleteRow{QStringLiteral("7")}),
              UntisImportFinding(UntisIncompleteRow{QStringLiteral("7")}));
    EXPECT_NE(UntisImportFinding(UntisTimegridDuplicatePeriod{1, 3}),
              UntisImportFinding(UntisTimegridDuplicatePeriod{2, 3}));
}

// Only the two ids count; names may be spelled differently. The hashes must agree as well, or
// equal values would be kept twice in a hashed container.
TEST(ImportableClassTest, EqualByIds)
{
    const ImportableClass a{12, 5, QStringLiteral("5a"), QStringLiteral("Mathe")};
    const ImportableClass b{12, 5, QStringLiteral("5A"), QStringLiteral("Mathematik")};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (ImportableClass{12, 6, QStringLiteral("5a"), QStringLiteral("Mathe")}));
}

TEST(UntisLessonEntityTest, EqualityAndContent)
{
    UntisLessonEntity a;
    a.id = QStringLiteral("x");
    a.timeSpan = ClockSpan(t("08:00"), t("08:45"));
    a.roomName = QStringLiteral("R1");
    UntisLessonEntity b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // These three fields make the entities unequal but are ignored by contentEquals, so a change
    // in them alone does not count as new content.
    b.updatedAt = Instant::utc(2025, 9, 1);
    b.classId = QStringLiteral("c1");
    b.isPrimary = true;
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.contentEquals(b));
    // The room name is part of the content, so this one change is enough to flip the result.
    b.roomName = QStringLiteral("R2");
    EXPECT_FALSE(a.contentEquals(b));
}

}  // namespace
}  // namespace sorvantik
