#pragma once

#include "packages/core/grading/grading_system.h"

namespace sorvantik {

// The values of a numeric scale: a generated range, a fixed list of options, or (continuous)
// any value between the bounds.
struct NumericScale
{
    Decimal minValue;
    Decimal maxValue;
    QString unit;
    // None or not above 0 means 1.
    std::optional<Decimal> step;
    Decimal bestValue;
    Decimal worstValue;
    bool continuous = false;
    // Replaces the generated range when set.
    std::optional<QList<GradeOption>> explicitOptions;
    // Preselected in the grade dialog; none means bestValue.
    std::optional<Decimal> defaultValue;
    // True: written with decimals and the country's separator; false: whole number and unit.
    bool showsDecimals = true;
};

class NumericGradingSystem : public GradingSystem
{
public:
    NumericGradingSystem(GradingSystemInfo info, NumericScale scale);

    const Decimal& minValue() const noexcept { return m_scale.minValue; }
    const Decimal& maxValue() const noexcept { return m_scale.maxValue; }
    const QString& unit() const noexcept { return m_scale.unit; }
    const std::optional<Decimal>& step() const noexcept { return m_scale.step; }
    const Decimal& bestValue() const noexcept { return m_scale.bestValue; }
    const Decimal& worstValue() const noexcept { return m_scale.worstValue; }
    const std::optional<QList<GradeOption>>& explicitOptions() const noexcept { return m_scale.explicitOptions; }
    const std::optional<Decimal>& defaultValue() const noexcept { return m_scale.defaultValue; }
    bool showsDecimals() const noexcept { return m_scale.showsDecimals; }

    // The bounds widened by the explicit options (noten_tendenz runs from 0.7 to 6.0).
    const Decimal& rangeMin() const noexcept { return m_rangeMin; }
    const Decimal& rangeMax() const noexcept { return m_rangeMax; }

    const QList<GradeOption>& options() const override { return m_options; }
    bool isContinuous() const override { return m_scale.continuous; }
    std::optional<ContinuousRange> continuousRange() const override;
    bool higherIsBetter() const override { return m_scale.bestValue > m_scale.worstValue; }
    Decimal displayMin() const override;
    Decimal displayMax() const override;
    Decimal spiegel(const Decimal& value) const override;
    QString formatValue(DecimalSeparator separator, const Decimal& value, int decimals = 1) const override;

private:
    QList<GradeOption> generatedOptions() const;

    NumericScale m_scale;
    Decimal m_rangeMin;
    Decimal m_rangeMax;
    QList<GradeOption> m_options;
};

}  // namespace sorvantik
