/*
 * Keeps the first suitable lesson of each class and subject pair and skips later ones.
 */
#include "packages/webuntis/class_import_filter.h"

#include <QSet>

namespace sorvantik {

QList<UntisLessonEntity> ClassImportFilter::extractClassesForImport(const QList<UntisLessonEntity>& lessons)
{
    QList<UntisLessonEntity> kept;
    QSet<QString> pairs;
    for (const UntisLessonEntity& lesson : lessons) {
        // An unknown role counts as teaching, so such lessons are not lost.
        const bool teaches = lesson.role == LessonRole::activeTeacher || lesson.role == LessonRole::unknown;
        if (!teaches || lesson.isSubstitution || lesson.isAdditional || lesson.isCancelled || !lesson.className
            || !lesson.subjectName || !lesson.untisClassId || !lesson.untisSubjectId) {
            continue;
        }
        // The separator keeps pairs apart: 1 and 23 would otherwise read 123, just like 12 and 3.
        const QString pair = QString::number(*lesson.untisClassId) + u'|' + QString::number(*lesson.untisSubjectId);
        if (!pairs.contains(pair)) {
            pairs.insert(pair);
            kept.append(lesson);
        }
    }
    return kept;
}

}  // namespace sorvantik
