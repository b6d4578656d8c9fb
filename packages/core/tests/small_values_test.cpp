/*
 * Pins the small fixed values of the core package: stored enum strings, display labels, name
 * formats, event types, room element sizes and composed ids. Most tests walk a table of expected
 * values and then try inputs outside it. Lookups come in a tolerant form, whose empty result tests
 * as false, and a strict form that throws, and the tests check the exception's text because it is
 * part of the expected behaviour.
 */
#include "packages/core/app_error.h"
#include "packages/core/checklist_state_id.h"
#include "packages/core/grading/grade_override_kind.h"
#include "packages/core/grading/grade_scope.h"
#include "packages/core/school_year/holiday_source.h"
#include "packages/core/school_year/holiday_type.h"
#include "packages/core/text/name_format.h"
#include "packages/core/room_element_type.h"
#include "packages/core/student_event_registry.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(StoredEnumsTest, WireValuesIndexesAndTextForms)
{
    // Each row holds the enum value, its index, its stored string and its debug text. The stored
    // string differs from the enumerator name: semester1 is written as "semester_1".
    const std::vector<std::tuple<GradeScope, int, const char*, const char*>> scopes = {
        {GradeScope::semester1, 0, "semester_1", "GradeScope.semester1"},
        {GradeScope::semester2, 1, "semester_2", "GradeScope.semester2"},
        {GradeScope::year, 2, "year", "GradeScope.year"},
    };
    for (const auto& [value, index, wire, text] : scopes) {
        EXPECT_EQ(static_cast<int>(value), index);
        EXPECT_EQ(toWire(value), QString::fromLatin1(wire));
        EXPECT_EQ(toString(value), QString::fromLatin1(text));
        EXPECT_EQ(tryFromWire<GradeScope>(QString::fromLatin1(wire)), value);
    }
    // Matching is exact: the enumerator name without its underscore and a capitalised "Year" are
    // both refused, not normalised.
    EXPECT_FALSE(tryFromWire<GradeScope>(QStringLiteral("semester1")));
    EXPECT_FALSE(tryFromWire<GradeScope>(QStringLiteral("Year")));

    const std::vector<std::tuple<GradeOverrideKind, const char*, const char*>> kinds = {
        {GradeOverrideKind::oral, "oral", "Mündliche Endnote"},
        {GradeOverrideKind::participation, "participation", "Mitarbeitsnote"},
        {GradeOverrideKind::total, "total", "Gesamtnote"},
    };
    for (const auto& [value, wire, text] : kinds) {
        EXPECT_EQ(toWire(value), QString::fromLatin1(wire));
        // The label goes through fromUtf8 because "Mündliche" holds a non-ASCII letter; fromLatin1
        // would turn its two bytes into two characters.
        EXPECT_EQ(label(value), QString::fromUtf8(text));
        EXPECT_EQ(tryFromWire<GradeOverrideKind>(QString::fromLatin1(wire)), value);
    }
    EXPECT_EQ(toString(GradeOverrideKind::total), QStringLiteral("GradeOverrideKind.total"));
    EXPECT_FALSE(tryFromWire<GradeOverrideKind>(QStringLiteral("sum")));
}

TEST(StoredEnumsTest, HolidaySourceAndTypeReadExactly)
{
    // Round trip: writing a value and reading it back must give the same value, whatever the
    // string in between is.
    for (auto source : {HolidaySource::backend, HolidaySource::manual, HolidaySource::suppressed}) {
        EXPECT_EQ(fromWire<HolidaySource>(toWire(source)), source);
    }
    EXPECT_EQ(toWire(HolidaySource::suppressed), QStringLiteral("suppressed"));
    EXPECT_FALSE(tryFromWire<HolidaySource>(QStringLiteral("Manual")));
    try {
        fromWire<HolidaySource>(QStringLiteral("server"));
        // Reached just when fromWire did not throw; without it a silent success would pass the
        // test.
        FAIL() << "no exception";
    } catch (const FormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unbekannte HolidaySource: server"));
    }

    EXPECT_EQ(fromWire<HolidayType>(QStringLiteral("school")), HolidayType::school);
    // The stored word and debug text use "public", which is a C++ keyword, so the enumerator has
    // to be called publicHoliday.
    EXPECT_EQ(fromWire<HolidayType>(QStringLiteral("public")), HolidayType::publicHoliday);
    EXPECT_EQ(toWire(HolidayType::publicHoliday), QStringLiteral("public"));
    EXPECT_EQ(toString(HolidayType::publicHoliday), QStringLiteral("HolidayType.public"));
    try {
        fromWire<HolidayType>(QStringLiteral("School"));
        FAIL() << "no exception";
    } catch (const FormatException& e) {
        // Unlike HolidaySource, this type keeps the rejected input out of the message and hands it
        // over through source().
        EXPECT_EQ(e.message(), QStringLiteral("Unbekannter holiday_type"));
        EXPECT_EQ(e.source(), QStringLiteral("School"));
    }
}

