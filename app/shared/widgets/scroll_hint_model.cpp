/*
 * Recomputes both flags on each check and signals once if either differs.
 */
#include "app/shared/widgets/scroll_hint_model.h"

#include "app/core/theme/material_icon.h"

namespace sorvantik {

QString ScrollHintModel::chevron() const
{
    return iconText(materialIcon<"chevron_right">());
}

void ScrollHintModel::check(qreal offset, qreal minimum, qreal maximum)
{
    // With a range of 0 to 100, offset 98.5 still counts as more to the right; 99 does not.
    const bool right = offset < maximum - 1;
    const bool left = offset > minimum + 1;
    if (right == m_moreRight && left == m_moreLeft) {
        return;
    }
    m_moreRight = right;
    m_moreLeft = left;
    Q_EMIT flagsChanged();
}

}  // namespace sorvantik
