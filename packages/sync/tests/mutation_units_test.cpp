/*
 * Checks how logged row changes are read back, merged per record and cut into the units that are
 * sent. An entry carries a set of changed columns or nothing for the whole row, one tick, and
 * optionally a tick per column that takes precedence over it. The tests follow that path from the
 * stored texts through collapsing and merge groups to open fields, and end with the order of ticks
 * and the stored operation names.
 */
#include "packages/core/app_error.h"
#include "packages/sync/outbox/mutation_units.h"
#include "packages/sync/outbox/outbox_operation.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// This is the real contract entry, so the expected units below depend on its merge groups:
// assessment_id with date, and encrypted_value with grading_system_id.
const SyncTable& grades()
{
    return *kSyncTableByName().find(QStringLiteral("grades"));
}

ColumnSet columns(std::initializer_list<const char*> names)
{
    ColumnSet set;
    for (const char* name : names) {
        set.insert(QString::fromLatin1(name));
    }
    return set;
}

// changed as nullopt means the whole row. Without captures, tick is the stamp of every changed
// column.
OutboxEntry entry(std::optional<ColumnSet> changed, Tick tick, std::optional<FieldCaptures> captures = std::nullopt,
                  const char* record = "g1", const char* table = "grades")
{
    return OutboxEntry{
        QStringLiteral("o"), QString::fromLatin1(table), QString::fromLatin1(record), std::move(changed), tick,
        std::move(captures)};
}

}  // namespace

