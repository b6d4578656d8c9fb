/*
 * Takes each avatar text from the registry or entity that defines it, and the glyph from the
 * theme's icon set, so that quick grading keeps no copies of its own and its badges follow when a
 * definition changes.
 */
#include "app/features/grades/presentation/quick_grading/quick_grading_badges.h"

#include "app/core/theme/material_icon.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/student_event_registry.h"

namespace sorvantik {

QString QuickGradingBadges::homework() const
{
    return StudentEventRegistry::homeworkMissing().shortLabel;
}

QString QuickGradingBadges::material() const
{
    return StudentEventRegistry::materialMissing().shortLabel;
}

QString QuickGradingBadges::late() const
{
    return AbsenceRegistry::late().shortName();
}

QString QuickGradingBadges::note() const
{
    return GradeEntity::noteBadge();
}

QString QuickGradingBadges::personGlyph() const
{
    return iconText(materialIcon<"person">());
}

}  // namespace sorvantik
