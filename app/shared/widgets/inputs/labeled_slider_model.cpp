/*
 * Limits, snaps and rounds a slider's raw value, and notifies QML when its range or divisions
 * really change.
 */
#include "app/shared/widgets/inputs/labeled_slider_model.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

double labeledSliderValue(double raw, double min, double max, int divisions)
{
    // std::clamp requires ordered bounds, so a reversed range is sorted here; it then skips the
    // snapping below.
    double value = std::clamp(raw, std::min(min, max), std::max(min, max));
    if (divisions > 0 && max > min) {
        const double step = (max - min) / divisions;
        // With 0.1 to 10 in 99 divisions the step is 0.1: raw 0.34 lies 2.4 steps up, snaps to 2
        // and reports 0.3.
        value = min + std::round((value - min) / step) * step;
    }
    return std::round(value * 10) / 10;
}

void LabeledSliderModel::setMin(qreal min)
{
    if (m_min == min) {
        return;
    }
    m_min = min;
    Q_EMIT changed();
}

void LabeledSliderModel::setMax(qreal max)
{
    if (m_max == max) {
        return;
    }
    m_max = max;
    Q_EMIT changed();
}

void LabeledSliderModel::setDivisions(int divisions)
{
    if (m_divisions == divisions) {
        return;
    }
    m_divisions = divisions;
    Q_EMIT changed();
}

}  // namespace sorvantik
