/*
 * Passes one sample row for each of eight tables to a shared round-trip helper, against a database
 * opened by the fixture. A class and a student go in first through insertRow, because the samples
 * refer to them by id. The tuple's order matters in the same way: checklist k1 stands before the
 * state k1:s1 that names it. Since each entry pairs a table type with its row, the helper can
 * handle differently shaped rows in one call.
 */
#include "app/core/database/tables/tests/schema_table_samples.h"
#include "packages/schema/checklist_states_table.h"
#include "packages/schema/checklists_table.h"
#include "packages/schema/holidays_table.h"
#include "packages/schema/room_elements_table.h"
#include "packages/schema/schedules_table.h"
#include "packages/schema/timegrid_units_table.h"
#include "packages/schema/untis_lessons_table.h"
#include "packages/schema/web_untis_mappings_table.h"

using namespace sorvantik;
using namespace sorvantik::db;
using test::at;
using test::TableSample;

namespace {

// The timetable's, the room's and the checklists' tables; their parents (the class and the
// student) are written first.
const auto kSamples =
    std::tuple(TableSample<SchedulesTable>{{"p1", "c1", 3, 2, "enc:3", "enc:1", CalendarDay::of(2024, 8, 1),
                                            CalendarDay::of(2025, 7, 31), at(1700000006), true}},
               TableSample<HolidaysTable>{{"h1", "enc:Ferien", CalendarDay::of(2024, 12, 23),
                                           CalendarDay::of(2025, 1, 6), "24/25", "manual", at(1700000007)}},
               TableSample<RoomElementsTable>{{"r1", "c1", "board", true, "enc:pos", at(1700000009)}},
               TableSample<ChecklistsTable>{{"k1", "c1", "enc:Buch", true, at(1700000010)}},
               TableSample<ChecklistStatesTable>{{"k1:s1", "k1", "s1", true, at(1700000011)}},
               TableSample<UntisLessonsTable>{{"l1",
                                               CalendarDay::of(2024, 9, 2),
                                               "enc:span",
                                               true,
                                               false,
                                               true,
                                               false,
                                               true,
                                               "enc:ls",
                                               false,
                                               "enc:role",
                                               "enc:info",
                                               "enc:subst",
                                               10,
                                               20,
                                               "enc:class",
                                               "enc:subject",
                                               "enc:room",
                                               4711,
                                               at(1700000013)}},
               TableSample<TimegridUnitsTable>{{"t1", 1, 745, 830, at(1700000016)}},
               TableSample<WebUntisMappingsTable>{{"m1", "c1", 10, 20, true, at(1700000017)}});

using SchemaTablesTest = test::DatabaseTest;

}  // namespace

TEST_F(SchemaTablesTest, TimetableRoomAndChecklistTablesWriteAndReadTheirRowsWhole)
{
    AppDatabase& db = mainDatabase();
    // The class goes in before the student because a student row carries a class_id. Both must be
    // there before the samples, whose rows name c1 and s1.
    test::waitFor(insertRow<SchoolClassesTable>(db, test::sampleClass()));
    test::waitFor(insertRow<StudentsTable>(db, test::sampleStudent()));
    // Sample values are chosen so that mixed-up columns show. The lesson's five flags in a row
    // alternate true, false, true, false, true, so swapping two neighbours changes the row, and so
    // does swapping class 10 with subject 20 or start 745 with end 830.
    test::expectRowsRoundTrip(db, kSamples);
}
