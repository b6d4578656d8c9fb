/*
 * Derives the lists of tables and of indexes from allSchemaEntities, as fresh copies at each call.
 */
#include "app/core/database/schema_entities.h"

#include <algorithm>

namespace sorvantik {

QList<SchemaEntity> allTables()
{
    QList<SchemaEntity> tables;
    for (const SchemaEntity& entity : allSchemaEntities()) {
        if (!entity.view) {
            tables.append(entity);
        }
    }
    return tables;
}

QList<IndexDefinition> allIndexes()
{
    QList<IndexDefinition> indexes;
    for (const SchemaEntity& entity : allSchemaEntities()) {
        indexes.append(entity.indexes);
    }
    // The indexes arrive grouped by entity; sorting by position is stable, so equal positions keep
    // the entity order.
    std::stable_sort(indexes.begin(), indexes.end(),
                     [](const IndexDefinition& a, const IndexDefinition& b) { return a.position < b.position; });
    return indexes;
}

}  // namespace sorvantik
