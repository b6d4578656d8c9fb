/*
 * Builds a grade option's text, label before value, and a hash that mixes both with the seed.
 */
#include "packages/core/grade_option.h"

#include <QHashFunctions>

namespace sorvantik {

QString GradeOption::toString() const
{
    return QStringLiteral("GradeOption(") + label + u'=' + value.toString() + u')';
}

size_t qHash(const GradeOption& option, size_t seed) noexcept
{
    return qHashMulti(seed, option.label, option.value);
}

}  // namespace sorvantik
