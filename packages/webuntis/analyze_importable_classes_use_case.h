/*
 * Answers which classes can be imported by comparing stored WebUntis lessons with existing class
 * links.
 */
#pragma once

#include "packages/webuntis/ports/i_class_link_inventory.h"
#include "packages/webuntis/ports/i_importable_classes_query.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"

#include <memory>

namespace sorvantik {

// Keeps only its two sources and no results, so each call of execute reads both anew and a link
// made in between counts at the next call.
class AnalyzeImportableClassesUseCase final : public IImportableClassesQuery
{
public:
    AnalyzeImportableClassesUseCase(std::shared_ptr<IUntisLessonRepository> lessons,
                                    std::shared_ptr<IClassLinkInventory> classLinks)
        : m_lessons(std::move(lessons))
        , m_classLinks(std::move(classLinks))
    {
    }

    // Pairs linked to a class of another school year stay candidates for this one.
    QCoro::Task<QList<ImportableClass>> execute(QString schoolYear, DaySpan span) override;

private:
    std::shared_ptr<IUntisLessonRepository> m_lessons;
    std::shared_ptr<IClassLinkInventory> m_classLinks;
};

}  // namespace sorvantik
