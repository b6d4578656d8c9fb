/*
 * Holds the expected database schema as one constant text, to be held against a dump of a newly
 * created database. Order is part of the expectation: tables, columns and indexes must stand where
 * the dump puts them, so a new column or index belongs at its matching place and not simply at the
 * end. A change to a table, a default, a CHECK, a foreign key or an index therefore needs the same
 * change here.
 */
#pragma once

// The schema a new database file must have, in the form that schemaDump() writes:
// tables and the view in creation order, then the indexes in creation order (triggers and
// SQLite's own automatic indexes are left out).
//   table <name>                      one per table
//     column <name> <TYPE>[ NOT NULL][ DEFAULT <sql>][ PRIMARY KEY <position>]
//     <a CHECK constraint, as written in the CREATE statement, blanks collapsed>
//     FOREIGN KEY (<column>) REFERENCES <table> (<column>) ON DELETE <action>
//   view <name>
//     column <name> <TYPE>
//   [unique ]index <name> ON <table> (<columns>)[ WHERE <condition>]
namespace sorvantik::test {

// The raw string starts right after its parenthesis and ends with a line break after the last
// index; a blank line or indentation would become part of the text. Some rules span several lines.
// A grade needs either an assessment or a date: with an assessment, assessment_id IS NULL is 0, so
// date IS NOT NULL must be 0 too. Two partial unique indexes match this, allowing one grade per
// pupil and assessment, and one per pupil and day without assessment. In sync_hlc, CHECK (id = 1)
// on the primary key limits the table to a single row.
inline constexpr const char* kExpectedSchema = R"(table school_classes
  column id TEXT NOT NULL PRIMARY KEY 1
  column encrypted_name TEXT NOT NULL
  column encrypted_subject TEXT
  column school_year TEXT NOT NULL
  column semester1_oral_weight INTEGER NOT NULL
  column semester2_oral_weight INTEGER NOT NULL
  column semester1_weight INTEGER NOT NULL
  column exam_grading_system TEXT NOT NULL
  column participation_system TEXT NOT NULL
  column encrypted_room_size TEXT
  column color_index INTEGER
  column updated_at INTEGER NOT NULL
table students
  column id TEXT NOT NULL PRIMARY KEY 1
  column class_id TEXT NOT NULL
  column encrypted_first_name TEXT NOT NULL
  column encrypted_last_name TEXT NOT NULL
  column seat TEXT
  column updated_at INTEGER NOT NULL
  FOREIGN KEY (class_id) REFERENCES school_classes (id) ON DELETE CASCADE
table assessments
  column id TEXT NOT NULL PRIMARY KEY 1
  column class_id TEXT NOT NULL
  column encrypted_name TEXT NOT NULL
  column type TEXT NOT NULL
  column semester INTEGER NOT NULL
  column weight TEXT NOT NULL
  column date TEXT NOT NULL
  column updated_at INTEGER NOT NULL
  CHECK (semester IN (1, 2))
  FOREIGN KEY (class_id) REFERENCES school_classes (id) ON DELETE CASCADE
table grades
  column id TEXT NOT NULL PRIMARY KEY 1
  column student_id TEXT NOT NULL
  column assessment_id TEXT
  column date TEXT
  column grading_system_id TEXT NOT NULL
  column encrypted_value TEXT
  column encrypted_note TEXT
  column updated_at INTEGER NOT NULL
  CONSTRAINT ck_grades_value_or_note CHECK (encrypted_value IS NOT NULL OR encrypted_note IS NOT NULL)
  CHECK ((assessment_id IS NULL) = (date IS NOT NULL))
  FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE
  FOREIGN KEY (assessment_id) REFERENCES assessments (id) ON DELETE CASCADE
table grade_overrides
  column id TEXT NOT NULL PRIMARY KEY 1
  column student_id TEXT NOT NULL
  column scope TEXT NOT NULL
  column kind TEXT NOT NULL
  column encrypted_value TEXT NOT NULL
  column encrypted_note TEXT
  column grading_system_id TEXT NOT NULL
  column updated_at INTEGER NOT NULL
  CHECK (scope IN ('semester_1', 'semester_2', 'year'))
  CHECK (kind IN ('oral', 'participation', 'total'))
  FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE
table schedules
  column id TEXT NOT NULL PRIMARY KEY 1
  column class_id TEXT NOT NULL
  column day_of_week INTEGER NOT NULL
  column interval_weeks INTEGER NOT NULL DEFAULT 1
  column period TEXT NOT NULL
  column duration TEXT NOT NULL
  column valid_from TEXT NOT NULL
  column valid_until TEXT NOT NULL
  column updated_at INTEGER NOT NULL
  column is_manual_override INTEGER NOT NULL DEFAULT 0
  CHECK ("is_manual_override" IN (0, 1))
  CHECK (day_of_week BETWEEN 1 AND 7)
  FOREIGN KEY (class_id) REFERENCES school_classes (id) ON DELETE CASCADE
table holidays
  column id TEXT NOT NULL PRIMARY KEY 1
  column encrypted_name TEXT NOT NULL
  column start_date TEXT NOT NULL
  column end_date TEXT NOT NULL
  column school_year TEXT NOT NULL
  column source TEXT NOT NULL
  column updated_at INTEGER NOT NULL
  CHECK (source IN ('manual', 'suppressed'))
table school_years
  column id TEXT NOT NULL PRIMARY KEY 1
  column encrypted_label TEXT NOT NULL
  column encrypted_config TEXT NOT NULL
  column updated_at INTEGER NOT NULL
table room_elements
  column id TEXT NOT NULL PRIMARY KEY 1
  column class_id TEXT NOT NULL
  column type TEXT NOT NULL
  column vertical INTEGER NOT NULL DEFAULT 0
  column encrypted_pos TEXT
  column updated_at INTEGER NOT NULL
  CHECK ("vertical" IN (0, 1))
  CHECK (type IN ('desk', 'board', 'door', 'window'))
  FOREIGN KEY (class_id) REFERENCES school_classes (id) ON DELETE CASCADE
table checklists
  column id TEXT NOT NULL PRIMARY KEY 1
  column class_id TEXT NOT NULL
  column encrypted_name TEXT NOT NULL
  column hidden INTEGER NOT NULL DEFAULT 0
  column updated_at INTEGER NOT NULL
  CHECK ("hidden" IN (0, 1))
  FOREIGN KEY (class_id) REFERENCES school_classes (id) ON DELETE CASCADE
table checklist_states
  column id TEXT NOT NULL PRIMARY KEY 1
  column checklist_id TEXT NOT NULL
  column student_id TEXT NOT NULL
  column checked INTEGER NOT NULL DEFAULT 0
  column updated_at INTEGER NOT NULL
  CHECK ("checked" IN (0, 1))
  FOREIGN KEY (checklist_id) REFERENCES checklists (id) ON DELETE CASCADE
  FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE
table app_settings
  column key TEXT NOT NULL PRIMARY KEY 1
  column value TEXT NOT NULL
  column updated_at INTEGER NOT NULL
table untis_lessons
  column id TEXT NOT NULL PRIMARY KEY 1
  column date TEXT NOT NULL
  column encrypted_time_span TEXT
  column is_cancelled INTEGER NOT NULL DEFAULT 0
  column is_changed INTEGER NOT NULL DEFAULT 0
  column is_exam INTEGER NOT NULL DEFAULT 0
  column is_additional INTEGER NOT NULL DEFAULT 0
  column is_event INTEGER NOT NULL DEFAULT 0
  column encrypted_ls_type TEXT
  column is_substitution INTEGER NOT NULL DEFAULT 0
  column encrypted_role TEXT
  column encrypted_info_text TEXT
  column encrypted_subst_text TEXT
  column untis_class_id INTEGER
  column untis_subject_id INTEGER
  column encrypted_class_name TEXT
  column encrypted_subject_name TEXT
  column encrypted_room_name TEXT
  column external_id INTEGER
  column updated_at INTEGER NOT NULL
  CHECK ("is_cancelled" IN (0, 1))
  CHECK ("is_changed" IN (0, 1))
  CHECK ("is_exam" IN (0, 1))
  CHECK ("is_additional" IN (0, 1))
  CHECK ("is_event" IN (0, 1))
  CHECK ("is_substitution" IN (0, 1))
table student_events
  column id TEXT NOT NULL PRIMARY KEY 1
  column student_id TEXT NOT NULL
  column date TEXT NOT NULL
  column event_type TEXT NOT NULL
  column updated_at INTEGER NOT NULL
  CHECK (event_type IN ('homework_missing', 'material_missing'))
  FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE
table daily_student_statuses
  column id TEXT NOT NULL PRIMARY KEY 1
  column student_id TEXT NOT NULL
  column date TEXT NOT NULL
  column encrypted_absence_type TEXT
  column encrypted_late_minutes TEXT
  column updated_at INTEGER NOT NULL
  FOREIGN KEY (student_id) REFERENCES students (id) ON DELETE CASCADE
table timegrid_units
  column id TEXT NOT NULL PRIMARY KEY 1
  column period INTEGER NOT NULL
  column start_time INTEGER NOT NULL
  column end_time INTEGER NOT NULL
  column updated_at INTEGER NOT NULL
table web_untis_mappings
  column id TEXT NOT NULL PRIMARY KEY 1
  column class_id TEXT NOT NULL
  column untis_class_id INTEGER NOT NULL
  column untis_subject_id INTEGER NOT NULL
  column is_primary INTEGER NOT NULL DEFAULT 0
  column updated_at INTEGER NOT NULL
  CHECK ("is_primary" IN (0, 1))
  FOREIGN KEY (class_id) REFERENCES school_classes (id) ON DELETE CASCADE
table sync_mutations_log
  column id TEXT NOT NULL PRIMARY KEY 1
  column table_name TEXT NOT NULL
  column record_id TEXT NOT NULL
  column operation_type TEXT NOT NULL
  column changed_fields TEXT NOT NULL
  column capture_wall_us INTEGER NOT NULL
  column capture_counter INTEGER NOT NULL
  column field_captures TEXT
  column status TEXT NOT NULL DEFAULT 'pending'
  column retry_count INTEGER NOT NULL DEFAULT 0
  column next_retry_at INTEGER
  column last_error TEXT
  CHECK (operation_type IN ('INSERT', 'UPDATE', 'DELETE'))
  CHECK (capture_counter BETWEEN 0 AND 9999)
  CHECK (field_captures IS NULL OR json_valid(field_captures))
table sync_context
  column is_syncing INTEGER NOT NULL DEFAULT 0
  column is_readonly INTEGER NOT NULL DEFAULT 0
table sync_field_clocks
  column table_name TEXT NOT NULL PRIMARY KEY 1
  column record_id TEXT NOT NULL PRIMARY KEY 2
  column clocks_json TEXT NOT NULL
  column seen_deletion_us INTEGER
table sync_import_debts
  column table_name TEXT NOT NULL PRIMARY KEY 1
  column record_id TEXT NOT NULL PRIMARY KEY 2
  column reason TEXT NOT NULL
  column detail TEXT
  column missing_parents TEXT
  column build TEXT NOT NULL
  CHECK (reason IN ('parents_missing', 'unrepresentable'))
  CHECK (detail IS NULL OR detail IN ('unreadable', 'malformed', 'conversion', 'check', 'unique', 'not_null', 'foreign_key', 'constraint'))
  CHECK ((reason = 'parents_missing') = (missing_parents IS NOT NULL))
  CHECK ((reason = 'unrepresentable') = (detail IS NOT NULL))
  CHECK (build <> '')
table sync_debt_counts
  column event TEXT NOT NULL PRIMARY KEY 1
  column table_name TEXT NOT NULL PRIMARY KEY 2
  column amount INTEGER NOT NULL
  CHECK (event IN ('import_debt_parents_missing', 'import_debt_unrepresentable', 'import_debt_imported', 'import_debt_tombstone', 'import_debt_acknowledged', 'cascade_discarded_open_work', 'rebuild_dropped'))
  CHECK (amount > 0)
table sync_pending_notices
  column kind TEXT NOT NULL PRIMARY KEY 1
  column table_name TEXT NOT NULL PRIMARY KEY 2
  column record_id TEXT NOT NULL PRIMARY KEY 3
  CHECK (kind IN ('replaced', 'discarded'))
table sync_hlc
  column id INTEGER NOT NULL PRIMARY KEY 1
  column wall_us INTEGER NOT NULL
  column counter INTEGER NOT NULL
  column offset_us INTEGER NOT NULL
  column server_seen_us INTEGER
  column seen_wall_us INTEGER NOT NULL
  column seen_counter INTEGER NOT NULL
  column watermark TEXT
  column conflict_ack_seq INTEGER NOT NULL DEFAULT 0
  CHECK (id = 1)
  CHECK (counter BETWEEN 0 AND 9999)
  CHECK (seen_counter BETWEEN 0 AND 9999)
table untis_sync_markers
  column scope TEXT NOT NULL PRIMARY KEY 1
  column key TEXT NOT NULL PRIMARY KEY 2
  column synced_at INTEGER NOT NULL
  column rejection_code INTEGER
table holiday_cache_entries
  column country TEXT NOT NULL PRIMARY KEY 1
  column region TEXT NOT NULL PRIMARY KEY 2
  column school_year TEXT NOT NULL PRIMARY KEY 3
  column start_date TEXT NOT NULL PRIMARY KEY 4
  column end_date TEXT NOT NULL PRIMARY KEY 5
  column name TEXT NOT NULL
  column holiday_type TEXT NOT NULL
  CHECK (holiday_type IN ('school', 'public'))
table local_prefs
  column key TEXT NOT NULL PRIMARY KEY 1
  column value TEXT NOT NULL
view mapped_untis_lessons_view
  column id TEXT
  column date TEXT
  column encrypted_time_span TEXT
  column is_cancelled INTEGER
  column is_changed INTEGER
  column is_exam INTEGER
  column is_additional INTEGER
  column is_event INTEGER
  column encrypted_ls_type TEXT
  column is_substitution INTEGER
  column encrypted_role TEXT
  column encrypted_info_text TEXT
  column encrypted_subst_text TEXT
  column untis_class_id INTEGER
  column untis_subject_id INTEGER
  column encrypted_class_name TEXT
  column encrypted_subject_name TEXT
  column encrypted_room_name TEXT
  column external_id INTEGER
  column updated_at INTEGER
  column class_id TEXT
  column is_primary INTEGER
index idx_students_class_id ON students (class_id)
index idx_grades_student_id ON grades (student_id)
index idx_grades_assessment_id ON grades (assessment_id)
index idx_assessments_class_id ON assessments (class_id)
index idx_schedules_class_id ON schedules (class_id)
index idx_student_events_student_id ON student_events (student_id)
index idx_daily_student_statuses_student_id ON daily_student_statuses (student_id)
index idx_room_elements_class_id ON room_elements (class_id)
index idx_checklists_class_id ON checklists (class_id)
index idx_checklist_states_checklist_id ON checklist_states (checklist_id)
index idx_checklist_states_student_id ON checklist_states (student_id)
index idx_untis_lessons_date ON untis_lessons (date)
index idx_grades_date ON grades (date)
index idx_daily_student_statuses_date ON daily_student_statuses (date)
index idx_untis_lessons_untis_ids ON untis_lessons (untis_class_id, untis_subject_id)
index idx_web_untis_mappings_untis_ids ON web_untis_mappings (untis_class_id, untis_subject_id)
unique index uq_web_untis_mappings_triple ON web_untis_mappings (class_id, untis_class_id, untis_subject_id)
unique index uq_grade_overrides_key ON grade_overrides (student_id, scope, kind)
index idx_grade_overrides_student_id ON grade_overrides (student_id)
unique index uq_checklist_states_pair ON checklist_states (checklist_id, student_id)
unique index uq_daily_student_statuses_day ON daily_student_statuses (student_id, date)
unique index uq_timegrid_units_slot ON timegrid_units (period)
unique index uq_grades_assessment ON grades (student_id, assessment_id) WHERE assessment_id IS NOT NULL
unique index uq_grades_day ON grades (student_id, date) WHERE assessment_id IS NULL
unique index uq_student_events_key ON student_events (student_id, date, event_type)
unique index uq_holidays_suppressed ON holidays (start_date, end_date) WHERE source = 'suppressed'
unique index uq_outbox_non_pending ON sync_mutations_log (table_name, record_id) WHERE status != 'pending'
)";

}  // namespace sorvantik::test
