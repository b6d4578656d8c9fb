#include "packages/core/grading/grade_option.h"

#include <QHashFunctions>

namespace sorvantik {

QString GradeOption::toString() const
{
    // The value is written as a real, so a whole value keeps ".0" (1.0, 1.7).
    const QString valueText = value.isInteger() ? value.toString() + QStringLiteral(".0") : value.toString();
    return QStringLiteral("GradeOption(") + label + u'=' + valueText + u')';
}

size_t qHash(const GradeOption& option, size_t seed) noexcept
{
    return qHashMulti(seed, option.label, option.value);
}

}  // namespace sorvantik
