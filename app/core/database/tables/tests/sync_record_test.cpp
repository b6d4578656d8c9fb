/*
 * Checks the conversion between table rows and their JSON sync records in both directions. The
 * samples are stored, read back as rows, turned into records and compared with the expected text,
 * then parsed into rows again. The remaining tests work without a database: they take a valid
 * sample, change one aspect and check what the reader accepts, refuses or fills in.
 * withSyncedTable leads from a table name known at run time to the table type that SyncRecord
 * needs.
 */
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/tables/tests/synced_table_dispatch.h"
#include "packages/schema/sync_record_type_error.h"

#include <functional>

using namespace sorvantik;
using test::parseRecord;
using test::SyncSample;

namespace {

// Gives the round-trip test a database. The format tests use plain TEST, as they work on JSON
// alone.
class SyncRecordTest : public test::DatabaseTest
{
};

// Looks up a sample by table name. An unknown name throws, so a typo in a test fails at once. The
// returned reference stays valid because the list it points into is static.
const SyncSample& sample(const char* table)
{
    for (const SyncSample& s : test::syncSamples()) {
        // Wrapping both sides compares the characters. Comparing the bare pointers would compare
        // addresses.
        if (QLatin1String(s.table) == QLatin1String(table)) {
            return s;
        }
    }
    throw std::logic_error("no sample");
}

}  // namespace

TEST_F(SyncRecordTest, EveryTableRoundTripsFromItsStoredRowThroughItsRecord)
{
    AppDatabase& db = mainDatabase();
    auto seed = [](DbScope& scope) { return test::insertSamples(scope); };
    // Seeding in one transaction means the rows are either all there or none are, so a failure
    // cannot leave a partly filled database behind.
    test::waitFor(db.transaction(seed));

    // Guards the loop below: a sample that is lost from the list, or a table added without
    // updating this number, would otherwise pass unnoticed.
    ASSERT_EQ(test::syncSamples().size(), 17u);
    for (const SyncSample& s : test::syncSamples()) {
        SCOPED_TRACE(s.table);
        const QString table = QString::fromLatin1(s.table);
        // app_settings is the exception among the tables, as its rows are identified by key and
        // not by id.
        const QString keyColumn = table == QLatin1String("app_settings") ? QStringLiteral("key") : QStringLiteral("id");
        // Table and column names cannot be bound in SQL, so they are put into the text, while the
        // key value is bound.
        const SqlRows rows = test::waitFor(
            db.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn), test::keyOf(s)));
        ASSERT_EQ(rows.size(), 1);
        // The body is compiled once per table type, and the name picks the one to run. This keeps
        // the checks for 17 different row types in a single place.
        test::withSyncedTable(table, [&]<typename Table>() {
            const auto stored = Table::map(rows.first());
            const SyncRecordJson record = SyncRecord<Table>::toSyncJson(stored);
            // Member names, order, JSON types and the texts of days and instants, exactly.
            EXPECT_EQ(record.dump(), parseRecord(s.record).dump());
            // The way back must give the same row, so no column may get lost or change its value
            // on the way through JSON.
            EXPECT_EQ(SyncRecord<Table>::fromSyncJson(record), stored);
        });
    }
}

// A record normally lists its members in column order. Grades and schedules deviate: grades put
// encrypted_value before grading_system_id, and schedules put is_manual_override before
// interval_weeks, while their columns run the other way round. Reordering members changes the
// written record text.
TEST(SyncRecordFormat, MembersFollowTheColumnsExceptInGradesAndSchedules)
{
    EXPECT_EQ(GradeSync::memberOrder(), (QStringList{"id", "student_id", "assessment_id", "date", "encrypted_value",
                                                     "encrypted_note", "grading_system_id", "updated_at"}));
    EXPECT_EQ(ScheduleSync::memberOrder(),
              (QStringList{"id", "class_id", "day_of_week", "period", "duration", "valid_from", "valid_until",
                           "updated_at", "is_manual_override", "interval_weeks"}));
    EXPECT_EQ(StudentSync::memberOrder(), db::StudentsTable::columnNames());
    EXPECT_EQ(AppSettingSync::memberOrder(), (QStringList{"key", "value", "updated_at"}));
}

