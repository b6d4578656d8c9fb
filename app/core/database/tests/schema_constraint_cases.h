/*
 * Supplies the data for checking table constraints: seed rows, one acceptable row for each table
 * it lists, and cases that alter such a row or run a statement of their own. The seed goes in
 * first and in its listed order, because classes precede the students, assessments and checklists
 * that refer to them. A row case then takes the acceptable row of its table, replaces the named
 * columns, inserts the result and compares the result code. Many refusals exist only because a
 * certain seeded row is present, so a changed seed id, date or status can change the answer of
 * cases further down.
 */
#pragma once

#include <utility>
#include <vector>

// Rows and statements that the schema must accept or refuse, with SQLite's extended result
// code for each. The statements are plain SQL, so they test the schema itself, not the layer
// that writes through it.
namespace sorvantik::test {

// Equals SQLITE_OK, which sqlite3_exec returns after a statement succeeds. sqlite3_step reports a
// finished INSERT as SQLITE_DONE (101) instead, so a raw step result does not compare equal to
// this value.
inline constexpr int kAccepted = 0;
// An extended code keeps the primary code in its low byte: 275 is 19 (SQLITE_CONSTRAINT) plus 1 *
// 256. With plain result codes every refusal in these tables would read as 19, and the kinds could
// not be told apart. SQLite fails a CHECK only when its expression is false; a NULL result passes.
inline constexpr int kCheck = 275;        // SQLITE_CONSTRAINT_CHECK
// 19 + 5 * 256. SQLite tests NOT NULL before the CHECK expressions, so a NULL in such a column
// gives this code even if a CHECK would refuse the row as well.
inline constexpr int kNotNull = 1299;     // SQLITE_CONSTRAINT_NOTNULL
// 19 + 6 * 256. SQLite reports a duplicate primary key apart from other uniqueness failures, so a
// case that repeats a key expects this value and one that repeats another unique combination
// expects kUnique.
inline constexpr int kPrimaryKey = 1555;  // SQLITE_CONSTRAINT_PRIMARYKEY
// 19 + 8 * 256. NULLs count as distinct in a SQLite unique index, so the seeded daily grade g2 and
// the acceptable row g3 can both hold student s1 with a NULL assessment. They would collide on the
// date, which is why g3 uses 2024-09-04 and g2 2024-09-03.
inline constexpr int kUnique = 2067;      // SQLITE_CONSTRAINT_UNIQUE
inline constexpr int kForeignKey = 787;   // SQLITE_CONSTRAINT_FOREIGNKEY

// Column name and SQL literal.
using SqlAssignments = std::vector<std::pair<const char*, const char*>>;

// One row per table, the parents of the class tree and the rows the duplicate cases collide with.
inline const std::vector<const char*> kConstraintSeed = {
    "INSERT INTO school_classes VALUES ('c1', 'name', NULL, '24/25', 50, 50, 50, 'exam', 'part', NULL, NULL, 1700000000)",
    "INSERT INTO school_classes VALUES ('c3', 'name', NULL, '24/25', 50, 50, 50, 'exam', 'part', NULL, NULL, 1700000000)",
    "INSERT INTO students VALUES ('s1', 'c1', 'first', 'last', NULL, 1700000000)",
    "INSERT INTO assessments VALUES ('a1', 'c1', 'name', 'written', 1, '1.0', '2024-09-02', 1700000000)",
    "INSERT INTO grades VALUES ('g1', 's1', 'a1', NULL, 'de', 'value', NULL, 1700000000)",
    "INSERT INTO grades VALUES ('g2', 's1', NULL, '2024-09-03', 'de', 'value', NULL, 1700000000)",
    "INSERT INTO grade_overrides VALUES ('o1', 's1', 'semester_1', 'oral', 'value', NULL, 'de', 1700000000)",
    "INSERT INTO schedules VALUES ('sc1', 'c1', 1, 1, '3', '1', '2000-01-01', '2100-01-01', 1700000000, 0)",
    "INSERT INTO holidays VALUES ('h1', 'name', '2024-10-01', '2024-10-05', '24/25', 'suppressed', 1700000000)",
    "INSERT INTO school_years VALUES ('y1', 'label', 'config', 1700000000)",
    "INSERT INTO room_elements VALUES ('r1', 'c1', 'desk', 0, NULL, 1700000000)",
    "INSERT INTO checklists VALUES ('k1', 'c1', 'name', 0, 1700000000)",
    "INSERT INTO checklists VALUES ('k3', 'c1', 'name', 0, 1700000000)",
    "INSERT INTO checklist_states VALUES ('k1:s1', 'k1', 's1', 1, 1700000000)",
    "INSERT INTO app_settings VALUES ('country', 'value', 1700000000)",
    "INSERT INTO untis_lessons (id, date, untis_class_id, untis_subject_id, updated_at) "
    "VALUES ('l1', '2024-09-02', 10, 20, 1700000000)",
    "INSERT INTO student_events VALUES ('e1', 's1', '2024-09-02', 'homework_missing', 1700000000)",
    "INSERT INTO daily_student_statuses VALUES ('d1', 's1', '2024-09-02', 'U', NULL, 1700000000)",
    "INSERT INTO timegrid_units VALUES ('t1', 1, 745, 830, 1700000000)",
    "INSERT INTO web_untis_mappings VALUES ('m1', 'c1', 10, 20, 1, 1700000000)",
    "INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, "
    "capture_counter, status, retry_count) VALUES ('q1', 'students', 's1', 'UPDATE', '*', 1, 0, 'failed', 1)",
    "INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, "
    "capture_counter) VALUES ('q0', 'students', 's1', 'INSERT', '*', 0, 0)",
    "INSERT INTO sync_field_clocks VALUES ('students', 's1', '{}', NULL)",
    "INSERT INTO sync_import_debts VALUES ('grades', 'g9', 'unrepresentable', 'check', NULL, 'b1')",
    "INSERT INTO sync_debt_counts VALUES ('import_debt_imported', 'grades', 2)",
    "INSERT INTO sync_pending_notices VALUES ('replaced', 'grades', 'g1')",
    "INSERT INTO untis_sync_markers VALUES ('week', '2024-09-02', 1700000000, NULL)",
    "INSERT INTO holiday_cache_entries VALUES ('DE', 'BY', '24/25', '2024-10-28', '2024-10-31', 'Herbstferien', 'school')",
    "INSERT INTO local_prefs VALUES ('active_school_year', '24/25')",
};

// A row of each table that the schema accepts next to the seed; the cases below change it.
// sync_hlc has none: its one row exists, and CHECK (id = 1) leaves room for no other.
struct ValidRow
{
    // Lookup key for RowCase::table. Each table appears once in kValidRows, so a search by name
    // has a single answer; a second entry for the same table would make the base row of its cases
    // ambiguous.
    const char* table;
    // Literals go into the SQL text as they stand, so text carries its own single quotes ('c2')
    // while numbers and NULL do not. Nullable columns are written out as NULL rather than left
    // out, which gives a case an entry to replace and keeps column defaults from hiding what is
    // being inserted.
    SqlAssignments columns;
};

// Parent ids come from the seed (c1, s1, k3), not from other entries here, so each row can be
// inserted without the rest. Values also avoid the seeded keys: the checklist_states row uses k3
// because k1 with s1 is taken. Several sit on a limit that the cases then cross: semester 2,
// weekday 7, outbox counter 9999 and debt amount 1 are accepted, while 3, 8, 10000 and 0 are
// refused.
inline const std::vector<ValidRow> kValidRows = {
    {"school_classes", {{"id", "'c2'"}, {"encrypted_name", "'n'"}, {"encrypted_subject", "NULL"}, {"school_year", "'24/25'"},
                        {"semester1_oral_weight", "50"}, {"semester2_oral_weight", "50"}, {"semester1_weight", "50"},
                        {"exam_grading_system", "'e'"}, {"participation_system", "'p'"}, {"encrypted_room_size", "NULL"},
                        {"color_index", "NULL"}, {"updated_at", "1700000000"}}},
    {"students", {{"id", "'s2'"}, {"class_id", "'c1'"}, {"encrypted_first_name", "'f'"}, {"encrypted_last_name", "'l'"},
                  {"seat", "NULL"}, {"updated_at", "1700000000"}}},
    {"assessments", {{"id", "'a2'"}, {"class_id", "'c1'"}, {"encrypted_name", "'n'"}, {"type", "'oral'"}, {"semester", "2"},
                     {"weight", "'2.0'"}, {"date", "'2025-03-03'"}, {"updated_at", "1700000000"}}},
    {"grades", {{"id", "'g3'"}, {"student_id", "'s1'"}, {"assessment_id", "NULL"}, {"date", "'2024-09-04'"},
                {"grading_system_id", "'de'"}, {"encrypted_value", "NULL"}, {"encrypted_note", "'note'"},
                {"updated_at", "1700000000"}}},
    {"grade_overrides", {{"id", "'o2'"}, {"student_id", "'s1'"}, {"scope", "'year'"}, {"kind", "'total'"},
                         {"encrypted_value", "'v'"}, {"encrypted_note", "NULL"}, {"grading_system_id", "'de'"},
                         {"updated_at", "1700000000"}}},
    {"schedules", {{"id", "'sc2'"}, {"class_id", "'c1'"}, {"day_of_week", "7"}, {"interval_weeks", "2"}, {"period", "'1'"},
                   {"duration", "'2'"}, {"valid_from", "'2024-09-02'"}, {"valid_until", "'2025-07-31'"},
                   {"updated_at", "1700000000"}, {"is_manual_override", "1"}}},
    {"holidays", {{"id", "'h2'"}, {"encrypted_name", "'n'"}, {"start_date", "'2024-10-01'"}, {"end_date", "'2024-10-05'"},
                  {"school_year", "'24/25'"}, {"source", "'manual'"}, {"updated_at", "1700000000"}}},
    {"school_years", {{"id", "'y2'"}, {"encrypted_label", "'l'"}, {"encrypted_config", "'c'"}, {"updated_at", "1700000000"}}},
    {"room_elements", {{"id", "'r2'"}, {"class_id", "'c1'"}, {"type", "'window'"}, {"vertical", "1"}, {"encrypted_pos", "'p'"},
                       {"updated_at", "1700000000"}}},
    {"checklists", {{"id", "'k2'"}, {"class_id", "'c1'"}, {"encrypted_name", "''"}, {"hidden", "1"}, {"updated_at", "1700000000"}}},
    {"checklist_states", {{"id", "'k3:s1'"}, {"checklist_id", "'k3'"}, {"student_id", "'s1'"}, {"checked", "0"},
                          {"updated_at", "1700000000"}}},
    {"app_settings", {{"key", "'region'"}, {"value", "'v'"}, {"updated_at", "1700000000"}}},
    {"untis_lessons", {{"id", "'l2'"}, {"date", "'2024-09-02'"}, {"encrypted_time_span", "'t'"}, {"is_cancelled", "1"},
                       {"is_changed", "0"}, {"is_exam", "0"}, {"is_additional", "0"}, {"is_event", "1"},
                       {"encrypted_ls_type", "NULL"}, {"is_substitution", "1"}, {"encrypted_role", "'r'"},
                       {"encrypted_info_text", "NULL"}, {"encrypted_subst_text", "NULL"}, {"untis_class_id", "NULL"},
                       {"untis_subject_id", "NULL"}, {"encrypted_class_name", "NULL"}, {"encrypted_subject_name", "NULL"},
                       {"encrypted_room_name", "NULL"}, {"external_id", "4711"}, {"updated_at", "1700000000"}}},
    {"student_events", {{"id", "'e2'"}, {"student_id", "'s1'"}, {"date", "'2024-09-02'"}, {"event_type", "'material_missing'"},
                        {"updated_at", "1700000000"}}},
    {"daily_student_statuses", {{"id", "'d2'"}, {"student_id", "'s1'"}, {"date", "'2024-09-03'"},
                                {"encrypted_absence_type", "NULL"}, {"encrypted_late_minutes", "NULL"},
                                {"updated_at", "1700000000"}}},
    {"timegrid_units", {{"id", "'t2'"}, {"period", "2"}, {"start_time", "835"}, {"end_time", "920"}, {"updated_at", "1700000000"}}},
    {"web_untis_mappings", {{"id", "'m2'"}, {"class_id", "'c1'"}, {"untis_class_id", "10"}, {"untis_subject_id", "21"},
                            {"is_primary", "0"}, {"updated_at", "1700000000"}}},
    {"sync_mutations_log", {{"id", "'q2'"}, {"table_name", "'students'"}, {"record_id", "'s1'"}, {"operation_type", "'DELETE'"},
                            {"changed_fields", "'[\"seat\"]'"}, {"capture_wall_us", "2"}, {"capture_counter", "9999"},
                            {"field_captures", "'{}'"}, {"status", "'pending'"}, {"retry_count", "0"},
                            {"next_retry_at", "NULL"}, {"last_error", "NULL"}}},
    {"sync_context", {{"is_syncing", "0"}, {"is_readonly", "0"}}},
    {"sync_field_clocks", {{"table_name", "'students'"}, {"record_id", "'s2'"}, {"clocks_json", "'{\"*\":\"c\"}'"},
                           {"seen_deletion_us", "5"}}},
    {"sync_import_debts", {{"table_name", "'grades'"}, {"record_id", "'g8'"}, {"reason", "'parents_missing'"},
                           {"detail", "NULL"}, {"missing_parents", "'[[\"students\",\"s9\"]]'"}, {"build", "'b1'"}}},
    {"sync_debt_counts", {{"event", "'rebuild_dropped'"}, {"table_name", "'grades'"}, {"amount", "1"}}},
    {"sync_pending_notices", {{"kind", "'discarded'"}, {"table_name", "'grades'"}, {"record_id", "'g1'"}}},
    {"untis_sync_markers", {{"scope", "'auth'"}, {"key", "'rejected'"}, {"synced_at", "1700000000"}, {"rejection_code", "-8520"}}},
    {"holiday_cache_entries", {{"country", "'DE'"}, {"region", "'BE'"}, {"school_year", "'24/25'"}, {"start_date", "'2024-10-28'"},
                               {"end_date", "'2024-10-31'"}, {"name", "'Herbstferien'"}, {"holiday_type", "'public'"}}},
    {"local_prefs", {{"key", "'rollover_ack_label'"}, {"value", "'24/25'"}}},
};

// The valid row of `table` with `changes` applied, and what the schema answers.
struct RowCase
{
    const char* label;
    // Must match a table name in kValidRows, since the row to change is found there. sync_hlc has
    // no entry, so its cases belong in kStatementCases.
    const char* table;
    // Each name here is already a column of the acceptable row, so a change replaces a value and
    // never adds a column. Some cases need several changes to leave a single violation. A grade of
    // the missing assessment 'nope' also sets date to NULL; with the date kept, the row would have
    // both assessment and date, and the CHECK would answer before the foreign key.
    SqlAssignments changes;
    // Holds for the seed plus this one row, so an accepted insert has to be undone before the next
    // case. If the accepted sc2 on weekday 1 stayed in place, the following lesson of a missing
    // class, also sc2, would fail on its primary key instead of the foreign key.
    int expected;
};

// Duplicate cases show what a key covers. The cache entry moved to region BY collides although its
// type is public and the seeded one is school, so the type is not part of the key. Likewise, debt
// g9 collides despite a different reason. Failed and quarantined outbox entries share one place
// per record: q2 is refused in either status because q1 is failed, while pending entries may
// repeat. A grade with both a1 and a date also repeats the student and assessment of g1, but the
// CHECK is evaluated first.
inline const std::vector<RowCase> kRowCases = {
    {"duplicate class id", "school_classes", {{"id", "'c1'"}}, kPrimaryKey},
    {"student of a missing class", "students", {{"class_id", "'nope'"}}, kForeignKey},
    {"semester 0", "assessments", {{"semester", "0"}}, kCheck},
    {"semester 3", "assessments", {{"semester", "3"}}, kCheck},
    {"assessment of a missing class", "assessments", {{"class_id", "'nope'"}}, kForeignKey},
    {"daily grade with value and note", "grades", {{"encrypted_value", "'v'"}}, kAccepted},
    {"grade with neither value nor note", "grades", {{"encrypted_note", "NULL"}}, kCheck},
    {"grade with assessment and date", "grades", {{"assessment_id", "'a1'"}}, kCheck},
    {"grade with neither assessment nor date", "grades", {{"date", "NULL"}}, kCheck},
    {"second grade of one assessment", "grades", {{"assessment_id", "'a1'"}, {"date", "NULL"}}, kUnique},
    {"second daily grade of one day", "grades", {{"date", "'2024-09-03'"}}, kUnique},
    {"grade of a missing student", "grades", {{"student_id", "'nope'"}}, kForeignKey},
    {"grade of a missing assessment", "grades", {{"assessment_id", "'nope'"}, {"date", "NULL"}}, kForeignKey},
    {"override scope without underscore", "grade_overrides", {{"scope", "'semester1'"}}, kCheck},
    {"override kind outside the list", "grade_overrides", {{"kind", "'written'"}}, kCheck},
    {"second override of one scope and kind", "grade_overrides", {{"scope", "'semester_1'"}, {"kind", "'oral'"}}, kUnique},
    {"override of a missing student", "grade_overrides", {{"student_id", "'nope'"}}, kForeignKey},
    {"lesson on weekday 0", "schedules", {{"day_of_week", "0"}}, kCheck},
    {"lesson on weekday 8", "schedules", {{"day_of_week", "8"}}, kCheck},
    {"lesson on weekday 1", "schedules", {{"day_of_week", "1"}}, kAccepted},
    {"lesson of a missing class", "schedules", {{"class_id", "'nope'"}}, kForeignKey},
    {"holiday source backend", "holidays", {{"source", "'backend'"}}, kCheck},
    {"second hiding of one span", "holidays", {{"source", "'suppressed'"}}, kUnique},
    {"hiding of another span", "holidays", {{"source", "'suppressed'"}, {"end_date", "'2024-10-06'"}}, kAccepted},
    {"duplicate school-year id", "school_years", {{"id", "'y1'"}}, kPrimaryKey},
    {"room element type outside the list", "room_elements", {{"type", "'chair'"}}, kCheck},
    {"room element of a missing class", "room_elements", {{"class_id", "'nope'"}}, kForeignKey},
    {"checklist of a missing class", "checklists", {{"class_id", "'nope'"}}, kForeignKey},
    {"second tick of one cell", "checklist_states", {{"id", "'other'"}, {"checklist_id", "'k1'"}}, kUnique},
    {"tick of a missing checklist", "checklist_states", {{"checklist_id", "'nope'"}}, kForeignKey},
    {"tick of a missing student", "checklist_states", {{"student_id", "'nope'"}}, kForeignKey},
    {"duplicate setting key", "app_settings", {{"key", "'country'"}}, kPrimaryKey},
    {"duplicate lesson id", "untis_lessons", {{"id", "'l1'"}}, kPrimaryKey},
    {"event type outside the list", "student_events", {{"event_type", "'late'"}}, kCheck},
    {"second event of one type and day", "student_events", {{"event_type", "'homework_missing'"}}, kUnique},
    {"event of a missing student", "student_events", {{"student_id", "'nope'"}}, kForeignKey},
    {"second status of one day", "daily_student_statuses", {{"date", "'2024-09-02'"}}, kUnique},
    {"status of a missing student", "daily_student_statuses", {{"student_id", "'nope'"}}, kForeignKey},
    {"second time-grid row of one period", "timegrid_units", {{"period", "1"}}, kUnique},
    {"second link of one triple", "web_untis_mappings", {{"untis_subject_id", "20"}}, kUnique},
    {"same course linked to another class", "web_untis_mappings", {{"class_id", "'c3'"}, {"untis_subject_id", "20"}}, kAccepted},
    {"link of a missing class", "web_untis_mappings", {{"class_id", "'nope'"}}, kForeignKey},
    {"outbox operation UPSERT", "sync_mutations_log", {{"operation_type", "'UPSERT'"}}, kCheck},
    {"outbox counter 10000", "sync_mutations_log", {{"capture_counter", "10000"}}, kCheck},
    {"outbox counter -1", "sync_mutations_log", {{"capture_counter", "-1"}}, kCheck},
    {"outbox field captures empty text", "sync_mutations_log", {{"field_captures", "''"}}, kCheck},
    {"outbox field captures NULL", "sync_mutations_log", {{"field_captures", "NULL"}}, kAccepted},
    {"second pending entry of one record", "sync_mutations_log", {{"status", "'pending'"}}, kAccepted},
    {"second failed entry of one record", "sync_mutations_log", {{"status", "'failed'"}}, kUnique},
    {"second quarantined entry of one record", "sync_mutations_log", {{"status", "'quarantined'"}}, kUnique},
    {"duplicate field clock", "sync_field_clocks", {{"record_id", "'s1'"}}, kPrimaryKey},
    {"debt reason outside the list", "sync_import_debts", {{"reason", "'other'"}}, kCheck},
    {"parents_missing debt with detail", "sync_import_debts", {{"detail", "'check'"}}, kCheck},
    {"parents_missing debt without parents", "sync_import_debts", {{"missing_parents", "NULL"}}, kCheck},
    {"unrepresentable debt without detail", "sync_import_debts",
     {{"reason", "'unrepresentable'"}, {"missing_parents", "NULL"}}, kCheck},
    {"unrepresentable debt with parents", "sync_import_debts", {{"reason", "'unrepresentable'"}, {"detail", "'unique'"}}, kCheck},
    {"unrepresentable debt with detail unique", "sync_import_debts",
     {{"reason", "'unrepresentable'"}, {"detail", "'unique'"}, {"missing_parents", "NULL"}}, kAccepted},
    {"debt detail outside the list", "sync_import_debts",
     {{"reason", "'unrepresentable'"}, {"detail", "'weird'"}, {"missing_parents", "NULL"}}, kCheck},
    {"debt with empty build", "sync_import_debts", {{"build", "''"}}, kCheck},
    {"duplicate debt", "sync_import_debts", {{"record_id", "'g9'"}}, kPrimaryKey},
    {"counter event outside the list", "sync_debt_counts", {{"event", "'import_debt'"}}, kCheck},
    {"counter amount 0", "sync_debt_counts", {{"amount", "0"}}, kCheck},
    {"duplicate counter", "sync_debt_counts", {{"event", "'import_debt_imported'"}}, kPrimaryKey},
    {"notice kind outside the list", "sync_pending_notices", {{"kind", "'lost'"}}, kCheck},
    {"duplicate notice", "sync_pending_notices", {{"kind", "'replaced'"}}, kPrimaryKey},
    {"duplicate marker", "untis_sync_markers", {{"scope", "'week'"}, {"key", "'2024-09-02'"}}, kPrimaryKey},
    {"cache holiday type outside the list", "holiday_cache_entries", {{"holiday_type", "'backend'"}}, kCheck},
    {"duplicate cache entry", "holiday_cache_entries", {{"region", "'BY'"}}, kPrimaryKey},
    {"duplicate local preference", "local_prefs", {{"key", "'active_school_year'"}}, kPrimaryKey},
};

// Statements that do not fit the row form: the single clock row, and updates of seeded rows.
struct StatementCase
{
    const char* label;
    // Runs as written, with no acceptable row merged in. An UPDATE that matches no row succeeds
    // without testing any constraint, so a refusal here depends on the row named in WHERE being
    // present: r1, k1 and q0 from the seed, and clock row 1.
    const char* sql;
    // Applies to the seeded state without the effects of other cases, as for the row cases, and is
    // compared as an extended code.
    int expected;
};

// The two clock inserts differ only in id: 2 breaks CHECK (id = 1), while 1 passes it and then
// meets the existing row, giving kPrimaryKey. The updates show that constraints also hold when a
// stored row changes. In the last one, q0 takes the status quarantined while q1 is already failed
// for the same record s1, so the shared place is occupied and the answer is kUnique.
inline const std::vector<StatementCase> kStatementCases = {
    {"second clock row", "INSERT INTO sync_hlc (id, wall_us, counter, offset_us, seen_wall_us, seen_counter) "
                         "VALUES (2, 0, 0, 0, 0, 0)", kCheck},
    {"clock row 1 again", "INSERT INTO sync_hlc (id, wall_us, counter, offset_us, seen_wall_us, seen_counter) "
                          "VALUES (1, 0, 0, 0, 0, 0)", kPrimaryKey},
    {"clock counter 10000", "UPDATE sync_hlc SET counter = 10000 WHERE id = 1", kCheck},
    {"clock counter 9999", "UPDATE sync_hlc SET counter = 9999 WHERE id = 1", kAccepted},
    {"clock seen counter -1", "UPDATE sync_hlc SET seen_counter = -1 WHERE id = 1", kCheck},
    {"room element updated to a type outside the list", "UPDATE room_elements SET type = 'chair' WHERE id = 'r1'", kCheck},
    {"boolean written as 2 by plain SQL", "UPDATE checklists SET hidden = 2 WHERE id = 'k1'", kCheck},
    {"pending entry turned quarantined beside a failed one",
     "UPDATE sync_mutations_log SET status = 'quarantined' WHERE id = 'q0'", kUnique},
};

}  // namespace sorvantik::test
