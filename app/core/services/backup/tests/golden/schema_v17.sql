index idx_assessments_class_id assessments
CREATE INDEX idx_assessments_class_id ON assessments (class_id)

index idx_checklist_states_checklist_id checklist_states
CREATE INDEX idx_checklist_states_checklist_id ON checklist_states (checklist_id)

index idx_checklist_states_student_id checklist_states
CREATE INDEX idx_checklist_states_student_id ON checklist_states (student_id)

index idx_checklists_class_id checklists
CREATE INDEX idx_checklists_class_id ON checklists (class_id)

index idx_daily_student_statuses_date daily_student_statuses
CREATE INDEX idx_daily_student_statuses_date ON daily_student_statuses (date)

index idx_daily_student_statuses_student_id daily_student_statuses
CREATE INDEX idx_daily_student_statuses_student_id ON daily_student_statuses (student_id)

index idx_grade_overrides_student_id grade_overrides
CREATE INDEX idx_grade_overrides_student_id ON grade_overrides (student_id)

index idx_grades_assessment_id grades
CREATE INDEX idx_grades_assessment_id ON grades (assessment_id)

index idx_grades_date grades
CREATE INDEX idx_grades_date ON grades (date)

index idx_grades_student_id grades
CREATE INDEX idx_grades_student_id ON grades (student_id)

index idx_room_elements_class_id room_elements
CREATE INDEX idx_room_elements_class_id ON room_elements (class_id)

index idx_schedules_class_id schedules
CREATE INDEX idx_schedules_class_id ON schedules (class_id)

index idx_student_events_student_id student_events
CREATE INDEX idx_student_events_student_id ON student_events (student_id)

index idx_students_class_id students
CREATE INDEX idx_students_class_id ON students (class_id)

index idx_untis_lessons_date untis_lessons
CREATE INDEX idx_untis_lessons_date ON untis_lessons (date)

index idx_untis_lessons_untis_ids untis_lessons
CREATE INDEX idx_untis_lessons_untis_ids ON untis_lessons (untis_class_id, untis_subject_id)

index idx_web_untis_mappings_untis_ids web_untis_mappings
CREATE INDEX idx_web_untis_mappings_untis_ids ON web_untis_mappings (untis_class_id, untis_subject_id)

index sqlite_autoindex_app_settings_1 app_settings


index sqlite_autoindex_assessments_1 assessments


index sqlite_autoindex_checklist_states_1 checklist_states


index sqlite_autoindex_checklists_1 checklists


index sqlite_autoindex_daily_student_statuses_1 daily_student_statuses


index sqlite_autoindex_grade_overrides_1 grade_overrides


index sqlite_autoindex_grades_1 grades


index sqlite_autoindex_holiday_cache_entries_1 holiday_cache_entries


index sqlite_autoindex_holidays_1 holidays


index sqlite_autoindex_local_prefs_1 local_prefs


index sqlite_autoindex_room_elements_1 room_elements


index sqlite_autoindex_schedules_1 schedules


index sqlite_autoindex_school_classes_1 school_classes


index sqlite_autoindex_school_years_1 school_years


index sqlite_autoindex_student_events_1 student_events


index sqlite_autoindex_students_1 students


index sqlite_autoindex_sync_debt_counts_1 sync_debt_counts


index sqlite_autoindex_sync_field_clocks_1 sync_field_clocks


index sqlite_autoindex_sync_import_debts_1 sync_import_debts


index sqlite_autoindex_sync_mutations_log_1 sync_mutations_log


index sqlite_autoindex_sync_pending_notices_1 sync_pending_notices


index sqlite_autoindex_timegrid_units_1 timegrid_units


index sqlite_autoindex_untis_lessons_1 untis_lessons


index sqlite_autoindex_untis_sync_markers_1 untis_sync_markers


index sqlite_autoindex_web_untis_mappings_1 web_untis_mappings


index uq_checklist_states_pair checklist_states
CREATE UNIQUE INDEX uq_checklist_states_pair ON checklist_states (checklist_id, student_id)

index uq_daily_student_statuses_day daily_student_statuses
CREATE UNIQUE INDEX uq_daily_student_statuses_day ON daily_student_statuses (student_id, date)

index uq_grade_overrides_key grade_overrides
CREATE UNIQUE INDEX uq_grade_overrides_key ON grade_overrides (student_id, scope, kind)

index uq_grades_assessment grades
CREATE UNIQUE INDEX uq_grades_assessment ON grades (student_id, assessment_id) WHERE assessment_id IS NOT NULL

index uq_grades_day grades
CREATE UNIQUE INDEX uq_grades_day ON grades (student_id, date) WHERE assessment_id IS NULL

index uq_holidays_suppressed holidays
CREATE UNIQUE INDEX uq_holidays_suppressed ON holidays (start_date, end_date) WHERE source = 'suppressed'

index uq_outbox_non_pending sync_mutations_log
CREATE UNIQUE INDEX uq_outbox_non_pending ON sync_mutations_log (table_name, record_id) WHERE status != 'pending'

index uq_student_events_key student_events
CREATE UNIQUE INDEX uq_student_events_key ON student_events (student_id, date, event_type)

index uq_timegrid_units_slot timegrid_units
CREATE UNIQUE INDEX uq_timegrid_units_slot ON timegrid_units (period)

index uq_web_untis_mappings_triple web_untis_mappings
CREATE UNIQUE INDEX uq_web_untis_mappings_triple ON web_untis_mappings (class_id, untis_class_id, untis_subject_id)

table app_settings app_settings
CREATE TABLE "app_settings" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("key"))

