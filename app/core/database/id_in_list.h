#pragma once

#include "app/core/database/in_chunks.h"
#include "packages/schema/sql_value.h"

#include <QString>
#include <QStringList>

namespace sorvantik {

// "(<column> IN (?, …) OR <column> IN (?, …))" over chunks of the ids, the ids appended to args
// as bound parameters. The column is a fixed name of the caller, never outside input. An empty
// list matches no row.
inline QString idInList(const QString& column, const QStringList& ids, QList<SqlValue>& args)
{
    if (ids.isEmpty()) {
        return QStringLiteral("0");
    }
    QStringList parts;
    for (const auto chunk : inChunks(ids)) {
        QStringList marks;
        for (const QString& id : chunk) {
            marks.append(QStringLiteral("?"));
            args.append(id);
        }
        parts.append(column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

}  // namespace sorvantik
