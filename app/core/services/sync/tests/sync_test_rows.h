/*
 * Builds complete class, student and grade rows for tests by parsing a fixed JSON template and
 * filling in the id and one value the caller may choose. The defaults link the rows, a grade to
 * student s1 and a student to class c1, but the caller has to create those rows.
 */
#pragma once

#include "packages/sync/sync_record_json.h"

#include <QString>

namespace sorvantik::test {

// Rows of the synchronised tables as the sync record JSON writes them; field cipher texts are
// stand-ins ("enc:…").
inline SyncRecordJson syncClassRow(const QString& id, const char* name = "enc:7a")
{
    auto row = SyncRecordJson::parse(
        R"({"id":"","encrypted_name":"","encrypted_subject":null,"school_year":"25/26","semester1_oral_weight":50,"semester2_oral_weight":40,"semester1_weight":50,"exam_grading_system":"enc:9b","participation_system":"enc:3c","encrypted_room_size":null,"color_index":3,"updated_at":"2026-03-01T08:00:00.000Z"})");
    // toStdString() yields UTF-8, the encoding the JSON library expects.
    row["id"] = id.toStdString();
    row["encrypted_name"] = name;
    return row;
}

inline SyncRecordJson syncStudentRow(const QString& id, const QString& classId = QStringLiteral("c1"))
{
    auto row = SyncRecordJson::parse(
        R"({"id":"","class_id":"","encrypted_first_name":"enc:f","encrypted_last_name":"enc:l","seat":null,"updated_at":"2026-03-01T08:00:00.000Z"})");
    row["id"] = id.toStdString();
    row["class_id"] = classId.toStdString();
    return row;
}

// assessment_id stays null in every row made here; a test that needs one sets it on the returned
// row.
inline SyncRecordJson syncGradeRow(const QString& id, const QString& studentId = QStringLiteral("s1"))
{
    auto row = SyncRecordJson::parse(
        R"({"id":"","student_id":"","assessment_id":null,"date":"2026-02-01","encrypted_value":"enc:v1","encrypted_note":null,"grading_system_id":"de_1_6","updated_at":"2026-03-01T08:00:00.000Z"})");
    row["id"] = id.toStdString();
    row["student_id"] = studentId.toStdString();
    return row;
}

}  // namespace sorvantik::test
