/*
 * Supplies shared sample data for the synchronised tables: a valid record as JSON text, an update
 * on that row, and the list of fields the update changes. The record part serves the tests that
 * convert between rows and JSON. The update part describes what capturing a change has to report.
 * The samples refer to each other through fixed ids such as c1, s1 and l1, so changing an id in
 * one means changing it in the others that point to it. parentTables names the samples that others
 * depend on.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace sorvantik::test {

// One valid row of every synchronised table as its sync record, in contract order, written with the
// members in the order the record format gives them. The parents they point to are parentRecords.
struct SyncSample
{
    // Also the name by which tests find a sample and build their SQL, so it must match the table's
    // real name exactly.
    const char* table;
    // Serves as input and as exact expected output. Member order, JSON types and the form of the
    // times count, for example three decimals and Z in updated_at.
    const char* record;
    // An update of two columns (or one) named out of column order, plus updated_at, which never counts
    // as a change; {} is bound to the row's key.
    const char* update;
    // The changed fields the update must capture: column order, without the key and updated_at.
    const char* changedFields;
};

// The list is built on the first call and lives until the program ends, so references to its
// elements stay valid for the callers.
inline const std::vector<SyncSample>& syncSamples()
{
    // Parents stand before the rows that name them: class c1 before student s1, checklist l1
    // before its state k1. The grade comes before the assessments, so its assessment_id is null.
    // Each update sets values that differ from the record, such as color_index from 3 to 4 or seat
    // from text to NULL, because an equal value would be no change. In school_classes the update
    // names color_index first, yet the expected list begins with encrypted_name. For grades and
    // schedules the expected order follows the columns too, which differs from the member order in
    // their records.
    static const std::vector<SyncSample> samples{
        {"school_classes",
         R"({"id":"c1","encrypted_name":"enc:7a","encrypted_subject":null,"school_year":"24/25","semester1_oral_weight":50,"semester2_oral_weight":40,"semester1_weight":50,"exam_grading_system":"enc:9b","participation_system":"enc:3c","encrypted_room_size":null,"color_index":3,"updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE school_classes SET color_index = 4, encrypted_name = 'enc:x', updated_at = updated_at + 7 WHERE id = "
         "?",
         R"(["encrypted_name","color_index"])"},
        {"students",
         R"({"id":"s1","class_id":"c1","encrypted_first_name":"enc:f1","encrypted_last_name":"enc:l1","seat":"enc:s1","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE students SET seat = NULL, encrypted_first_name = 'enc:x', updated_at = updated_at + 7 WHERE id = ?",
         R"(["encrypted_first_name","seat"])"},
        {"grades",
         R"({"id":"g1","student_id":"s1","assessment_id":null,"date":"2024-03-01","encrypted_value":"enc:v1","encrypted_note":null,"grading_system_id":"de_1_6","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE grades SET encrypted_value = 'enc:x', grading_system_id = 'at_1_5', updated_at = updated_at + 7 WHERE "
         "id = ?",
         R"(["grading_system_id","encrypted_value"])"},
        {"grade_overrides",
         R"({"id":"o1","student_id":"s1","scope":"semester_1","kind":"oral","encrypted_value":"enc:v2","encrypted_note":null,"grading_system_id":"de_1_6","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE grade_overrides SET encrypted_note = 'enc:x', scope = 'year', updated_at = updated_at + 7 WHERE id = "
         "?",
         R"(["scope","encrypted_note"])"},
        {"schedules",
         R"({"id":"p1","class_id":"c1","day_of_week":2,"period":"enc:p1","duration":"enc:d1","valid_from":"2024-08-01","valid_until":"2025-07-31","updated_at":"2024-03-01T12:00:00.000Z","is_manual_override":false,"interval_weeks":1})",
         "UPDATE schedules SET is_manual_override = 1, interval_weeks = 2, updated_at = updated_at + 7 WHERE id = ?",
         R"(["interval_weeks","is_manual_override"])"},
        {"holidays",
         R"({"id":"h1","encrypted_name":"enc:n1","start_date":"2024-12-23","end_date":"2025-01-06","school_year":"24/25","source":"manual","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE holidays SET source = 'suppressed', start_date = '2024-12-20', updated_at = updated_at + 7 WHERE id = "
         "?",
         R"(["start_date","source"])"},
        {"school_years",
         R"({"id":"y1","encrypted_label":"enc:l2","encrypted_config":"enc:c2","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE school_years SET encrypted_config = 'enc:x', updated_at = updated_at + 7 WHERE id = ?",
         R"(["encrypted_config"])"},
        {"room_elements",
         R"({"id":"r1","class_id":"c1","type":"desk","vertical":true,"encrypted_pos":"enc:xy","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE room_elements SET encrypted_pos = NULL, vertical = 0, updated_at = updated_at + 7 WHERE id = ?",
         R"(["vertical","encrypted_pos"])"},
        {"checklists",
         R"({"id":"l1","class_id":"c1","encrypted_name":"enc:n3","hidden":false,"updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE checklists SET hidden = 1, updated_at = updated_at + 7 WHERE id = ?", R"(["hidden"])"},
        {"checklist_states",
         R"({"id":"k1","checklist_id":"l1","student_id":"s1","checked":true,"updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE checklist_states SET checked = 0, updated_at = updated_at + 7 WHERE id = ?", R"(["checked"])"},
        {"app_settings", R"({"key":"accent_color","value":"enc:v3","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE app_settings SET value = 'enc:x', updated_at = updated_at + 7 WHERE key = ?", R"(["value"])"},
        {"assessments",
         R"({"id":"a1","class_id":"c1","encrypted_name":"enc:n4","type":"enc:t4","semester":1,"weight":"enc:w4","date":"2024-03-01","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE assessments SET weight = 'enc:x', type = 'enc:y', updated_at = updated_at + 7 WHERE id = ?",
         R"(["type","weight"])"},
        {"untis_lessons",
         R"({"id":"u1","date":"2024-03-01","encrypted_time_span":"enc:ts","is_cancelled":false,"is_changed":true,"is_exam":false,"is_additional":false,"is_event":false,"encrypted_ls_type":null,"is_substitution":false,"encrypted_role":null,"encrypted_info_text":"enc:i","encrypted_subst_text":null,"untis_class_id":17,"untis_subject_id":4,"encrypted_class_name":"enc:c","encrypted_subject_name":"enc:s","encrypted_room_name":null,"external_id":99001,"updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE untis_lessons SET external_id = NULL, is_exam = 1, updated_at = updated_at + 7 WHERE id = ?",
         R"(["is_exam","external_id"])"},
        {"student_events",
         R"({"id":"e1","student_id":"s1","date":"2024-03-01","event_type":"homework_missing","updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE student_events SET event_type = 'material_missing', updated_at = updated_at + 7 WHERE id = ?",
         R"(["event_type"])"},
        {"timegrid_units",
         R"({"id":"t1","period":1,"start_time":800,"end_time":845,"updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE timegrid_units SET end_time = 850, start_time = 805, updated_at = updated_at + 7 WHERE id = ?",
         R"(["start_time","end_time"])"},
        {"web_untis_mappings",
         R"({"id":"m1","class_id":"c1","untis_class_id":17,"untis_subject_id":4,"is_primary":true,"updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE web_untis_mappings SET is_primary = 0, updated_at = updated_at + 7 WHERE id = ?", R"(["is_primary"])"},
        {"daily_student_statuses",
         R"({"id":"d1","student_id":"s1","date":"2024-03-01","encrypted_absence_type":"enc:a","encrypted_late_minutes":null,"updated_at":"2024-03-01T12:00:00.000Z"})",
         "UPDATE daily_student_statuses SET encrypted_late_minutes = 'enc:x', encrypted_absence_type = NULL, "
         "updated_at = updated_at + 7 WHERE id = ?",
         R"(["encrypted_absence_type","encrypted_late_minutes"])"},
    };
    return samples;
}

// The rows the samples point to: a class, a student of it and a checklist of it.
inline QStringList parentTables()
{
    // The order allows inserting from front to back: the student and the checklist both carry
    // class_id c1, so the class comes first. These three are enough for the other samples, since a
    // checklist state needs s1 and l1, and the one reference to an assessment is null. A new
    // sample that points to another table needs that table added here, after its own parents.
    return {QStringLiteral("school_classes"), QStringLiteral("students"), QStringLiteral("checklists")};
}

}  // namespace sorvantik::test
