#pragma once

#include "app/core/database/connection/repeated_texts.h"
#include "app/features/grades/data/decrypting_row_reader.h"
#include "app/features/grades/data/grade_mapper.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sorvantik {

// The select of whole grade rows with the row of their assessment (LEFT OUTER JOIN), the
// columns named "g.<column>" and "a.<column>"; `joins` and `where` follow the FROM clause. `keyed`
// adds each grade's rowid (kRowKeyColumn).
QString gradePairSelect(const QString& joins, const QString& where, bool keyed = false);

// The pairs of such a select as the worker steps through them, each decoded there to a GradeEntity.
class GradeRowCodec
{
public:
    using Entity = GradeEntity;

    void begin(const std::shared_ptr<const SqlColumns>& columns);
    // A row without assessment has none.
    GradeRowPair read(sqlite3_stmt* statement);
    static GradeEntity decode(const FieldDecryptor::Lease& fields, const GradeRowPair& pair)
    {
        return GradeMapper::decode(fields, pair.grade, pair.assessment);
    }
    static QString idOf(const GradeRowPair& pair) { return pair.grade.id; }
    // What orders a select of grades: the pupil, then the assessment or the day.
    static bool samePlace(const GradeEntity& a, const GradeEntity& b)
    {
        return a.id == b.id && a.studentId == b.studentId && a.assessmentId == b.assessmentId && a.date == b.date;
    }

private:
    db::GradesTable::Indices m_grade;
    db::AssessmentsTable::Indices m_assessment;
    int m_assessmentId = -1;
    // A class's pupils, assessments and scales repeat on every grade row.
    RepeatedTexts m_texts;
    // The assessments met in this run by their stored id: a class's grades name each one once per pupil,
    // so each is built once and shared.
    std::unordered_map<std::string, db::Assessment, RepeatedTexts::TextHash, std::equal_to<>> m_assessments;
};

using GradeRowReader = DecryptingRowReader<GradeRowCodec>;

}  // namespace sorvantik
