#pragma once

#include "app/core/database/database_sealed_exception.h"
#include "app/core/database/write/statement_interceptor.h"
#include "app/core/database/write/write_seal.h"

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
    // The worker's own refusal of a statement that writes while sealed is logged like ours.
    std::exception_ptr translateError(std::exception_ptr error) override;

private:
    // False (and the reported tables forgotten) while writes pass.
    bool sealed();
    [[noreturn]] void refuse(const QStringList& tables);
    void report(const QStringList& tables, const DatabaseSealedException& refusal);

    const WriteSeal& m_seal;
    QSet<QString> m_reported;
};

}  // namespace sorvantik
