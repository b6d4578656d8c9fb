#pragma once

#include "app/core/database/tables/table_definition.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace sorvantik {

// One table or view of the schema, as schema creation and the wipe see it.
struct SchemaEntity
{
    QString name;
    bool view = false;
    int position = 0;
    QString createStatement;
    QStringList columnNames;
    QList<IndexDefinition> indexes;
};

template<typename T>
concept SchemaEntityType = requires
{
    T::sqlName;
    T::rowName;
    T::schemaPosition;
    T::columnList;
    T::createStatement();
};

template<SchemaEntityType T>
SchemaEntity describeSchemaEntity()
{
    return SchemaEntity{T::entityName(),      T::isView(),      T::schemaPosition,
                        T::createStatement(), T::columnNames(), T::indexDefinitions()};
}

// Every declared table and view in the order of their schemaPosition (the view last).
const QList<SchemaEntity>& allSchemaEntities();
// The same without views.
QList<SchemaEntity> allTables();
// The indexes of all entities in the order of their position.
QList<IndexDefinition> allIndexes();

}  // namespace sorvantik

// Marks a table declaration for allSchemaEntities(); the build reads this line from the header.
#define SORVANTIK_SCHEMA_ENTITY(Type)                                                                                  \
    static_assert(::sorvantik::SchemaEntityType<Type>, #Type " is no table declaration");
