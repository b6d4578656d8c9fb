#pragma once

#include "app/core/database/statement_interceptor.h"
#include "app/core/database/write_seal.h"

#include <QSet>
#include <QStringList>

namespace sorvantik {

// The outer interceptor of AppDatabase: refuses writes while the seal is sealed, logging each table
// once per sealed period.
class WriteSealInterceptor final : public StatementInterceptor
{
public:
    explicit WriteSealInterceptor(const WriteSeal& seal)
        : m_seal(seal)
    {
    }

    void beforeStatement(const SqlStatement& statement) override;
    void beforeBatch(const QList<SqlStatement>& statements) override;

private:
    void check(const QStringList& tables);

    const WriteSeal& m_seal;
    QSet<QString> m_reported;
};

}  // namespace sorvantik
