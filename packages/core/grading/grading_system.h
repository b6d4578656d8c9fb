#pragma once

#include "packages/core/grading/continuous_range.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/grading/grade_option.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace sorvantik {

// What every scale has besides its values.
struct GradingSystemInfo
{
    QString id;
    QString name;
    QString description;
    // None: offered in every country.
    std::optional<QSet<QString>> countries;
    // Offered for participation only; such a scale is no exam scale.
    bool participationOnly = false;
};

// A grade scale: the values a grade may take, how one is written and which end is best.
// Scales are known by id everywhere they are stored; two scales are equal when their ids are.
class GradingSystem
{
public:
    virtual ~GradingSystem() = default;
    GradingSystem(const GradingSystem&) = delete;
    GradingSystem& operator=(const GradingSystem&) = delete;

    const QString& id() const noexcept { return m_info.id; }
    const QString& name() const noexcept { return m_info.name; }
    const QString& description() const noexcept { return m_info.description; }
    const std::optional<QSet<QString>>& countries() const noexcept { return m_info.countries; }
    bool participationOnly() const noexcept { return m_info.participationOnly; }

    bool availableIn(const QString& country) const;

    // The selectable values, best first.
    virtual const QList<GradeOption>& options() const = 0;
    // The first option strictly closer than 0.01 to the value; none for none.
    std::optional<GradeOption> optionFor(const std::optional<Decimal>& value) const;
    bool acceptsInput(const Decimal& value) const { return optionFor(value).has_value(); }

    virtual bool isContinuous() const { return false; }
    virtual std::optional<ContinuousRange> continuousRange() const { return std::nullopt; }
    virtual bool higherIsBetter() const = 0;

    // The ends of the value axis, so that the best value is at the top.
    virtual Decimal displayMin() const = 0;
    virtual Decimal displayMax() const = 0;
    // The value mirrored within the scale; charts plot it for lower-is-better scales.
    virtual Decimal spiegel(const Decimal& value) const = 0;

    // The value as the teacher sees it; `decimals` matters only for scales written with decimals.
    virtual QString formatValue(DecimalSeparator separator, const Decimal& value, int decimals = 1) const = 0;

    bool operator==(const GradingSystem& other) const { return id() == other.id(); }

protected:
    explicit GradingSystem(GradingSystemInfo info)
        : m_info(std::move(info))
    {
    }

private:
    GradingSystemInfo m_info;
};

using GradingSystemPtr = std::shared_ptr<const GradingSystem>;

}  // namespace sorvantik
