/*
 * Stops writes by throwing before they reach the database while the seal is on. Both entry points
 * ask sealed() first, then collect table names and hand them to refuse(), which logs and throws.
 * m_reported carries the names already logged from call to call, and translateError feeds refusals
 * that come back from below into the same log.
 */
#include "app/core/database/write/write_seal_interceptor.h"

#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/write/statement_head.h"
#include "packages/observability/app_logger.h"

#include <algorithm>

namespace sorvantik {

void WriteSealInterceptor::beforeStatement(const SqlStatement& statement)
{
    // Unsealed, nothing is parsed: the tables are needed only for a refusal.
    if (!sealed() || (statement.kind == StatementKind::select && !writesThroughSelect(statement.sql))) {
        return;
    }
    refuse({tableOfStatement(statement.sql)});
}

void WriteSealInterceptor::beforeBatch(const QList<SqlStatement>& statements)
{
    if (!sealed()) {
        return;
    }
    QSet<QString> tables;
    for (const SqlStatement& statement : statements) {
        tables.insert(tableOfStatement(statement.sql));
    }
    QStringList names(tables.begin(), tables.end());
    // QSet has no fixed order; sorting makes the same tables give the same text, so a batch
    // writing b, a and b is refused as a,b.
    std::sort(names.begin(), names.end());
    // An empty batch is refused too, under the name batch.
    refuse(names.isEmpty() ? QStringList{QStringLiteral("batch")} : names);
}

bool WriteSealInterceptor::sealed()
{
    if (!m_seal.isSealed()) {
        // The next sealed period reports every table again.
        m_reported.clear();
        return false;
    }
    return true;
}

void WriteSealInterceptor::refuse(const QStringList& tables)
{
    const DatabaseSealedException refusal(tables.join(QLatin1Char(',')));
    report(tables, refusal);
    throw refusal;
}

std::exception_ptr WriteSealInterceptor::translateError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseSealedException& refusal) {
        report(refusal.table().split(QLatin1Char(',')), refusal);
    } catch (...) {
    }
    return error;
}

void WriteSealInterceptor::report(const QStringList& tables, const DatabaseSealedException& refusal)
{
    // One new table is enough to log the whole refusal: after a,b a refusal of a,c is logged, a
    // second a,c is not.
    bool anyNew = false;
    for (const QString& table : tables) {
        if (!m_reported.contains(table)) {
            anyNew = true;
            m_reported.insert(table);
        }
    }
    if (anyNew) {
        AppLogger::error(QStringLiteral("Schreibversuch auf stillgelegte Datenbank"), LogArea::db,
                         std::make_exception_ptr(refusal), StackTrace::current(), Diagnostic::seal(refusal.table()));
    }
}

}  // namespace sorvantik
