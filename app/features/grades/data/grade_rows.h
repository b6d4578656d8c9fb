#pragma once

#include "app/features/grades/data/grade_mapper.h"

#include <QString>

namespace sorvantik {

// The select of whole grade rows with the row of their assessment (LEFT OUTER JOIN), the
// columns named "g.<column>" and "a.<column>"; `joins` and `where` follow the FROM clause.
QString gradePairSelect(const QString& joins, const QString& where);

// The pairs of such a result; a row without assessment has none.
QList<GradeRowPair> gradePairsOf(const SqlRows& rows);

}  // namespace sorvantik
