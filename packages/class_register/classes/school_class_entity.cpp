/*
 * Computes a class record's grading configuration, its equality and its hash. The last two cover
 * the same fields and reduce grading systems to their ids through systemId. A field that equality
 * ignores must stay out of the hash, or equal classes could hash differently.
 */
#include "packages/class_register/classes/school_class_entity.h"

#include <QHashFunctions>

namespace sorvantik {

namespace {

QString systemId(const GradingSystemPtr& system)
{
    // A class without a system yields the empty id, so equality and hash work on null pointers
    // too.
    return system ? system->id() : QString();
}

}  // namespace

GradingConfig SchoolClassEntity::grading() const
{
    return GradingConfig{examGradingSystem, participationSystem, semester1OralSplit(), semester2OralSplit(),
                         semesterSplit()};
}

bool operator==(const SchoolClassEntity& a, const SchoolClassEntity& b)
{
    // Weights are compared as stored, not clamped, so two records can differ although their splits
    // agree.
    return a.id == b.id && a.name == b.name && a.subject == b.subject && a.schoolYear == b.schoolYear
           && a.semester1OralWeight == b.semester1OralWeight && a.semester2OralWeight == b.semester2OralWeight
           && a.semester1Weight == b.semester1Weight && systemId(a.examGradingSystem) == systemId(b.examGradingSystem)
           && systemId(a.participationSystem) == systemId(b.participationSystem) && a.roomSize == b.roomSize
           && a.color == b.color && a.updatedAt == b.updatedAt;
}

size_t qHash(const SchoolClassEntity& entity, size_t seed)
{
    // -1 lies outside the hue range and stands for no colour. A missing subject hashes like an
    // empty one although the two compare unequal, which costs only a collision.
    return qHashMulti(seed, entity.id, entity.name, entity.subject.value_or(QString()), entity.schoolYear,
                      entity.semester1OralWeight, entity.semester2OralWeight, entity.semester1Weight,
                      systemId(entity.examGradingSystem), systemId(entity.participationSystem),
                      entity.roomSize.value_or(QString()), entity.color.value_or(-1), entity.updatedAt.epochMicros());
}

}  // namespace sorvantik