// Separates two kinds of refusal. A missing member or a wrong JSON type gives SyncRecordTypeError,
// while a string whose content is no valid day or instant gives FormatException. A day given as
// the number 20240301 is therefore a type error, but "01.03.2024" is a format error.
TEST(SyncRecordFormat, MalformedRecordsAreRefused)
{
    using Patch = std::function<void(SyncRecordJson&)>;
    struct Case
    {
        const char* name;
        const char* table;
        Patch patch;
        const char* message;  // of a FormatException; nullptr for a type error
    };
    // The reader converts nothing: 1 is no boolean, "1" is no integer, and 800.0 is refused
    // although its value is whole. 18446744073709551615 is the largest unsigned 64-bit number and
    // lies above the signed limit of 9223372036854775807. A missing boolean is an error, not
    // false.
    const std::vector<Case> cases{
        {"a boolean given as 1", "checklists", [](auto& r) { r["hidden"] = 1; }, nullptr},
        {"a boolean given as 0", "untis_lessons", [](auto& r) { r["is_exam"] = 0; }, nullptr},
        {"a boolean given as text", "web_untis_mappings", [](auto& r) { r["is_primary"] = "true"; }, nullptr},
        {"a missing boolean is no false", "checklists", [](auto& r) { r.erase("hidden"); }, nullptr},
        {"a string where an integer belongs", "timegrid_units", [](auto& r) { r["period"] = "1"; }, nullptr},
        {"an integer written as a real", "timegrid_units", [](auto& r) { r["start_time"] = 800.0; }, nullptr},
        {"an integer with an exponent", "schedules",
         [](auto& r) {
             // The record is parsed from text because the notation 2e0 exists only there. An
             // assigned number would no longer show that it was written with an exponent.
             r = SyncRecordJson::parse(
                 R"({"id":"p1","class_id":"c1","day_of_week":2e0,"period":"x","duration":"y","valid_from":"2024-08-01","valid_until":"2025-07-31","updated_at":"2024-03-01T12:00:00.000Z","is_manual_override":false,"interval_weeks":1})");
         },
         nullptr},
        {"an integer beyond 64 bits", "web_untis_mappings",
         [](auto& r) { r["untis_class_id"] = std::uint64_t(18446744073709551615u); }, nullptr},
        {"a fraction in a nullable integer", "school_classes", [](auto& r) { r["color_index"] = 2.5; }, nullptr},
        {"an integer where text belongs", "students", [](auto& r) { r["class_id"] = 5; }, nullptr},
        {"a required member missing", "students", [](auto& r) { r.erase("encrypted_last_name"); }, nullptr},
        {"a required member null", "school_classes", [](auto& r) { r["encrypted_name"] = nullptr; }, nullptr},
        {"the key missing", "app_settings", [](auto& r) { r.erase("key"); }, nullptr},
        {"updated_at missing", "school_years", [](auto& r) { r.erase("updated_at"); }, nullptr},
        {"a calendar day given as a number", "assessments", [](auto& r) { r["date"] = 20240301; }, nullptr},
        {"a record that is no object", "holidays",
         [](auto& r) {
             r = SyncRecordJson::array({1, 2});
         },
         nullptr},
        {"a calendar day written day.month.year", "grades", [](auto& r) { r["date"] = "01.03.2024"; },
         "Kein Kalendertag (erwartet YYYY-MM-DD)"},
        {"a calendar day with a one-digit month", "holidays", [](auto& r) { r["end_date"] = "2025-1-06"; },
         "Kein Kalendertag (erwartet YYYY-MM-DD)"},
        {"an instant that is no date", "student_events", [](auto& r) { r["updated_at"] = "gestern"; },
         "Kein Zeitpunkt (erwartet ISO-8601)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches a fresh copy of a valid sample, so the patch is the cause of the
        // refusal and no case affects the next.
        SyncRecordJson record = parseRecord(sample(c.table).record);
        c.patch(record);
        test::withSyncedTable(QString::fromLatin1(c.table), [&]<typename Table>() {
            if (c.message) {
                try {
                    SyncRecord<Table>::fromSyncJson(record);
                    // Without this line a record that is wrongly accepted would pass, since no
                    // exception means no check.
                    ADD_FAILURE() << "accepted";
                } catch (const FormatException& e) {
                    EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
                }
            } else {
                EXPECT_THROW(SyncRecord<Table>::fromSyncJson(record), SyncRecordTypeError);
            }
        });
    }
}

TEST(SyncRecordFormat, TheTypeErrorNamesTableAndMemberButNotTheValue)
{
    SyncRecordJson record = parseRecord(sample("students").record);
    // The value is wrong by type and also distinctive, so finding these digits in the message
    // could only mean that the value was copied into it.
    record["class_id"] = 123456;
    try {
        StudentSync::fromSyncJson(record);
        FAIL() << "accepted";
    } catch (const SyncRecordTypeError& e) {
        EXPECT_EQ(e.table(), QStringLiteral("students"));
        EXPECT_EQ(e.member(), QStringLiteral("class_id"));
        EXPECT_FALSE(e.message().contains(QStringLiteral("123456")));
    }
}

// The reader goes by member names. Unknown members are skipped, order has no effect, and a missing
// nullable member reads as null, whereas a missing required one is an error, as tested above.
TEST(SyncRecordFormat, ReadingIgnoresOrderAndExtraMembersAndTakesMissingNullablesAsNull)
{
    const SyncRecordJson original = parseRecord(sample("grades").record);
    const db::Grade expected = GradeSync::fromSyncJson(original);

    SyncRecordJson extra = original;
    extra["field_clocks"] = {{"encrypted_value", "2024-03-01T12:00:00.000Z-0000-dev"}};
    EXPECT_EQ(GradeSync::fromSyncJson(extra), expected);

    SyncRecordJson reversed = SyncRecordJson::object();
    // Inserting from the last member to the first really reverses the order, because the record
    // type keeps members in the order they were added.
    for (auto it = original.crbegin(); it != original.crend(); ++it) {
        reversed[it.key()] = it.value();
    }
    EXPECT_EQ(GradeSync::fromSyncJson(reversed), expected);

    // encrypted_note is null in the sample; left out it reads the same.
    SyncRecordJson withoutNote = original;
    withoutNote.erase("encrypted_note");
    EXPECT_EQ(GradeSync::fromSyncJson(withoutNote), expected);

    // The date of a grade may be empty, as here where the grade belongs to an assessment. Explicit
    // null and a missing member must both give nullopt.
    SyncRecordJson assessmentGrade = original;
    assessmentGrade["assessment_id"] = "a1";
    assessmentGrade["date"] = nullptr;
    EXPECT_EQ(GradeSync::fromSyncJson(assessmentGrade).date, std::nullopt);
    assessmentGrade.erase("date");
    EXPECT_EQ(GradeSync::fromSyncJson(assessmentGrade).date, std::nullopt);
}

// A bare day means midnight UTC, and 13:30 at +01:00 becomes 12:30 UTC. Microseconds survive,
// while a time without them is written with three decimals. The last check makes sure that the
// record is written in the same normalised form and not as it was received.
TEST(SyncRecordFormat, UpdatedAtIsReadAsAnInstantInUtc)
{
    struct Case
    {
        const char* text;
        const char* utc;
    };
    const std::vector<Case> cases{
        {"2024-03-01", "2024-03-01T00:00:00.000Z"},
        {"2024-03-01T13:30:00+01:00", "2024-03-01T12:30:00.000Z"},
        {"2024-03-01T12:00:00.123456Z", "2024-03-01T12:00:00.123456Z"},
    };
    for (const Case& c : cases) {
        SyncRecordJson record = parseRecord(sample("school_years").record);
        record["updated_at"] = c.text;
        const db::SchoolYear row = SchoolYearSync::fromSyncJson(record);
        EXPECT_EQ(row.updatedAt.toIso(), QString::fromLatin1(c.utc)) << c.text;
        EXPECT_EQ(SchoolYearSync::toSyncJson(row)["updated_at"], c.utc) << c.text;
    }
}
