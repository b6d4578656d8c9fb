/*
 * Wraps a GradeEntity and gives read access to it, without setters.
 */
#pragma once

#include "packages/class_register/grades/grade_entity.h"

namespace sorvantik {

// A grade as the lists of the screens hold it.
class GradeUIModel
{
public:
    explicit GradeUIModel(GradeEntity entity)
        : m_entity(std::move(entity))
    {
    }

    const GradeEntity& entity() const { return m_entity; }
    // Refers into the held entity, so it is valid only as long as this model is.
    const std::optional<Decimal>& value() const { return m_entity.value; }
    const std::optional<QString>& note() const { return m_entity.note; }
    bool isDailyParticipation() const { return m_entity.isDaily(); }
    int semesterIn(const SchoolYearConfig& yearConfig) const { return m_entity.semesterIn(yearConfig); }

    // Compares the whole entity, updatedAt included: the same value stored again later makes an
    // unequal model.
    friend bool operator==(const GradeUIModel&, const GradeUIModel&) = default;

private:
    GradeEntity m_entity;
};

}  // namespace sorvantik
