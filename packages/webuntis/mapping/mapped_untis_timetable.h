#pragma once

#include "packages/webuntis/untis_import_finding.h"
#include "packages/webuntis/untis_lesson_entity.h"

#include <QList>

namespace sorvantik {

// The lessons of one timetable answer in the order of its periods, and the findings as met.
struct MappedUntisTimetable
{
    QList<UntisLessonEntity> lessons;
    QList<UntisImportFinding> findings;
};

}  // namespace sorvantik
