/*
 * Writes one sample row into each device-local table and reads it back through the shared round
 * trip, which also checks the column names and the prefixed mapping. The samples are plain data; a
 * further table is covered by adding its sample to the tuple.
 */
#include "app/core/database/tables/holiday_cache_entries_table.h"
#include "app/core/database/tables/local_prefs_table.h"
#include "app/core/database/tables/sync_debt_counts_table.h"
#include "app/core/database/tables/sync_field_clocks_table.h"
#include "app/core/database/tables/sync_import_debts_table.h"
#include "app/core/database/tables/sync_pending_notices_table.h"
#include "app/core/database/tables/untis_sync_markers_table.h"
#include "app/core/database/tables/tests/schema_table_samples.h"

using namespace sorvantik;
using namespace sorvantik::db;
using test::at;
using test::TableSample;

namespace {

// The tables this device keeps for itself: synchronisation bookkeeping, caches, preferences.
const auto kSamples = std::tuple(
    TableSample<SyncFieldClocksTable>{{"students", "s1", R"({"seat":"0001:0002:dev"})", 1700000000000018}},
    TableSample<SyncImportDebtsTable>{{"grades", "g9", "unrepresentable", "not_null", std::nullopt, "build-1"}},
    TableSample<SyncDebtCountsTable>{{"import_debt_imported", "grades", 4}},
    TableSample<SyncPendingNoticesTable>{{"replaced", "grades", "g1"}},
    // Before 1970, to see the whole seconds on both sides of the epoch.
    TableSample<UntisSyncMarkersTable>{{"auth", "rejected", at(-86400), -8520}},
    TableSample<HolidayCacheEntriesTable>{
        {"DE", "BY", "24/25", CalendarDay::of(2024, 10, 28), CalendarDay::of(2024, 10, 31), "Herbstferien", "school"}},
    TableSample<LocalPrefsTable>{{"active_school_year", "24/25"}});

using SchemaTablesTest = test::DatabaseTest;

}  // namespace

TEST_F(SchemaTablesTest, LocalTablesWriteAndReadTheirRowsWhole)
{
    // The round trip expects each table to hold exactly its sample after the insert, so these
    // tables must be empty in a new database. The samples go in one after the other in the order
    // of the tuple.
    test::expectRowsRoundTrip(mainDatabase(), kSamples);
}
