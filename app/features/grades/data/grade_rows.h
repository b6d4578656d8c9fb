#pragma once

#include "app/features/grades/data/decrypting_row_reader.h"
#include "app/features/grades/data/grade_mapper.h"

#include <QString>

namespace sorvantik {

// The select of whole grade rows with the row of their assessment (LEFT OUTER JOIN), the
// columns named "g.<column>" and "a.<column>"; `joins` and `where` follow the FROM clause.
QString gradePairSelect(const QString& joins, const QString& where);

// The pairs of such a select as the worker steps through them, each decoded there to a GradeEntity.
class GradeRowCodec
{
public:
    using Entity = GradeEntity;

    void begin(const std::shared_ptr<const SqlColumns>& columns);
    // A row without assessment has none.
    GradeRowPair read(sqlite3_stmt* statement) const;
    static GradeEntity decode(const FieldDecryptor::Lease& fields, const GradeRowPair& pair)
    {
        return GradeMapper::decode(fields, pair.grade, pair.assessment);
    }
    static QString idOf(const GradeRowPair& pair) { return pair.grade.id; }

private:
    db::GradesTable::Indices m_grade;
    db::AssessmentsTable::Indices m_assessment;
    int m_assessmentId = -1;
};

using GradeRowReader = DecryptingRowReader<GradeRowCodec>;

}  // namespace sorvantik
