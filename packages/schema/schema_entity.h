#pragma once

#include "packages/schema/table_definition.h"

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

}  // namespace sorvantik

// Marks a table declaration for the App's list of schema entities; the build reads this line from the
// header.
#define SORVANTIK_SCHEMA_ENTITY(Type)                                                                                  \
    static_assert(::sorvantik::SchemaEntityType<Type>, #Type " is no table declaration");
