/*
 * Builds the list model of a class, keeping the whole entity beside the two texts, so hash and
 * equality also react to changes the texts do not show, such as a new updatedAt.
 */
#include "packages/class_register/classes/school_class_ui_model.h"

#include <QHashFunctions>

namespace sorvantik {

SchoolClassUIModel SchoolClassUIModel::fromEntity(const SchoolClassEntity& entity)
{
    return SchoolClassUIModel{entity, entity.name, entity.subject.value_or(QString())};
}

QList<SchoolClassUIModel> SchoolClassUIModel::fromEntities(const QList<SchoolClassEntity>& entities)
{
    QList<SchoolClassUIModel> models;
    models.reserve(entities.size());
    for (const SchoolClassEntity& entity : entities) {
        // Goes through fromEntity so that lists and single models map alike; the input's order is
        // kept.
        models.push_back(fromEntity(entity));
    }
    return models;
}

size_t qHash(const SchoolClassUIModel& model, size_t seed)
{
    return qHashMulti(seed, model.entity, model.name, model.subject);
}

}  // namespace sorvantik
