#pragma once

#include "packages/class_register/classes/school_class_entity.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// A class as lists and cards show it.
struct SchoolClassUIModel
{
    SchoolClassEntity entity;
    QString name;
    // The empty text when the class has no subject.
    QString subject;

    // The one mapping every list and the merge dialog use.
    static SchoolClassUIModel fromEntity(const SchoolClassEntity& entity);
    static QList<SchoolClassUIModel> fromEntities(const QList<SchoolClassEntity>& entities);

    const QString& id() const { return entity.id; }
    const QString& schoolYear() const { return entity.schoolYear; }
    const std::optional<int>& color() const { return entity.color; }

    friend bool operator==(const SchoolClassUIModel&, const SchoolClassUIModel&) = default;
};

size_t qHash(const SchoolClassUIModel& model, size_t seed = 0);

}  // namespace sorvantik