TEST(NameFormatTest, WritesNamesInEachFormat)
{
    // Parts are trimmed before joining, so "  Anna " with an empty last name gives "Anna" in all
    // four formats. The separator depends on the format: firstLast with an empty first name gives
    // "Berg", while lastFirst keeps its comma and gives "Berg, ". lastOnly falls back to the first
    // name when the last name is blank.
    const std::vector<std::tuple<NameFormat, const char*, const char*, const char*>> cases = {
        {NameFormat::firstLast, "Anna", "Berg", "Anna Berg"}, {NameFormat::lastFirst, "Anna", "Berg", "Berg, Anna"},
        {NameFormat::firstOnly, "Anna", "Berg", "Anna"},      {NameFormat::lastOnly, "Anna", "Berg", "Berg"},
        {NameFormat::firstLast, "  Anna ", "", "Anna"},       {NameFormat::lastFirst, "  Anna ", "", "Anna"},
        {NameFormat::firstOnly, "  Anna ", "", "Anna"},       {NameFormat::lastOnly, "  Anna ", "", "Anna"},
        {NameFormat::firstLast, "", " Berg", "Berg"},         {NameFormat::lastFirst, "", "Berg ", "Berg, "},
        {NameFormat::lastOnly, "Anna", "   ", "Anna"},
    };
    for (const auto& [nameFormat, first, last, expected] : cases) {
        EXPECT_EQ(format(nameFormat, QString::fromLatin1(first), QString::fromLatin1(last)),
                  QString::fromLatin1(expected))
            << toString(nameFormat).toStdString() << " " << first << "|" << last;
    }
    // Fixes the numeric position of the last format, so that inserting or reordering enumerators
    // before it is noticed.
    EXPECT_EQ(static_cast<int>(NameFormat::lastOnly), 3);
}

TEST(StudentEventRegistryTest, HoldsTwoTypesInOrder)
{
    const auto& all = StudentEventRegistry::all();
    // ASSERT stops the test here on a wrong size, because the lines below index into the list.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id, QStringLiteral("homework_missing"));
    EXPECT_EQ(all[0].label, QStringLiteral("Hausaufgaben vergessen"));
    EXPECT_EQ(all[1].id, QStringLiteral("material_missing"));
    EXPECT_EQ(all[1].label, QStringLiteral("Material vergessen"));
    EXPECT_EQ(StudentEventRegistry::fromId(QStringLiteral("material_missing")),
              StudentEventRegistry::materialMissing());
    // The same unknown id gives an empty result from tryFromId and an exception from fromId.
    EXPECT_FALSE(StudentEventRegistry::tryFromId(QStringLiteral("late")));
    try {
        StudentEventRegistry::fromId(QStringLiteral("late"));
        FAIL() << "no exception";
    } catch (const FormatException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unbekannter StudentEventType: late"));
    }
}

TEST(RoomElementTypeTest, SizesTokensAndIds)
{
    const std::vector<std::tuple<const char*, ElementSize, const char*>> cases = {
        {"board", {240, 30}, "tafel"},
        {"door", {120, 28}, "tuer"},
        {"window", {160, 28}, "fenster"},
        {"desk", {120, 70}, "pult"},
    };
    for (const auto& [kind, size, token] : cases) {
        const QString k = QString::fromLatin1(kind);
        EXPECT_EQ(RoomElementType::sizeOf(k), size) << kind;
        // The second argument turns the element by a quarter, which swaps width and depth: a door
        // of 120 x 28 becomes 28 x 120.
        EXPECT_EQ(RoomElementType::sizeOf(k, true), (ElementSize{size.depth, size.width})) << kind;
        EXPECT_EQ(RoomElementType::seedIdToken(k), QString::fromLatin1(token));
    }
    EXPECT_EQ(RoomElementType::sizeOf(QStringLiteral("door"), true), (ElementSize{28, 120}));
    // An unknown kind does not fail here but gets 120 x 70, the size of a desk. seedIdToken is
    // stricter and throws for the same "sofa".
    EXPECT_EQ(RoomElementType::sizeOf(QStringLiteral("sofa")), (ElementSize{120, 70}));
    // The order of this list is part of the check and differs from the order of the table above.
    EXPECT_EQ(RoomElementType::all(), (QStringList{"desk", "board", "door", "window"}));
    EXPECT_TRUE(RoomElementType::isWallMounted(QStringLiteral("door")));
    EXPECT_TRUE(RoomElementType::isWallMounted(QStringLiteral("window")));
    // A board is not wall mounted, and its depth of 30 also differs from the common wall depth of
    // 28 that door and window share.
    EXPECT_FALSE(RoomElementType::isWallMounted(QStringLiteral("board")));
    EXPECT_EQ(RoomElementType::wallDepth(), 28);
    // The id is built from the prefix, a colon and the element's token, so "board" appears as
    // "tafel" and not under its own name.
    EXPECT_EQ(RoomElementType::seedId(QStringLiteral("klasse-7"), QStringLiteral("board")),
              QStringLiteral("klasse-7:tafel"));
    try {
        RoomElementType::seedIdToken(QStringLiteral("sofa"));
        FAIL() << "no exception";
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("kein Raumobjekt-Typ"));
        EXPECT_EQ(e.argumentName(), QStringLiteral("type"));
    }
}

TEST(ChecklistStateIdTest, JoinsChecklistAndStudent)
{
    // The checklist comes first and the student second; swapping the arguments would yield a
    // different id.
    EXPECT_EQ(checklistStateId(QStringLiteral("liste-1"), QStringLiteral("schueler-2")),
              QStringLiteral("liste-1:schueler-2"));
}

}  // namespace
}  // namespace sorvantik
