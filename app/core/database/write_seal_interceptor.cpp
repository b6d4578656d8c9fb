/*
 * Refuses writes while the seal is on and logs a table the first time it is refused. Statements
 * and batches are reduced to table names, which check() either lets pass or turns into a logged
 * and thrown DatabaseSealedException. The set of logged names lives on between calls until check()
 * finds the seal off.
 */
#include "app/core/database/write_seal_interceptor.h"

#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/statement_head.h"
#include "packages/observability/app_logger.h"

#include <algorithm>

namespace sorvantik {

void WriteSealInterceptor::beforeStatement(const SqlStatement& statement)
{
    // A select is parsed only while sealed, since with RETURNING it may write; one that passes
    // here leaves m_reported as it was.
    if (statement.kind == StatementKind::select && !(m_seal.isSealed() && writesThroughSelect(statement.sql))) {
        return;
    }
    check({tableOfStatement(statement.sql)});
}

void WriteSealInterceptor::beforeBatch(const QList<SqlStatement>& statements)
{
    QSet<QString> tables;
    for (const SqlStatement& statement : statements) {
        tables.insert(tableOfStatement(statement.sql));
    }
    QStringList names(tables.begin(), tables.end());
    std::sort(names.begin(), names.end());
    // An empty batch goes to check() as well, so it too is refused while sealed and clears
    // m_reported otherwise.
    check(names.isEmpty() ? QStringList{QStringLiteral("batch")} : names);
}

void WriteSealInterceptor::check(const QStringList& tables)
{
    if (!m_seal.isSealed()) {
        // The next sealed period reports every table again.
        m_reported.clear();
        return;
    }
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
    // A refusal for several tables is logged once as a whole if at least one of them is new.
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
