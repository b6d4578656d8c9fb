/*
 * Runs one table of cases through the merge of a pulled record into a local row and compares the
 * merged row and its clocks with the expected ones. Fields with unsent local changes are the open
 * ones and keep their local value; the others take the incoming value. Meta columns and updated_at
 * follow rules of their own, which have separate cases.
 */
#include "packages/sync/pull/client_field_merge.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

using Json = SyncRecordJson;

ColumnSet open(std::initializer_list<const char*> names)
{
    ColumnSet set;
    for (const char* name : names) {
        set.insert(QString::fromLatin1(name));
    }
    return set;
}

FieldClockMap clocks(std::initializer_list<std::pair<const char*, const char*>> entries)
{
    FieldClockMap map;
    for (const auto& [column, clock] : entries) {
        map[QString::fromLatin1(column)] = QString::fromLatin1(clock);
    }
    return map;
}

// Both texts have the same form and lie one hour apart, so each updated_at case has a clear older
// and newer side.
const char* const kEarly = "2026-03-01T08:00:00.000Z";
const char* const kLate = "2026-03-01T09:00:00.000Z";

}  // namespace

TEST(ClientFieldMerge, TheServerWinsEveryFieldButTheOpenOnes)
{
    struct Case
    {
        const char* name;
        Json local;
        FieldClockMap localClocks;
        ColumnSet openFields;
        Json incoming;
        // nullopt stands for a record that came without clocks; the cases that use it expect no
        // clocks in the result.
        std::optional<FieldClockMap> incomingClocks;
        Json row;
        // Clocks of the result, not a full copy of the local ones: in the first case a takes the
        // incoming "ca", while open b keeps its local "cb".
        FieldClockMap kept;
    };
    // The clock text in the newer updated_at case has the same time as kEarly but counter 1
    // against 0, so it is later. Compared as plain text it would lose, since after ".000" a '0'
    // sorts before 'Z'; the case therefore holds only if both sides are parsed.
    const Case cases[] = {
        {"an open field keeps its value and clock",
         {{"id", "r1"}, {"a", 1}, {"b", 2}},
         clocks({{"b", "cb"}, {"a", "old"}}),
         open({"b"}),
         {{"id", "r1"}, {"a", 5}, {"b", 9}},
         clocks({{"a", "ca"}, {"b", "cb2"}}),
         {{"id", "r1"}, {"a", 5}, {"b", 2}},
         clocks({{"a", "ca"}, {"b", "cb"}})},
        {"meta columns never come from the server",
         {{"id", "r1"}, {"user_id", "u1"}, {"a", 1}},
         {},
         {},
         {{"id", "r2"}, {"user_id", "u2"}, {"key", "k"}, {"field_clocks", {{"a", "x"}}}, {"a", 4}},
         std::nullopt,
         {{"id", "r1"}, {"user_id", "u1"}, {"a", 4}},
         {}},
        {"an incoming column without a clock gets none; untouched columns keep theirs out of the result",
         {{"id", "r1"}, {"a", 1}, {"b", 2}, {"c", 3}},
         clocks({{"c", "cc"}}),
         {},
         {{"id", "r1"}, {"a", 7}, {"b", 8}},
         clocks({{"b", "cb"}}),
         {{"id", "r1"}, {"a", 7}, {"b", 8}, {"c", 3}},
         clocks({{"b", "cb"}})},
        {"an open field without a local clock keeps its value and has no clock",
         {{"id", "r1"}, {"a", 1}},
         {},
         open({"a"}),
         {{"id", "r1"}, {"a", 6}},
         clocks({{"a", "ca"}}),
         {{"id", "r1"}, {"a", 1}},
         {}},
        {"without open fields an older updated_at still replaces the local one",
         {{"id", "r1"}, {"a", 1}, {"updated_at", kLate}},
         {},
         {},
         {{"id", "r1"}, {"updated_at", kEarly}},
         std::nullopt,
         {{"id", "r1"}, {"a", 1}, {"updated_at", kEarly}},
         {}},
        {"with open fields an older updated_at stays local",
         {{"id", "r1"}, {"a", 1}, {"updated_at", kLate}},
         {},
         open({"a"}),
         {{"id", "r1"}, {"updated_at", kEarly}},
         std::nullopt,
         {{"id", "r1"}, {"a", 1}, {"updated_at", kLate}},
         {}},
        {"with open fields a newer updated_at (a clock text) is taken",
         {{"id", "r1"}, {"a", 1}, {"updated_at", kEarly}},
         {},
         open({"a"}),
         {{"id", "r1"}, {"updated_at", "2026-03-01T08:00:00.000000Z_0001_d2"}},
         std::nullopt,
         {{"id", "r1"}, {"a", 1}, {"updated_at", "2026-03-01T08:00:00.000000Z_0001_d2"}},
         {}},
        {"an updated_at that is no text changes nothing",
         {{"id", "r1"}, {"updated_at", kEarly}},
         {},
         {},
         {{"id", "r1"}, {"updated_at", 5}},
         std::nullopt,
         {{"id", "r1"}, {"updated_at", kEarly}},
         {}},
    };
    for (const Case& c : cases) {
        const ClientMergeResult merged =
            mergeIncomingRecord(c.incoming, c.localClocks, c.local, c.openFields, c.incomingClocks);
        // The row is compared as a whole, so a meta column that slipped in, such as key, fails the
        // case as much as a wrong value does.
        EXPECT_EQ(merged.row, c.row) << c.name << ": " << merged.row.dump();
        EXPECT_EQ(merged.clocks, c.kept) << c.name;
    }
}