TEST(MutationUnits, ChangedFieldsAreAListOfTextsOrTheWholeRow)
{
    struct Case
    {
        const char* text;
        std::optional<ColumnSet> expected;
    };
    // An empty list is an empty set and not the whole row. A text that is no list of texts reads
    // as the whole row, so a damaged entry covers every column instead of losing a change.
    const Case cases[] = {
        {"*", std::nullopt},        {R"(["b","a"])", columns({"a", "b"})}, {"[]", ColumnSet{}},
        {"not json", std::nullopt}, {R"({"a":1})", std::nullopt},          {R"(["a",1])", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseLogChangedFields(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

TEST(MutationUnits, FieldCapturesArePairsOfIntegersOrNothingAtAll)
{
    struct Case
    {
        std::optional<QString> text;
        std::optional<ColumnSet> changed;
        std::optional<FieldCaptures> expected;
    };
    // 1.0 is refused although it equals an integer, and 18446744073709551615 because it does not
    // fit into a signed 64-bit number. The second member is the filter: nullopt lets every column
    // through.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {QStringLiteral(R"({"a":[5,1],"b":[6,0]})"), std::nullopt, FieldCaptures{{"a", {5, 1}}, {"b", {6, 0}}}},
        // One malformed value spoils all.
        {QStringLiteral(R"({"a":[5,1],"b":[6]})"), std::nullopt, std::nullopt},
        {QStringLiteral(R"({"a":[5,1.0]})"), std::nullopt, std::nullopt},
        {QStringLiteral(R"({"a":[5,"1"]})"), std::nullopt, std::nullopt},
        {QStringLiteral(R"({"a":[5,1,2]})"), std::nullopt, std::nullopt},
        {QStringLiteral(R"({"a":[18446744073709551615,1]})"), std::nullopt, std::nullopt},
        // Columns outside the changed set are skipped; nothing left is none.
        {QStringLiteral(R"({"a":[5,1],"c":[6,0]})"), columns({"a"}), FieldCaptures{{"a", {5, 1}}}},
        {QStringLiteral(R"({"c":[6,0]})"), columns({"a"}), std::nullopt},
        {QStringLiteral("{}"), std::nullopt, std::nullopt},
        {QStringLiteral("[[5,1]]"), std::nullopt, std::nullopt},
        {QStringLiteral("{"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseLogFieldCaptures(c.text, c.changed), c.expected) << qPrintable(c.text.value_or("<none>"));
    }
}

TEST(MutationUnits, EncodedCapturesHaveSortedKeysAndReadBack)
{
    EXPECT_EQ(encodeLogFieldCaptures(std::nullopt), std::nullopt);
    // b is listed first here but a must come first in the text, so equal captures give equal
    // texts.
    const FieldCaptures captures{{"b", {7, 0}}, {"a", {5, 3}}};
    const auto text = encodeLogFieldCaptures(captures);
    EXPECT_EQ(text, QStringLiteral(R"({"a":[5,3],"b":[7,0]})"));
    EXPECT_EQ(parseLogFieldCaptures(text, std::nullopt), captures);
}

TEST(MutationUnits, CollapseMergesTheCapturesOfOneRecord)
{
    struct Case
    {
        const char* name;
        QList<OutboxEntry> entries;
        // Holds the tick of the whole, the changed columns or nullopt for the whole row, and the
        // columns with a stamp of their own.
        CollapsedCapture expected;
    };
    // A whole row at {10, 0} absorbs a change of a at {8, 0}, but one at {12, 0} stays as a
    // separate stamp while the row keeps {10, 0}. With fields only, b takes {7, 0} from its
    // capture, while {9, 1}, the newest entry tick, becomes the tick of the whole. In the last
    // case 10 beats 9 before the second numbers, 1 and 5, are looked at.
    const Case cases[] = {
        {"whole row and a later field",
         {entry(std::nullopt, {10, 0}), entry(columns({"a"}), {12, 0})},
         {{10, 0}, std::nullopt, FieldCaptures{{"a", {12, 0}}}}},
        {"whole row after the field",
         {entry(columns({"a"}), {8, 0}), entry(std::nullopt, {10, 0})},
         {{10, 0}, std::nullopt, std::nullopt}},
        {"fields only",
         {entry(columns({"a"}), {8, 0}), entry(columns({"b"}), {9, 1}, FieldCaptures{{"b", {7, 0}}})},
         {{9, 1}, columns({"a", "b"}), FieldCaptures{{"a", {8, 0}}, {"b", {7, 0}}}}},
        {"the newest stamp of a column wins",
         {entry(columns({"a"}), {10, 1}), entry(columns({"a"}), {9, 5})},
         {{10, 1}, columns({"a"}), FieldCaptures{{"a", {10, 1}}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collapseCaptures(c.entries), c.expected) << c.name;
    }
}

TEST(MutationUnits, MergeGroupsTravelWholeWithTheirNewestStamp)
{
    // The columns of the record's row; the whole-row case is split into units from this list.
    const QStringList row{"id", "student_id", "assessment_id", "date", "encrypted_value", "grading_system_id"};
    struct Case
    {
        const char* name;
        QList<OutboxEntry> entries;
        QList<UpsertUnit> expected;
    };
    // In the captures case date has its own stamp {15, 0}, which its group takes over, while
    // encrypted_value has none and falls back to the entry's {20, 0}. The partner column is sent
    // along although it did not change. Units are expected in name order.
    const Case cases[] = {
        {"one column of a group",
         {entry(columns({"encrypted_value"}), {10, 0})},
         {{columns({"encrypted_value", "grading_system_id"}), {10, 0}}}},
        {"equal ticks keep one stamp",
         {entry(columns({"date"}), {10, 0}), entry(columns({"date"}), {10, 0})},
         {{columns({"assessment_id", "date"}), {10, 0}}}},
        {"a later entry with an older tick",
         {entry(columns({"date"}), {10, 1}), entry(columns({"date"}), {9, 5})},
         {{columns({"assessment_id", "date"}), {10, 1}}}},
        {"field captures stamp their columns",
         {entry(columns({"date", "encrypted_value"}), {20, 0}, FieldCaptures{{"date", {15, 0}}})},
         {{columns({"assessment_id", "date"}), {15, 0}}, {columns({"encrypted_value", "grading_system_id"}), {20, 0}}}},
        {"whole row: every column in name order",
         {entry(std::nullopt, {3, 0})},
         {{columns({"assessment_id", "date"}), {3, 0}},
          {columns({"encrypted_value", "grading_system_id"}), {3, 0}},
          {columns({"id"}), {3, 0}},
          {columns({"student_id"}), {3, 0}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upsertUnits(grades(), c.entries, row), c.expected) << c.name;
    }
    // A column outside every merge group brings no other column with it.
    EXPECT_EQ(expandMergeGroups(grades(), columns({"student_id"})), columns({"student_id"}));
}

TEST(MutationUnits, MergeGroupsCloseOverSharedColumns)
{
    // From c, the group {b, c} adds b, and only then does {a, b} match and add a. As {a, b} is
    // listed first, a single pass over the groups would miss a.
    SyncTable chained{QStringLiteral("t"), QStringLiteral("id"), {}, {{"a", "b"}, {"b", "c"}, {"x", "y"}}, {}, {}};
    EXPECT_EQ(expandMergeGroups(chained, columns({"c"})), columns({"a", "b", "c"}));
    // z belongs to no group and must still be kept.
    EXPECT_EQ(expandMergeGroups(chained, columns({"y", "z"})), columns({"x", "y", "z"}));
}

TEST(MutationUnits, NewestCaptureLooksAtTicksAndFieldCaptures)
{
    // No entries give the default tick, not an error.
    EXPECT_EQ(newestCapture({}), Tick{});
    // The capture {9, 2} of a is newer than its own entry's {5, 0} and than the other entry's {9,
    // 1}, so looking at entry ticks alone would give the wrong answer.
    EXPECT_EQ(newestCapture({entry(columns({"a"}), {5, 0}, FieldCaptures{{"a", {9, 2}}}), entry(std::nullopt, {9, 1})}),
              (Tick{9, 2}));
}

TEST(MutationUnits, OpenFieldsWidenToTheWholeRowAndCloseOverGroups)
{
    // For s1 the later whole-row entry swallows column a. The two entries of g1 are united and
    // each brings in its group partner. The last table is unknown to the contract, so its column
    // is kept without widening.
    const QList<OutboxEntry> entries{
        entry(columns({"a"}), {1, 0}, std::nullopt, "s1", "students"),
        entry(std::nullopt, {2, 0}, std::nullopt, "s1", "students"),
        entry(columns({"encrypted_value"}), {3, 0}, std::nullopt, "g1", "grades"),
        entry(columns({"date"}), {4, 0}, std::nullopt, "g1", "grades"),
        entry(columns({"x"}), {5, 0}, std::nullopt, "n1", "not_synced"),
    };
    const OpenFields expected{
        {"students", {{"s1", std::nullopt}}},
        {"grades", {{"g1", columns({"assessment_id", "date", "encrypted_value", "grading_system_id"})}}},
        {"not_synced", {{"n1", columns({"x"})}}},
    };
    EXPECT_EQ(openFieldsByRecord(entries, kSyncTableByName()), expected);
}

TEST(MutationUnits, RowMirrorDropsTheMetaColumns)
{
    // Five of the seven columns are meta columns and drop out; the clocks of the other two pass
    // through unchanged.
    const FieldClockMap mirror{{"id", "c"},      {"key", "c"},   {"updated_at", "c"},           {"field_clocks", "c"},
                               {"user_id", "c"}, {"seat", "c1"}, {"encrypted_first_name", "c2"}};
    EXPECT_EQ(rowMirror(mirror), (FieldClockMap{{"seat", "c1"}, {"encrypted_first_name", "c2"}}));
}

TEST(MutationUnits, TickOrderAndTextForm)
{
    // The comparison is strict: a tick is not after an equal one.
    EXPECT_TRUE((Tick{10, 1}).isAfter({10, 0}));
    EXPECT_FALSE((Tick{10, 0}).isAfter({10, 0}));
    // The first number decides, so {9, 9} comes before {10, 0} despite its larger second number.
    EXPECT_EQ((Tick{9, 9}).compareTo({10, 0}), -1);
    EXPECT_EQ(Tick::newer({10, 0}, {10, 0}), (Tick{10, 0}));
    EXPECT_EQ(Tick::newer({11, 0}, {10, 5}), (Tick{11, 0}));
    EXPECT_EQ((Tick{5, 3}).toString(), QStringLiteral("Tick(5, 3)"));
}

TEST(MutationUnits, OutboxOperationsReadTheirStoredText)
{
    // The stored texts are upper case and compared exactly, which is why "insert" is refused
    // below.
    EXPECT_EQ(fromWire<OutboxOperation>(QStringLiteral("DELETE")), OutboxOperation::delete_);
    EXPECT_EQ(toWire(OutboxOperation::insert), QStringLiteral("INSERT"));
    EXPECT_EQ(toString(OutboxOperation::update), QStringLiteral("OutboxOperation.update"));
    try {
        fromWire<OutboxOperation>(QStringLiteral("insert"));
        // FAIL records the failure and leaves the test by returning, so the catch below cannot
        // hide it.
        FAIL() << "accepted";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unbekannte Outbox-Operation"));
    }
}
