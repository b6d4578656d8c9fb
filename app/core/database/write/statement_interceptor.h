#pragma once

#include "packages/schema/sql_value.h"

#include <QList>

#include <exception>

namespace sorvantik {

// Sees every statement of an AppDatabase (selects, writes, custom statements and batches, inside and
// outside transactions) before it reaches the connection, and every error that comes back.
// Interceptors are chained: the outer one checks first and translates last.
class StatementInterceptor
{
public:
    virtual ~StatementInterceptor() = default;

    // Throws to refuse the statement; it is then not executed.
    virtual void beforeStatement(const SqlStatement& statement) { Q_UNUSED(statement); }
    virtual void beforeBatch(const QList<SqlStatement>& statements) { Q_UNUSED(statements); }
    // The error to pass on instead of `error` (by default the same one).
    virtual std::exception_ptr translateError(std::exception_ptr error) { return error; }
};

}  // namespace sorvantik
