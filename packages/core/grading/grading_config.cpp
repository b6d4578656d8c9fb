/*
 * Compares and hashes grading configurations by scale ids and splits, so separate scale objects
 * with the same id count as equal.
 */
#include "packages/core/grading/grading_config.h"

namespace sorvantik {

namespace {

QString idOf(const GradingSystemPtr& system)
{
    // An unset scale yields a null string, so neither caller dereferences a null pointer.
    return system ? system->id() : QString();
}

}  // namespace

bool operator==(const GradingConfig& a, const GradingConfig& b)
{
    return idOf(a.examSystem) == idOf(b.examSystem) && idOf(a.participationSystem) == idOf(b.participationSystem)
           && a.semester1OralSplit == b.semester1OralSplit && a.semester2OralSplit == b.semester2OralSplit
           && a.semesterSplit == b.semesterSplit;
}

size_t qHash(const GradingConfig& config, size_t seed) noexcept
{
    // Must cover no field that operator== ignores, or equal configurations could hash differently.
    return qHashMulti(seed, idOf(config.examSystem), idOf(config.participationSystem), config.semester1OralSplit,
                      config.semester2OralSplit, config.semesterSplit);
}

}  // namespace sorvantik
