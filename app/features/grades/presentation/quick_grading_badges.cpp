/*
 * Supplies the person glyph as text from an icon chosen at compile time.
 */
#include "app/features/grades/presentation/quick_grading_badges.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

QString QuickGradingBadges::personGlyph() const
{
    return iconText(materialIcon<"person">());
}

}  // namespace sorvantik
