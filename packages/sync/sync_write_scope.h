#pragma once

#include <QCoroTask>

#include <functional>

namespace sorvantik {

// The handle of one running import. Port operations called inside an import take it, so that they
// run inside its transaction instead of waiting behind it; nullptr means outside any import.
class SyncImportScope
{
public:
    virtual ~SyncImportScope() = default;
};

// Runs one import as one place in the application-wide write queue: first the preparation (the
// page's decryption on a background worker), then the application step in one transaction with
// change capture switched off. A failing preparation writes nothing; a failing application step
// rolls the import back. Values travel through the callers' captures.
class SyncWriteScope
{
public:
    virtual ~SyncWriteScope() = default;

    virtual QCoro::Task<void> runImport(std::function<QCoro::Task<void>(SyncImportScope&)> apply,
                                        std::function<QCoro::Task<void>()> prepare) = 0;
};

}  // namespace sorvantik
