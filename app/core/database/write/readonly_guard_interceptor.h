#pragma once

#include "app/core/database/write/statement_interceptor.h"

namespace sorvantik {

// The inner interceptor of AppDatabase: a statement refused by the read-only triggers fails with
// ReadonlyModeException, which the command runner reports as a read-only outcome. Any other error
// passes unchanged.
class ReadonlyGuardInterceptor final : public StatementInterceptor
{
public:
    std::exception_ptr translateError(std::exception_ptr error) override;
};

}  // namespace sorvantik
