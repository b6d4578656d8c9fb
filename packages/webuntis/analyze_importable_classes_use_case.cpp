/*
 * Finds the class and subject pairs of a date span that can still be imported. Lessons are read
 * first and reduced by ClassImportFilter to one per pair, then pairs already linked in the given
 * school year are dropped.
 */
#include "packages/webuntis/analyze_importable_classes_use_case.h"

#include "packages/webuntis/class_import_filter.h"

#include <algorithm>

namespace sorvantik {

QCoro::Task<QList<ImportableClass>> AnalyzeImportableClassesUseCase::execute(QString schoolYear, DaySpan span)
{
    // Local copies, so that nothing is read through this after a suspension.
    const auto lessons = m_lessons;
    const auto classLinks = m_classLinks;
    auto reading = lessons->getDistinctImportableClasses(span);
    const QList<UntisLessonEntity> candidates = ClassImportFilter::extractClassesForImport(co_await std::move(reading));
    auto linking = classLinks->linksForSchoolYear(schoolYear);
    const QList<ClassLink> links = co_await std::move(linking);
    QList<ImportableClass> result;
    for (const UntisLessonEntity& lesson : candidates) {
        const bool linked = std::any_of(links.cbegin(), links.cend(), [&lesson](const ClassLink& link) {
            // Both ids must match: a link for 12 and 5 leaves the pair 12 and 6 importable.
            // Dereferencing relies on the filter having dropped lessons without ids.
            return link.untisClassId == *lesson.untisClassId && link.untisSubjectId == *lesson.untisSubjectId;
        });
        if (linked) {
            continue;
        }
        ImportableClass importable;
        importable.untisClassId = *lesson.untisClassId;
        importable.untisSubjectId = *lesson.untisSubjectId;
        importable.className = lesson.className.value_or(QStringLiteral("Unbekannt"));
        importable.subjectName = lesson.subjectName.value_or(QStringLiteral("Fach"));
        result.append(importable);
    }
    co_return result;
}

}  // namespace sorvantik
