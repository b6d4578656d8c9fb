/*
 * Sorts a body size by fixed limits: 700 by 599 is compact and wide, 700 by 600 neither.
 */
#include "app/features/grades/presentation/quick_grading/grading_flow_layout.h"

namespace sorvantik {

GradingFlowLayout GradingFlowLayout::of(QSizeF maxSize)
{
    GradingFlowLayout layout;
    layout.compact = maxSize.height() < 600;
    layout.wide = layout.compact && maxSize.width() >= 640;
    return layout;
}

}  // namespace sorvantik
