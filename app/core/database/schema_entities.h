#pragma once

#include "packages/schema/schema_entity.h"

#include <QList>

namespace sorvantik {

// Every declared table and view in the order of their schemaPosition (the view last).
const QList<SchemaEntity>& allSchemaEntities();
// The same without views.
QList<SchemaEntity> allTables();
// The indexes of all entities in the order of their position.
QList<IndexDefinition> allIndexes();

}  // namespace sorvantik
