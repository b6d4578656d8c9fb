#pragma once

#include "packages/class_register/grades/assessment_entity.h"

namespace sorvantik {

// An assessment as the lists of the screens hold it.
class AssessmentUIModel
{
public:
    explicit AssessmentUIModel(AssessmentEntity entity)
        : m_entity(std::move(entity))
    {
    }

    const AssessmentEntity& entity() const { return m_entity; }
    const QString& name() const { return m_entity.name; }
    AssessmentType type() const { return m_entity.type; }

    friend bool operator==(const AssessmentUIModel&, const AssessmentUIModel&) = default;

private:
    AssessmentEntity m_entity;
};

}  // namespace sorvantik