table assessments assessments
CREATE TABLE "assessments" ("id" TEXT NOT NULL, "class_id" TEXT NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE, "encrypted_name" TEXT NOT NULL, "type" TEXT NOT NULL, "semester" INTEGER NOT NULL, "weight" TEXT NOT NULL, "date" TEXT NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"), CHECK (semester IN (1, 2)))

table checklist_states checklist_states
CREATE TABLE "checklist_states" ("id" TEXT NOT NULL, "checklist_id" TEXT NOT NULL REFERENCES checklists (id) ON DELETE CASCADE, "student_id" TEXT NOT NULL REFERENCES students (id) ON DELETE CASCADE, "checked" INTEGER NOT NULL CHECK ("checked" IN (0, 1)) DEFAULT 0, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table checklists checklists
CREATE TABLE "checklists" ("id" TEXT NOT NULL, "class_id" TEXT NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE, "encrypted_name" TEXT NOT NULL, "hidden" INTEGER NOT NULL CHECK ("hidden" IN (0, 1)) DEFAULT 0, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table daily_student_statuses daily_student_statuses
CREATE TABLE "daily_student_statuses" ("id" TEXT NOT NULL, "student_id" TEXT NOT NULL REFERENCES students (id) ON DELETE CASCADE, "date" TEXT NOT NULL, "encrypted_absence_type" TEXT, "encrypted_late_minutes" TEXT, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table grade_overrides grade_overrides
CREATE TABLE "grade_overrides" ("id" TEXT NOT NULL, "student_id" TEXT NOT NULL REFERENCES students (id) ON DELETE CASCADE, "scope" TEXT NOT NULL, "kind" TEXT NOT NULL, "encrypted_value" TEXT NOT NULL, "encrypted_note" TEXT, "grading_system_id" TEXT NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"), CHECK (scope IN ('semester_1', 'semester_2', 'year')), CHECK (kind IN ('oral', 'participation', 'total')))

table grades grades
CREATE TABLE "grades" ("id" TEXT NOT NULL, "student_id" TEXT NOT NULL REFERENCES students (id) ON DELETE CASCADE, "assessment_id" TEXT REFERENCES assessments (id) ON DELETE CASCADE, "date" TEXT, "grading_system_id" TEXT NOT NULL, "encrypted_value" TEXT, "encrypted_note" TEXT, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"), CONSTRAINT ck_grades_value_or_note CHECK (encrypted_value IS NOT NULL OR encrypted_note IS NOT NULL), CHECK ((assessment_id IS NULL) = (date IS NOT NULL)))

table holiday_cache_entries holiday_cache_entries
CREATE TABLE "holiday_cache_entries" ("country" TEXT NOT NULL, "region" TEXT NOT NULL, "school_year" TEXT NOT NULL, "start_date" TEXT NOT NULL, "end_date" TEXT NOT NULL, "name" TEXT NOT NULL, "holiday_type" TEXT NOT NULL, PRIMARY KEY ("country", "region", "school_year", "start_date", "end_date"), CHECK (holiday_type IN ('school', 'public')))

table holidays holidays
CREATE TABLE "holidays" ("id" TEXT NOT NULL, "encrypted_name" TEXT NOT NULL, "start_date" TEXT NOT NULL, "end_date" TEXT NOT NULL, "school_year" TEXT NOT NULL, "source" TEXT NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"), CHECK (source IN ('manual', 'suppressed')))

table local_prefs local_prefs
CREATE TABLE "local_prefs" ("key" TEXT NOT NULL, "value" TEXT NOT NULL, PRIMARY KEY ("key"))

table room_elements room_elements
CREATE TABLE "room_elements" ("id" TEXT NOT NULL, "class_id" TEXT NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE, "type" TEXT NOT NULL, "vertical" INTEGER NOT NULL CHECK ("vertical" IN (0, 1)) DEFAULT 0, "encrypted_pos" TEXT, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"), CHECK (type IN ('desk', 'board', 'door', 'window')))

table schedules schedules
CREATE TABLE "schedules" ("id" TEXT NOT NULL, "class_id" TEXT NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE, "day_of_week" INTEGER NOT NULL, "interval_weeks" INTEGER NOT NULL DEFAULT 1, "period" TEXT NOT NULL, "duration" TEXT NOT NULL, "valid_from" TEXT NOT NULL, "valid_until" TEXT NOT NULL, "updated_at" INTEGER NOT NULL, "is_manual_override" INTEGER NOT NULL CHECK ("is_manual_override" IN (0, 1)) DEFAULT 0, PRIMARY KEY ("id"), CHECK (day_of_week BETWEEN 1 AND 7))

table school_classes school_classes
CREATE TABLE "school_classes" ("id" TEXT NOT NULL, "encrypted_name" TEXT NOT NULL, "encrypted_subject" TEXT, "school_year" TEXT NOT NULL, "semester1_oral_weight" INTEGER NOT NULL, "semester2_oral_weight" INTEGER NOT NULL, "semester1_weight" INTEGER NOT NULL, "exam_grading_system" TEXT NOT NULL, "participation_system" TEXT NOT NULL, "encrypted_room_size" TEXT, "color_index" INTEGER, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table school_years school_years
CREATE TABLE "school_years" ("id" TEXT NOT NULL, "encrypted_label" TEXT NOT NULL, "encrypted_config" TEXT NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table student_events student_events
CREATE TABLE "student_events" ("id" TEXT NOT NULL, "student_id" TEXT NOT NULL REFERENCES students (id) ON DELETE CASCADE, "date" TEXT NOT NULL, "event_type" TEXT NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"), CHECK (event_type IN ('homework_missing', 'material_missing')))

table students students
CREATE TABLE "students" ("id" TEXT NOT NULL, "class_id" TEXT NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE, "encrypted_first_name" TEXT NOT NULL, "encrypted_last_name" TEXT NOT NULL, "seat" TEXT, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table sync_context sync_context
CREATE TABLE "sync_context" ("is_syncing" INTEGER NOT NULL DEFAULT 0, is_readonly INTEGER NOT NULL DEFAULT 0)

table sync_debt_counts sync_debt_counts
CREATE TABLE "sync_debt_counts" ("event" TEXT NOT NULL, "table_name" TEXT NOT NULL, "amount" INTEGER NOT NULL, PRIMARY KEY ("event", "table_name"), CHECK (event IN ('import_debt_parents_missing', 'import_debt_unrepresentable', 'import_debt_imported', 'import_debt_tombstone', 'import_debt_acknowledged', 'cascade_discarded_open_work', 'rebuild_dropped')), CHECK (amount > 0))

table sync_field_clocks sync_field_clocks
CREATE TABLE "sync_field_clocks" ("table_name" TEXT NOT NULL, "record_id" TEXT NOT NULL, "clocks_json" TEXT NOT NULL, "seen_deletion_us" INTEGER, PRIMARY KEY ("table_name", "record_id"))

table sync_hlc sync_hlc
CREATE TABLE "sync_hlc" ("id" INTEGER NOT NULL, "wall_us" INTEGER NOT NULL, "counter" INTEGER NOT NULL, "offset_us" INTEGER NOT NULL, "server_seen_us" INTEGER, "seen_wall_us" INTEGER NOT NULL, "seen_counter" INTEGER NOT NULL, "watermark" TEXT, "conflict_ack_seq" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY ("id"), CHECK (id = 1), CHECK (counter BETWEEN 0 AND 9999), CHECK (seen_counter BETWEEN 0 AND 9999))

table sync_import_debts sync_import_debts
CREATE TABLE "sync_import_debts" ("table_name" TEXT NOT NULL, "record_id" TEXT NOT NULL, "reason" TEXT NOT NULL, "detail" TEXT, "missing_parents" TEXT, "build" TEXT NOT NULL, PRIMARY KEY ("table_name", "record_id"), CHECK (reason IN ('parents_missing', 'unrepresentable')), CHECK (detail IS NULL OR detail IN ('unreadable', 'malformed', 'conversion', 'check', 'unique', 'not_null', 'foreign_key', 'constraint')), CHECK ((reason = 'parents_missing') = (missing_parents IS NOT NULL)), CHECK ((reason = 'unrepresentable') = (detail IS NOT NULL)), CHECK (build <> ''))

table sync_mutations_log sync_mutations_log
CREATE TABLE "sync_mutations_log" ("id" TEXT NOT NULL, "table_name" TEXT NOT NULL, "record_id" TEXT NOT NULL, "operation_type" TEXT NOT NULL, "changed_fields" TEXT NOT NULL, "capture_wall_us" INTEGER NOT NULL, "capture_counter" INTEGER NOT NULL, "field_captures" TEXT, "status" TEXT NOT NULL DEFAULT 'pending', "retry_count" INTEGER NOT NULL DEFAULT 0, "next_retry_at" INTEGER, "last_error" TEXT, PRIMARY KEY ("id"), CHECK (operation_type IN ('INSERT', 'UPDATE', 'DELETE')), CHECK (capture_counter BETWEEN 0 AND 9999), CHECK (field_captures IS NULL OR json_valid(field_captures)))

table sync_pending_notices sync_pending_notices
CREATE TABLE "sync_pending_notices" ("kind" TEXT NOT NULL, "table_name" TEXT NOT NULL, "record_id" TEXT NOT NULL, PRIMARY KEY ("kind", "table_name", "record_id"), CHECK (kind IN ('replaced', 'discarded')))

table timegrid_units timegrid_units
CREATE TABLE "timegrid_units" ("id" TEXT NOT NULL, "period" INTEGER NOT NULL, "start_time" INTEGER NOT NULL, "end_time" INTEGER NOT NULL, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table untis_lessons untis_lessons
CREATE TABLE "untis_lessons" ("id" TEXT NOT NULL, "date" TEXT NOT NULL, "encrypted_time_span" TEXT, "is_cancelled" INTEGER NOT NULL CHECK ("is_cancelled" IN (0, 1)) DEFAULT 0, "is_changed" INTEGER NOT NULL CHECK ("is_changed" IN (0, 1)) DEFAULT 0, "is_exam" INTEGER NOT NULL CHECK ("is_exam" IN (0, 1)) DEFAULT 0, "is_additional" INTEGER NOT NULL CHECK ("is_additional" IN (0, 1)) DEFAULT 0, "is_event" INTEGER NOT NULL CHECK ("is_event" IN (0, 1)) DEFAULT 0, "encrypted_ls_type" TEXT, "is_substitution" INTEGER NOT NULL CHECK ("is_substitution" IN (0, 1)) DEFAULT 0, "encrypted_role" TEXT, "encrypted_info_text" TEXT, "encrypted_subst_text" TEXT, "untis_class_id" INTEGER, "untis_subject_id" INTEGER, "encrypted_class_name" TEXT, "encrypted_subject_name" TEXT, "encrypted_room_name" TEXT, "external_id" INTEGER, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

table untis_sync_markers untis_sync_markers
CREATE TABLE "untis_sync_markers" ("scope" TEXT NOT NULL, "key" TEXT NOT NULL, "synced_at" INTEGER NOT NULL, "rejection_code" INTEGER, PRIMARY KEY ("scope", "key"))

table web_untis_mappings web_untis_mappings
CREATE TABLE "web_untis_mappings" ("id" TEXT NOT NULL, "class_id" TEXT NOT NULL REFERENCES school_classes (id) ON DELETE CASCADE, "untis_class_id" INTEGER NOT NULL, "untis_subject_id" INTEGER NOT NULL, "is_primary" INTEGER NOT NULL CHECK ("is_primary" IN (0, 1)) DEFAULT 0, "updated_at" INTEGER NOT NULL, PRIMARY KEY ("id"))

trigger tr_app_settings_after_delete app_settings
CREATE TRIGGER tr_app_settings_after_delete AFTER DELETE ON app_settings FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'app_settings', OLD.key, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_app_settings_after_insert app_settings
CREATE TRIGGER tr_app_settings_after_insert AFTER INSERT ON app_settings FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'app_settings', NEW.key, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_app_settings_after_update app_settings
CREATE TRIGGER tr_app_settings_after_update AFTER UPDATE ON app_settings FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."value" IS NOT OLD."value" THEN '"value",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'app_settings', NEW.key, 'UPDATE', '[' || rtrim((CASE WHEN NEW."value" IS NOT OLD."value" THEN '"value",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_app_settings_readonly_delete app_settings
CREATE TRIGGER tr_app_settings_readonly_delete BEFORE DELETE ON app_settings FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_app_settings_readonly_insert app_settings
CREATE TRIGGER tr_app_settings_readonly_insert BEFORE INSERT ON app_settings FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_app_settings_readonly_update app_settings
CREATE TRIGGER tr_app_settings_readonly_update BEFORE UPDATE ON app_settings FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_assessments_after_delete assessments
CREATE TRIGGER tr_assessments_after_delete AFTER DELETE ON assessments FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'assessments', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_assessments_after_insert assessments
CREATE TRIGGER tr_assessments_after_insert AFTER INSERT ON assessments FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'assessments', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_assessments_after_update assessments
CREATE TRIGGER tr_assessments_after_update AFTER UPDATE ON assessments FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."type" IS NOT OLD."type" THEN '"type",' ELSE '' END) || (CASE WHEN NEW."semester" IS NOT OLD."semester" THEN '"semester",' ELSE '' END) || (CASE WHEN NEW."weight" IS NOT OLD."weight" THEN '"weight",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'assessments', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."type" IS NOT OLD."type" THEN '"type",' ELSE '' END) || (CASE WHEN NEW."semester" IS NOT OLD."semester" THEN '"semester",' ELSE '' END) || (CASE WHEN NEW."weight" IS NOT OLD."weight" THEN '"weight",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_assessments_readonly_delete assessments
CREATE TRIGGER tr_assessments_readonly_delete BEFORE DELETE ON assessments FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_assessments_readonly_insert assessments
CREATE TRIGGER tr_assessments_readonly_insert BEFORE INSERT ON assessments FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_assessments_readonly_update assessments
CREATE TRIGGER tr_assessments_readonly_update BEFORE UPDATE ON assessments FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_checklist_states_after_delete checklist_states
CREATE TRIGGER tr_checklist_states_after_delete AFTER DELETE ON checklist_states FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'checklist_states', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_checklist_states_after_insert checklist_states
CREATE TRIGGER tr_checklist_states_after_insert AFTER INSERT ON checklist_states FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'checklist_states', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_checklist_states_after_update checklist_states
CREATE TRIGGER tr_checklist_states_after_update AFTER UPDATE ON checklist_states FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."checklist_id" IS NOT OLD."checklist_id" THEN '"checklist_id",' ELSE '' END) || (CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."checked" IS NOT OLD."checked" THEN '"checked",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'checklist_states', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."checklist_id" IS NOT OLD."checklist_id" THEN '"checklist_id",' ELSE '' END) || (CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."checked" IS NOT OLD."checked" THEN '"checked",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_checklist_states_readonly_delete checklist_states
CREATE TRIGGER tr_checklist_states_readonly_delete BEFORE DELETE ON checklist_states FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_checklist_states_readonly_insert checklist_states
CREATE TRIGGER tr_checklist_states_readonly_insert BEFORE INSERT ON checklist_states FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_checklist_states_readonly_update checklist_states
CREATE TRIGGER tr_checklist_states_readonly_update BEFORE UPDATE ON checklist_states FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_checklists_after_delete checklists
CREATE TRIGGER tr_checklists_after_delete AFTER DELETE ON checklists FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'checklists', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_checklists_after_insert checklists
CREATE TRIGGER tr_checklists_after_insert AFTER INSERT ON checklists FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'checklists', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_checklists_after_update checklists
CREATE TRIGGER tr_checklists_after_update AFTER UPDATE ON checklists FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."hidden" IS NOT OLD."hidden" THEN '"hidden",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'checklists', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."hidden" IS NOT OLD."hidden" THEN '"hidden",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_checklists_readonly_delete checklists
CREATE TRIGGER tr_checklists_readonly_delete BEFORE DELETE ON checklists FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_checklists_readonly_insert checklists
CREATE TRIGGER tr_checklists_readonly_insert BEFORE INSERT ON checklists FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_checklists_readonly_update checklists
CREATE TRIGGER tr_checklists_readonly_update BEFORE UPDATE ON checklists FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_daily_student_statuses_after_delete daily_student_statuses
CREATE TRIGGER tr_daily_student_statuses_after_delete AFTER DELETE ON daily_student_statuses FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'daily_student_statuses', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_daily_student_statuses_after_insert daily_student_statuses
CREATE TRIGGER tr_daily_student_statuses_after_insert AFTER INSERT ON daily_student_statuses FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'daily_student_statuses', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_daily_student_statuses_after_update daily_student_statuses
CREATE TRIGGER tr_daily_student_statuses_after_update AFTER UPDATE ON daily_student_statuses FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."encrypted_absence_type" IS NOT OLD."encrypted_absence_type" THEN '"encrypted_absence_type",' ELSE '' END) || (CASE WHEN NEW."encrypted_late_minutes" IS NOT OLD."encrypted_late_minutes" THEN '"encrypted_late_minutes",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'daily_student_statuses', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."encrypted_absence_type" IS NOT OLD."encrypted_absence_type" THEN '"encrypted_absence_type",' ELSE '' END) || (CASE WHEN NEW."encrypted_late_minutes" IS NOT OLD."encrypted_late_minutes" THEN '"encrypted_late_minutes",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_daily_student_statuses_readonly_delete daily_student_statuses
CREATE TRIGGER tr_daily_student_statuses_readonly_delete BEFORE DELETE ON daily_student_statuses FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_daily_student_statuses_readonly_insert daily_student_statuses
CREATE TRIGGER tr_daily_student_statuses_readonly_insert BEFORE INSERT ON daily_student_statuses FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_daily_student_statuses_readonly_update daily_student_statuses
CREATE TRIGGER tr_daily_student_statuses_readonly_update BEFORE UPDATE ON daily_student_statuses FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_grade_overrides_after_delete grade_overrides
CREATE TRIGGER tr_grade_overrides_after_delete AFTER DELETE ON grade_overrides FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'grade_overrides', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_grade_overrides_after_insert grade_overrides
CREATE TRIGGER tr_grade_overrides_after_insert AFTER INSERT ON grade_overrides FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'grade_overrides', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_grade_overrides_after_update grade_overrides
CREATE TRIGGER tr_grade_overrides_after_update AFTER UPDATE ON grade_overrides FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."scope" IS NOT OLD."scope" THEN '"scope",' ELSE '' END) || (CASE WHEN NEW."kind" IS NOT OLD."kind" THEN '"kind",' ELSE '' END) || (CASE WHEN NEW."encrypted_value" IS NOT OLD."encrypted_value" THEN '"encrypted_value",' ELSE '' END) || (CASE WHEN NEW."encrypted_note" IS NOT OLD."encrypted_note" THEN '"encrypted_note",' ELSE '' END) || (CASE WHEN NEW."grading_system_id" IS NOT OLD."grading_system_id" THEN '"grading_system_id",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'grade_overrides', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."scope" IS NOT OLD."scope" THEN '"scope",' ELSE '' END) || (CASE WHEN NEW."kind" IS NOT OLD."kind" THEN '"kind",' ELSE '' END) || (CASE WHEN NEW."encrypted_value" IS NOT OLD."encrypted_value" THEN '"encrypted_value",' ELSE '' END) || (CASE WHEN NEW."encrypted_note" IS NOT OLD."encrypted_note" THEN '"encrypted_note",' ELSE '' END) || (CASE WHEN NEW."grading_system_id" IS NOT OLD."grading_system_id" THEN '"grading_system_id",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_grade_overrides_readonly_delete grade_overrides
CREATE TRIGGER tr_grade_overrides_readonly_delete BEFORE DELETE ON grade_overrides FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_grade_overrides_readonly_insert grade_overrides
CREATE TRIGGER tr_grade_overrides_readonly_insert BEFORE INSERT ON grade_overrides FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_grade_overrides_readonly_update grade_overrides
CREATE TRIGGER tr_grade_overrides_readonly_update BEFORE UPDATE ON grade_overrides FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_grades_after_delete grades
CREATE TRIGGER tr_grades_after_delete AFTER DELETE ON grades FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'grades', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_grades_after_insert grades
CREATE TRIGGER tr_grades_after_insert AFTER INSERT ON grades FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'grades', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_grades_after_update grades
CREATE TRIGGER tr_grades_after_update AFTER UPDATE ON grades FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."assessment_id" IS NOT OLD."assessment_id" THEN '"assessment_id",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."grading_system_id" IS NOT OLD."grading_system_id" THEN '"grading_system_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_value" IS NOT OLD."encrypted_value" THEN '"encrypted_value",' ELSE '' END) || (CASE WHEN NEW."encrypted_note" IS NOT OLD."encrypted_note" THEN '"encrypted_note",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'grades', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."assessment_id" IS NOT OLD."assessment_id" THEN '"assessment_id",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."grading_system_id" IS NOT OLD."grading_system_id" THEN '"grading_system_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_value" IS NOT OLD."encrypted_value" THEN '"encrypted_value",' ELSE '' END) || (CASE WHEN NEW."encrypted_note" IS NOT OLD."encrypted_note" THEN '"encrypted_note",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_grades_readonly_delete grades
CREATE TRIGGER tr_grades_readonly_delete BEFORE DELETE ON grades FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_grades_readonly_insert grades
CREATE TRIGGER tr_grades_readonly_insert BEFORE INSERT ON grades FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_grades_readonly_update grades
CREATE TRIGGER tr_grades_readonly_update BEFORE UPDATE ON grades FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_holidays_after_delete holidays
CREATE TRIGGER tr_holidays_after_delete AFTER DELETE ON holidays FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'holidays', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_holidays_after_insert holidays
CREATE TRIGGER tr_holidays_after_insert AFTER INSERT ON holidays FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'holidays', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_holidays_after_update holidays
CREATE TRIGGER tr_holidays_after_update AFTER UPDATE ON holidays FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."start_date" IS NOT OLD."start_date" THEN '"start_date",' ELSE '' END) || (CASE WHEN NEW."end_date" IS NOT OLD."end_date" THEN '"end_date",' ELSE '' END) || (CASE WHEN NEW."school_year" IS NOT OLD."school_year" THEN '"school_year",' ELSE '' END) || (CASE WHEN NEW."source" IS NOT OLD."source" THEN '"source",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'holidays', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."start_date" IS NOT OLD."start_date" THEN '"start_date",' ELSE '' END) || (CASE WHEN NEW."end_date" IS NOT OLD."end_date" THEN '"end_date",' ELSE '' END) || (CASE WHEN NEW."school_year" IS NOT OLD."school_year" THEN '"school_year",' ELSE '' END) || (CASE WHEN NEW."source" IS NOT OLD."source" THEN '"source",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_holidays_readonly_delete holidays
CREATE TRIGGER tr_holidays_readonly_delete BEFORE DELETE ON holidays FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_holidays_readonly_insert holidays
CREATE TRIGGER tr_holidays_readonly_insert BEFORE INSERT ON holidays FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_holidays_readonly_update holidays
CREATE TRIGGER tr_holidays_readonly_update BEFORE UPDATE ON holidays FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_room_elements_after_delete room_elements
CREATE TRIGGER tr_room_elements_after_delete AFTER DELETE ON room_elements FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'room_elements', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_room_elements_after_insert room_elements
CREATE TRIGGER tr_room_elements_after_insert AFTER INSERT ON room_elements FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'room_elements', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_room_elements_after_update room_elements
CREATE TRIGGER tr_room_elements_after_update AFTER UPDATE ON room_elements FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."type" IS NOT OLD."type" THEN '"type",' ELSE '' END) || (CASE WHEN NEW."vertical" IS NOT OLD."vertical" THEN '"vertical",' ELSE '' END) || (CASE WHEN NEW."encrypted_pos" IS NOT OLD."encrypted_pos" THEN '"encrypted_pos",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'room_elements', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."type" IS NOT OLD."type" THEN '"type",' ELSE '' END) || (CASE WHEN NEW."vertical" IS NOT OLD."vertical" THEN '"vertical",' ELSE '' END) || (CASE WHEN NEW."encrypted_pos" IS NOT OLD."encrypted_pos" THEN '"encrypted_pos",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_room_elements_readonly_delete room_elements
CREATE TRIGGER tr_room_elements_readonly_delete BEFORE DELETE ON room_elements FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_room_elements_readonly_insert room_elements
CREATE TRIGGER tr_room_elements_readonly_insert BEFORE INSERT ON room_elements FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_room_elements_readonly_update room_elements
CREATE TRIGGER tr_room_elements_readonly_update BEFORE UPDATE ON room_elements FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_schedules_after_delete schedules
CREATE TRIGGER tr_schedules_after_delete AFTER DELETE ON schedules FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'schedules', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_schedules_after_insert schedules
CREATE TRIGGER tr_schedules_after_insert AFTER INSERT ON schedules FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'schedules', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_schedules_after_update schedules
CREATE TRIGGER tr_schedules_after_update AFTER UPDATE ON schedules FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."day_of_week" IS NOT OLD."day_of_week" THEN '"day_of_week",' ELSE '' END) || (CASE WHEN NEW."interval_weeks" IS NOT OLD."interval_weeks" THEN '"interval_weeks",' ELSE '' END) || (CASE WHEN NEW."period" IS NOT OLD."period" THEN '"period",' ELSE '' END) || (CASE WHEN NEW."duration" IS NOT OLD."duration" THEN '"duration",' ELSE '' END) || (CASE WHEN NEW."valid_from" IS NOT OLD."valid_from" THEN '"valid_from",' ELSE '' END) || (CASE WHEN NEW."valid_until" IS NOT OLD."valid_until" THEN '"valid_until",' ELSE '' END) || (CASE WHEN NEW."is_manual_override" IS NOT OLD."is_manual_override" THEN '"is_manual_override",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'schedules', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."day_of_week" IS NOT OLD."day_of_week" THEN '"day_of_week",' ELSE '' END) || (CASE WHEN NEW."interval_weeks" IS NOT OLD."interval_weeks" THEN '"interval_weeks",' ELSE '' END) || (CASE WHEN NEW."period" IS NOT OLD."period" THEN '"period",' ELSE '' END) || (CASE WHEN NEW."duration" IS NOT OLD."duration" THEN '"duration",' ELSE '' END) || (CASE WHEN NEW."valid_from" IS NOT OLD."valid_from" THEN '"valid_from",' ELSE '' END) || (CASE WHEN NEW."valid_until" IS NOT OLD."valid_until" THEN '"valid_until",' ELSE '' END) || (CASE WHEN NEW."is_manual_override" IS NOT OLD."is_manual_override" THEN '"is_manual_override",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_schedules_readonly_delete schedules
CREATE TRIGGER tr_schedules_readonly_delete BEFORE DELETE ON schedules FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_schedules_readonly_insert schedules
CREATE TRIGGER tr_schedules_readonly_insert BEFORE INSERT ON schedules FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_schedules_readonly_update schedules
CREATE TRIGGER tr_schedules_readonly_update BEFORE UPDATE ON schedules FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_school_classes_after_delete school_classes
CREATE TRIGGER tr_school_classes_after_delete AFTER DELETE ON school_classes FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'school_classes', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_school_classes_after_insert school_classes
CREATE TRIGGER tr_school_classes_after_insert AFTER INSERT ON school_classes FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'school_classes', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_school_classes_after_update school_classes
CREATE TRIGGER tr_school_classes_after_update AFTER UPDATE ON school_classes FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_subject" IS NOT OLD."encrypted_subject" THEN '"encrypted_subject",' ELSE '' END) || (CASE WHEN NEW."school_year" IS NOT OLD."school_year" THEN '"school_year",' ELSE '' END) || (CASE WHEN NEW."semester1_oral_weight" IS NOT OLD."semester1_oral_weight" THEN '"semester1_oral_weight",' ELSE '' END) || (CASE WHEN NEW."semester2_oral_weight" IS NOT OLD."semester2_oral_weight" THEN '"semester2_oral_weight",' ELSE '' END) || (CASE WHEN NEW."semester1_weight" IS NOT OLD."semester1_weight" THEN '"semester1_weight",' ELSE '' END) || (CASE WHEN NEW."exam_grading_system" IS NOT OLD."exam_grading_system" THEN '"exam_grading_system",' ELSE '' END) || (CASE WHEN NEW."participation_system" IS NOT OLD."participation_system" THEN '"participation_system",' ELSE '' END) || (CASE WHEN NEW."encrypted_room_size" IS NOT OLD."encrypted_room_size" THEN '"encrypted_room_size",' ELSE '' END) || (CASE WHEN NEW."color_index" IS NOT OLD."color_index" THEN '"color_index",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'school_classes', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."encrypted_name" IS NOT OLD."encrypted_name" THEN '"encrypted_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_subject" IS NOT OLD."encrypted_subject" THEN '"encrypted_subject",' ELSE '' END) || (CASE WHEN NEW."school_year" IS NOT OLD."school_year" THEN '"school_year",' ELSE '' END) || (CASE WHEN NEW."semester1_oral_weight" IS NOT OLD."semester1_oral_weight" THEN '"semester1_oral_weight",' ELSE '' END) || (CASE WHEN NEW."semester2_oral_weight" IS NOT OLD."semester2_oral_weight" THEN '"semester2_oral_weight",' ELSE '' END) || (CASE WHEN NEW."semester1_weight" IS NOT OLD."semester1_weight" THEN '"semester1_weight",' ELSE '' END) || (CASE WHEN NEW."exam_grading_system" IS NOT OLD."exam_grading_system" THEN '"exam_grading_system",' ELSE '' END) || (CASE WHEN NEW."participation_system" IS NOT OLD."participation_system" THEN '"participation_system",' ELSE '' END) || (CASE WHEN NEW."encrypted_room_size" IS NOT OLD."encrypted_room_size" THEN '"encrypted_room_size",' ELSE '' END) || (CASE WHEN NEW."color_index" IS NOT OLD."color_index" THEN '"color_index",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_school_classes_readonly_delete school_classes
CREATE TRIGGER tr_school_classes_readonly_delete BEFORE DELETE ON school_classes FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_school_classes_readonly_insert school_classes
CREATE TRIGGER tr_school_classes_readonly_insert BEFORE INSERT ON school_classes FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_school_classes_readonly_update school_classes
CREATE TRIGGER tr_school_classes_readonly_update BEFORE UPDATE ON school_classes FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_school_years_after_delete school_years
CREATE TRIGGER tr_school_years_after_delete AFTER DELETE ON school_years FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'school_years', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_school_years_after_insert school_years
CREATE TRIGGER tr_school_years_after_insert AFTER INSERT ON school_years FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'school_years', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_school_years_after_update school_years
CREATE TRIGGER tr_school_years_after_update AFTER UPDATE ON school_years FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."encrypted_label" IS NOT OLD."encrypted_label" THEN '"encrypted_label",' ELSE '' END) || (CASE WHEN NEW."encrypted_config" IS NOT OLD."encrypted_config" THEN '"encrypted_config",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'school_years', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."encrypted_label" IS NOT OLD."encrypted_label" THEN '"encrypted_label",' ELSE '' END) || (CASE WHEN NEW."encrypted_config" IS NOT OLD."encrypted_config" THEN '"encrypted_config",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_school_years_readonly_delete school_years
CREATE TRIGGER tr_school_years_readonly_delete BEFORE DELETE ON school_years FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_school_years_readonly_insert school_years
CREATE TRIGGER tr_school_years_readonly_insert BEFORE INSERT ON school_years FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_school_years_readonly_update school_years
CREATE TRIGGER tr_school_years_readonly_update BEFORE UPDATE ON school_years FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_student_events_after_delete student_events
CREATE TRIGGER tr_student_events_after_delete AFTER DELETE ON student_events FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'student_events', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_student_events_after_insert student_events
CREATE TRIGGER tr_student_events_after_insert AFTER INSERT ON student_events FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'student_events', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_student_events_after_update student_events
CREATE TRIGGER tr_student_events_after_update AFTER UPDATE ON student_events FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."event_type" IS NOT OLD."event_type" THEN '"event_type",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'student_events', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."student_id" IS NOT OLD."student_id" THEN '"student_id",' ELSE '' END) || (CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."event_type" IS NOT OLD."event_type" THEN '"event_type",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_student_events_readonly_delete student_events
CREATE TRIGGER tr_student_events_readonly_delete BEFORE DELETE ON student_events FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_student_events_readonly_insert student_events
CREATE TRIGGER tr_student_events_readonly_insert BEFORE INSERT ON student_events FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_student_events_readonly_update student_events
CREATE TRIGGER tr_student_events_readonly_update BEFORE UPDATE ON student_events FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_students_after_delete students
CREATE TRIGGER tr_students_after_delete AFTER DELETE ON students FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'students', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_students_after_insert students
CREATE TRIGGER tr_students_after_insert AFTER INSERT ON students FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'students', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_students_after_update students
CREATE TRIGGER tr_students_after_update AFTER UPDATE ON students FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_first_name" IS NOT OLD."encrypted_first_name" THEN '"encrypted_first_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_last_name" IS NOT OLD."encrypted_last_name" THEN '"encrypted_last_name",' ELSE '' END) || (CASE WHEN NEW."seat" IS NOT OLD."seat" THEN '"seat",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'students', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_first_name" IS NOT OLD."encrypted_first_name" THEN '"encrypted_first_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_last_name" IS NOT OLD."encrypted_last_name" THEN '"encrypted_last_name",' ELSE '' END) || (CASE WHEN NEW."seat" IS NOT OLD."seat" THEN '"seat",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_students_readonly_delete students
CREATE TRIGGER tr_students_readonly_delete BEFORE DELETE ON students FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_students_readonly_insert students
CREATE TRIGGER tr_students_readonly_insert BEFORE INSERT ON students FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_students_readonly_update students
CREATE TRIGGER tr_students_readonly_update BEFORE UPDATE ON students FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_sync_hlc_pin sync_hlc
CREATE TRIGGER tr_sync_hlc_pin BEFORE DELETE ON sync_hlc FOR EACH ROW BEGIN SELECT RAISE(ABORT, 'sorvantik_uhr_bleibt'); END

trigger tr_timegrid_units_after_delete timegrid_units
CREATE TRIGGER tr_timegrid_units_after_delete AFTER DELETE ON timegrid_units FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'timegrid_units', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_timegrid_units_after_insert timegrid_units
CREATE TRIGGER tr_timegrid_units_after_insert AFTER INSERT ON timegrid_units FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'timegrid_units', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_timegrid_units_after_update timegrid_units
CREATE TRIGGER tr_timegrid_units_after_update AFTER UPDATE ON timegrid_units FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."period" IS NOT OLD."period" THEN '"period",' ELSE '' END) || (CASE WHEN NEW."start_time" IS NOT OLD."start_time" THEN '"start_time",' ELSE '' END) || (CASE WHEN NEW."end_time" IS NOT OLD."end_time" THEN '"end_time",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'timegrid_units', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."period" IS NOT OLD."period" THEN '"period",' ELSE '' END) || (CASE WHEN NEW."start_time" IS NOT OLD."start_time" THEN '"start_time",' ELSE '' END) || (CASE WHEN NEW."end_time" IS NOT OLD."end_time" THEN '"end_time",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_timegrid_units_readonly_delete timegrid_units
CREATE TRIGGER tr_timegrid_units_readonly_delete BEFORE DELETE ON timegrid_units FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_timegrid_units_readonly_insert timegrid_units
CREATE TRIGGER tr_timegrid_units_readonly_insert BEFORE INSERT ON timegrid_units FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_timegrid_units_readonly_update timegrid_units
CREATE TRIGGER tr_timegrid_units_readonly_update BEFORE UPDATE ON timegrid_units FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_untis_lessons_after_delete untis_lessons
CREATE TRIGGER tr_untis_lessons_after_delete AFTER DELETE ON untis_lessons FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'untis_lessons', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_untis_lessons_after_insert untis_lessons
CREATE TRIGGER tr_untis_lessons_after_insert AFTER INSERT ON untis_lessons FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'untis_lessons', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_untis_lessons_after_update untis_lessons
CREATE TRIGGER tr_untis_lessons_after_update AFTER UPDATE ON untis_lessons FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."encrypted_time_span" IS NOT OLD."encrypted_time_span" THEN '"encrypted_time_span",' ELSE '' END) || (CASE WHEN NEW."is_cancelled" IS NOT OLD."is_cancelled" THEN '"is_cancelled",' ELSE '' END) || (CASE WHEN NEW."is_changed" IS NOT OLD."is_changed" THEN '"is_changed",' ELSE '' END) || (CASE WHEN NEW."is_exam" IS NOT OLD."is_exam" THEN '"is_exam",' ELSE '' END) || (CASE WHEN NEW."is_additional" IS NOT OLD."is_additional" THEN '"is_additional",' ELSE '' END) || (CASE WHEN NEW."is_event" IS NOT OLD."is_event" THEN '"is_event",' ELSE '' END) || (CASE WHEN NEW."encrypted_ls_type" IS NOT OLD."encrypted_ls_type" THEN '"encrypted_ls_type",' ELSE '' END) || (CASE WHEN NEW."is_substitution" IS NOT OLD."is_substitution" THEN '"is_substitution",' ELSE '' END) || (CASE WHEN NEW."encrypted_role" IS NOT OLD."encrypted_role" THEN '"encrypted_role",' ELSE '' END) || (CASE WHEN NEW."encrypted_info_text" IS NOT OLD."encrypted_info_text" THEN '"encrypted_info_text",' ELSE '' END) || (CASE WHEN NEW."encrypted_subst_text" IS NOT OLD."encrypted_subst_text" THEN '"encrypted_subst_text",' ELSE '' END) || (CASE WHEN NEW."untis_class_id" IS NOT OLD."untis_class_id" THEN '"untis_class_id",' ELSE '' END) || (CASE WHEN NEW."untis_subject_id" IS NOT OLD."untis_subject_id" THEN '"untis_subject_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_class_name" IS NOT OLD."encrypted_class_name" THEN '"encrypted_class_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_subject_name" IS NOT OLD."encrypted_subject_name" THEN '"encrypted_subject_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_room_name" IS NOT OLD."encrypted_room_name" THEN '"encrypted_room_name",' ELSE '' END) || (CASE WHEN NEW."external_id" IS NOT OLD."external_id" THEN '"external_id",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'untis_lessons', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."date" IS NOT OLD."date" THEN '"date",' ELSE '' END) || (CASE WHEN NEW."encrypted_time_span" IS NOT OLD."encrypted_time_span" THEN '"encrypted_time_span",' ELSE '' END) || (CASE WHEN NEW."is_cancelled" IS NOT OLD."is_cancelled" THEN '"is_cancelled",' ELSE '' END) || (CASE WHEN NEW."is_changed" IS NOT OLD."is_changed" THEN '"is_changed",' ELSE '' END) || (CASE WHEN NEW."is_exam" IS NOT OLD."is_exam" THEN '"is_exam",' ELSE '' END) || (CASE WHEN NEW."is_additional" IS NOT OLD."is_additional" THEN '"is_additional",' ELSE '' END) || (CASE WHEN NEW."is_event" IS NOT OLD."is_event" THEN '"is_event",' ELSE '' END) || (CASE WHEN NEW."encrypted_ls_type" IS NOT OLD."encrypted_ls_type" THEN '"encrypted_ls_type",' ELSE '' END) || (CASE WHEN NEW."is_substitution" IS NOT OLD."is_substitution" THEN '"is_substitution",' ELSE '' END) || (CASE WHEN NEW."encrypted_role" IS NOT OLD."encrypted_role" THEN '"encrypted_role",' ELSE '' END) || (CASE WHEN NEW."encrypted_info_text" IS NOT OLD."encrypted_info_text" THEN '"encrypted_info_text",' ELSE '' END) || (CASE WHEN NEW."encrypted_subst_text" IS NOT OLD."encrypted_subst_text" THEN '"encrypted_subst_text",' ELSE '' END) || (CASE WHEN NEW."untis_class_id" IS NOT OLD."untis_class_id" THEN '"untis_class_id",' ELSE '' END) || (CASE WHEN NEW."untis_subject_id" IS NOT OLD."untis_subject_id" THEN '"untis_subject_id",' ELSE '' END) || (CASE WHEN NEW."encrypted_class_name" IS NOT OLD."encrypted_class_name" THEN '"encrypted_class_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_subject_name" IS NOT OLD."encrypted_subject_name" THEN '"encrypted_subject_name",' ELSE '' END) || (CASE WHEN NEW."encrypted_room_name" IS NOT OLD."encrypted_room_name" THEN '"encrypted_room_name",' ELSE '' END) || (CASE WHEN NEW."external_id" IS NOT OLD."external_id" THEN '"external_id",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_untis_lessons_readonly_delete untis_lessons
CREATE TRIGGER tr_untis_lessons_readonly_delete BEFORE DELETE ON untis_lessons FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_untis_lessons_readonly_insert untis_lessons
CREATE TRIGGER tr_untis_lessons_readonly_insert BEFORE INSERT ON untis_lessons FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_untis_lessons_readonly_update untis_lessons
CREATE TRIGGER tr_untis_lessons_readonly_update BEFORE UPDATE ON untis_lessons FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_web_untis_mappings_after_delete web_untis_mappings
CREATE TRIGGER tr_web_untis_mappings_after_delete AFTER DELETE ON web_untis_mappings FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'web_untis_mappings', OLD.id, 'DELETE', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_web_untis_mappings_after_insert web_untis_mappings
CREATE TRIGGER tr_web_untis_mappings_after_insert AFTER INSERT ON web_untis_mappings FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'web_untis_mappings', NEW.id, 'INSERT', '*', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_web_untis_mappings_after_update web_untis_mappings
CREATE TRIGGER tr_web_untis_mappings_after_update AFTER UPDATE ON web_untis_mappings FOR EACH ROW WHEN (SELECT is_syncing FROM sync_context LIMIT 1) = 0 AND ('[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."untis_class_id" IS NOT OLD."untis_class_id" THEN '"untis_class_id",' ELSE '' END) || (CASE WHEN NEW."untis_subject_id" IS NOT OLD."untis_subject_id" THEN '"untis_subject_id",' ELSE '' END) || (CASE WHEN NEW."is_primary" IS NOT OLD."is_primary" THEN '"is_primary",' ELSE '' END), ',') || ']') != '[]' BEGIN UPDATE sync_hlc SET wall_us = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) WHEN counter >= 9999 THEN wall_us + 1 ELSE wall_us END, counter = CASE WHEN ((CAST(ROUND((julianday('now') - 2440587.5) * 86400000.0) AS INTEGER) * 1000) + offset_us) > wall_us THEN 0 WHEN counter >= 9999 THEN 0 ELSE counter + 1 END WHERE id = 1; INSERT INTO sync_mutations_log (id, table_name, record_id, operation_type, changed_fields, capture_wall_us, capture_counter) VALUES (lower(hex(randomblob(16))), 'web_untis_mappings', NEW.id, 'UPDATE', '[' || rtrim((CASE WHEN NEW."class_id" IS NOT OLD."class_id" THEN '"class_id",' ELSE '' END) || (CASE WHEN NEW."untis_class_id" IS NOT OLD."untis_class_id" THEN '"untis_class_id",' ELSE '' END) || (CASE WHEN NEW."untis_subject_id" IS NOT OLD."untis_subject_id" THEN '"untis_subject_id",' ELSE '' END) || (CASE WHEN NEW."is_primary" IS NOT OLD."is_primary" THEN '"is_primary",' ELSE '' END), ',') || ']', (CASE WHEN (SELECT 1 FROM sync_hlc WHERE id = 1) IS NULL THEN RAISE(ABORT, 'sorvantik_uhr_fehlt') ELSE (SELECT wall_us FROM sync_hlc WHERE id = 1) END), (SELECT counter FROM sync_hlc WHERE id = 1)); END

trigger tr_web_untis_mappings_readonly_delete web_untis_mappings
CREATE TRIGGER tr_web_untis_mappings_readonly_delete BEFORE DELETE ON web_untis_mappings FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_web_untis_mappings_readonly_insert web_untis_mappings
CREATE TRIGGER tr_web_untis_mappings_readonly_insert BEFORE INSERT ON web_untis_mappings FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

trigger tr_web_untis_mappings_readonly_update web_untis_mappings
CREATE TRIGGER tr_web_untis_mappings_readonly_update BEFORE UPDATE ON web_untis_mappings FOR EACH ROW WHEN (SELECT is_readonly FROM sync_context LIMIT 1) = 1 AND (SELECT is_syncing FROM sync_context LIMIT 1) = 0 BEGIN SELECT RAISE(ABORT, 'sorvantik_readonly'); END

view mapped_untis_lessons_view mapped_untis_lessons_view
CREATE VIEW "mapped_untis_lessons_view" ("id", "date", "encrypted_time_span", "is_cancelled", "is_changed", "is_exam", "is_additional", "is_event", "encrypted_ls_type", "is_substitution", "encrypted_role", "encrypted_info_text", "encrypted_subst_text", "untis_class_id", "untis_subject_id", "encrypted_class_name", "encrypted_subject_name", "encrypted_room_name", "external_id", "updated_at", "class_id", "is_primary") AS SELECT "t0"."id", "t0"."date", "t0"."encrypted_time_span", "t0"."is_cancelled", "t0"."is_changed", "t0"."is_exam", "t0"."is_additional", "t0"."is_event", "t0"."encrypted_ls_type", "t0"."is_substitution", "t0"."encrypted_role", "t0"."encrypted_info_text", "t0"."encrypted_subst_text", "t0"."untis_class_id", "t0"."untis_subject_id", "t0"."encrypted_class_name", "t0"."encrypted_subject_name", "t0"."encrypted_room_name", "t0"."external_id", "t0"."updated_at", "t1"."class_id", "t1"."is_primary" FROM "untis_lessons" "t0" LEFT OUTER JOIN "web_untis_mappings" "t1" ON "t1"."untis_class_id" = "t0"."untis_class_id" AND "t1"."untis_subject_id" = "t0"."untis_subject_id"

