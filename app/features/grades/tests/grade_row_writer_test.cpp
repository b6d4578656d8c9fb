/*
 * Runs GradeRowWriter::plan on a table of saves and compares each plan with the expected one. A
 * save describes the row before and after: whether it belongs to an assessment, is already stored,
 * could not be read, then the old value and note and the new ones. The table sets assessment rows
 * against participation rows, which differ in when the scale marker is rewritten and in what an
 * empty grade does.
 */
#include "app/features/grades/data/grade_row_writer.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using Action = GradeRowPlan::Action;

const std::optional<Decimal> two = Decimal(2);
const std::optional<Decimal> three = Decimal(3);
const std::optional<QString> good = QStringLiteral("gut");
const std::optional<QString> better = QStringLiteral("besser");

// The arguments go into GradeRowSave by position, so their order has to match the order of its
// fields. The two value and note pairs have the same types, and swapping old and new would still
// compile.
GradeRowSave save(bool assessment, bool stored, bool unreadable, std::optional<Decimal> value,
                  std::optional<QString> note, std::optional<Decimal> nextValue, std::optional<QString> nextNote)
{
    return GradeRowSave{assessment, stored, unreadable, value, note, nextValue, nextNote};
}

// Fixes the flags to a stored, readable assessment row, so a case shows just the values that
// change.
GradeRowSave assessmentSave(std::optional<Decimal> value, std::optional<QString> note, std::optional<Decimal> nextValue,
                            std::optional<QString> nextNote)
{
    return save(true, true, false, value, note, nextValue, nextNote);
}

GradeRowSave participationSave(std::optional<Decimal> value, std::optional<QString> note,
                               std::optional<Decimal> nextValue, std::optional<QString> nextNote)
{
    return save(false, true, false, value, note, nextValue, nextNote);
}

// The three flags after the action stand for value, note and scale marker. A note change on an
// assessment is therefore {update, false, true, true}: the value stays, while note and marker are
// written.
constexpr GradeRowPlan whole{Action::update, true, true, true};
constexpr GradeRowPlan inserted{Action::insert, true, true, true};

TEST(GradeRowWriter, DecidesWhatEachSaveWritesAndWhenTheScaleMarkerFollowsTheClass)
{
    // An expected plan of {} is a default GradeRowPlan and stands for a save that writes nothing.
    const struct
    {
        const char* name;
        GradeRowSave save;
        GradeRowPlan expected;
    } cases[] = {
        {"a new assessment grade is inserted", save(true, false, false, {}, {}, two, good), inserted},
        {"a new empty assessment grade goes to the store, which refuses it", save(true, false, false, {}, {}, {}, {}),
         inserted},
        {"an unchanged assessment save carries the class's current scale",
         assessmentSave(two, good, two, good),
         {Action::update, false, false, true}},
        {"an assessment note alone is written with the current scale",
         assessmentSave(two, good, two, better),
         {Action::update, false, true, true}},
        {"a damaged assessment grade is written whole", save(true, true, true, {}, {}, three, {}), whole},
        {"a new participation grade is inserted", save(false, false, false, {}, {}, two, {}), inserted},
        {"an empty participation grade is not stored", save(false, false, false, {}, {}, {}, {}), {}},
        {"an unchanged participation grade writes nothing", participationSave(two, good, two, good), {}},
        {"a participation note keeps the scale its value was given under",
         participationSave(two, good, two, better),
         {Action::update, false, true, false}},
        {"a new participation value follows the class's scale",
         participationSave(two, good, three, good),
         {Action::update, true, false, true}},
        {"a cleared participation value keeps the row with its note and scale",
         participationSave(two, good, {}, good),
         {Action::update, true, false, false}},
        {"a participation grade emptied of value and note is deleted",
         participationSave(two, good, {}, {}),
         {Action::remove}},
        {"a damaged participation grade is written whole", save(false, true, true, {}, {}, two, {}), whole},
        {"a damaged participation grade left empty stays as it is", save(false, true, true, {}, {}, {}, {}), {}},
    };
    for (const auto& row : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, and the name tells which row of the
        // table failed.
        EXPECT_EQ(GradeRowWriter::plan(row.save), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace sorvantik
