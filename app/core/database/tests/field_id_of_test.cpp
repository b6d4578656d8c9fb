#include "packages/schema/assessments_table.h"
#include "packages/schema/checklists_table.h"
#include "packages/schema/daily_student_statuses_table.h"
#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/grades_table.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/students_table.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Stored cipher texts are bound to these names: a column renamed in its declaration would leave
// every stored value of it unreadable, so the names stay pinned here.
TEST(FieldIdOf, NamesAnEncryptedColumnByItsTableAndColumnAsStoredCipherTextsAreBound)
{
    const std::vector<std::pair<FieldId, const char*>> cases = {
        {fieldIdOf<db::GradesTable, &db::Grade::encryptedValue>(), "grades.encrypted_value"},
        {fieldIdOf<db::GradesTable, &db::Grade::encryptedNote>(), "grades.encrypted_note"},
        {fieldIdOf<db::SchoolClassesTable, &db::SchoolClass::encryptedName>(), "school_classes.encrypted_name"},
        {fieldIdOf<db::SchoolClassesTable, &db::SchoolClass::examGradingSystem>(),
         "school_classes.exam_grading_system"},
        {fieldIdOf<db::StudentsTable, &db::Student::seat>(), "students.seat"},
        {fieldIdOf<db::DailyStudentStatusesTable, &db::DailyStudentStatus::encryptedLateMinutes>(),
         "daily_student_statuses.encrypted_late_minutes"},
        {fieldIdOf<db::AssessmentsTable, &db::Assessment::weight>(), "assessments.weight"},
        {fieldIdOf<db::ChecklistsTable, &db::Checklist::encryptedName>(), "checklists.encrypted_name"},
    };
    for (const auto& [id, expected] : cases) {
        EXPECT_EQ(id.text(), QString::fromLatin1(expected));
    }
}

}  // namespace
}  // namespace sorvantik
