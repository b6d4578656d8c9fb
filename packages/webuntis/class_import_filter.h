#pragma once

#include "packages/webuntis/untis_lesson_entity.h"

#include <QList>

namespace sorvantik {

// The lessons that make a class and subject pair importable, one per pair in input order: regular
// lessons the teacher gives, with both WebUntis ids and both names. Lessons seen only for
// information, stood in for or lost to a substitute never make a pair importable.
struct ClassImportFilter
{
    static QList<UntisLessonEntity> extractClassesForImport(const QList<UntisLessonEntity>& lessons);
};

}  // namespace sorvantik
