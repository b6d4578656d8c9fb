/*
 * Derives a numeric scale's range and options once, in the constructor, and later calls only read
 * them. Explicit options replace the generated ones and may widen the range, which mirroring and
 * the display ends then use.
 */
#include "packages/core/grading/numeric_grading_system.h"

#include <algorithm>

namespace sorvantik {

NumericGradingSystem::NumericGradingSystem(GradingSystemInfo info, NumericScale scale)
    : GradingSystem(std::move(info))
    , m_scale(std::move(scale))
    , m_rangeMin(m_scale.minValue)
    , m_rangeMax(m_scale.maxValue)
{
    if (m_scale.explicitOptions) {
        for (const GradeOption& option : *m_scale.explicitOptions) {
            m_rangeMin = std::min(m_rangeMin, option.value);
            m_rangeMax = std::max(m_rangeMax, option.value);
        }
    }
    // A continuous scale keeps an empty option list, so optionFor finds nothing for it.
    if (m_scale.continuous) {
        return;
    }
    m_options = m_scale.explicitOptions ? *m_scale.explicitOptions : generatedOptions();
}

QList<GradeOption> NumericGradingSystem::generatedOptions() const
{
    const Decimal step = m_scale.step && *m_scale.step > 0 ? *m_scale.step : Decimal(1);
    // Both ends count, hence the + 1: from 1 to 6 in halves is 5 / 0.5 + 1 = 11 options.
    const long long count = ((m_scale.maxValue - m_scale.minValue) / step).roundToInteger() + 1;
    QList<GradeOption> options;
    for (long long i = 0; i < count; ++i) {
        const Decimal value = m_scale.minValue + Decimal(i) * step;
        // Labels are exact decimal texts with a point, whatever the country writes.
        options.append(GradeOption{value.toString(), value});
    }
    // Values were generated upwards, but options must be best first.
    if (higherIsBetter()) {
        std::reverse(options.begin(), options.end());
    }
    return options;
}

std::optional<ContinuousRange> NumericGradingSystem::continuousRange() const
{
    if (!m_scale.continuous) {
        return std::nullopt;
    }
    return ContinuousRange{m_scale.minValue, m_scale.maxValue, m_scale.unit};
}

Decimal NumericGradingSystem::displayMin() const
{
    // Mirroring the upper end gives the lower one: 0.7 + 6 - 6 = 0.7.
    return higherIsBetter() ? m_rangeMin : spiegel(m_rangeMax);
}

Decimal NumericGradingSystem::displayMax() const
{
    return higherIsBetter() ? m_rangeMax : spiegel(m_rangeMin);
}

Decimal NumericGradingSystem::spiegel(const Decimal& value) const
{
    // On noten_tendenz, 1.7 becomes 0.7 + 6 - 1.7 = 5.
    return m_rangeMin + m_rangeMax - value;
}

QString NumericGradingSystem::formatValue(DecimalSeparator separator, const Decimal& value, int decimals) const
{
    if (m_scale.showsDecimals) {
        return separator.render(decimals, value);
    }
    // Ignores decimals and rounds halves away from zero, so 79.5 becomes "80 %".
    const QString whole = value.toFixed(0);
    return m_scale.unit.isEmpty() ? whole : whole + u' ' + m_scale.unit;
}

}  // namespace sorvantik
