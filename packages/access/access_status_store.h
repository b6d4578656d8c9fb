#pragma once

#include "packages/access/access_state.h"
#include "packages/core/async/watchable_value.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace sorvantik {

// The current access status with change listeners; it keeps the cached copy and the
// database's read-only flag in step with it.
class AccessStatusStore final : public WatchableValue<AccessStatusRef>, public AccessStateHandle, public IAccessQueries
{
public:
    using ReadCache = std::function<std::optional<QString>()>;
    using WriteCache = std::function<QCoro::Task<void>(QString)>;
    // Sets the read-only flag of the database that is current at the moment of the call.
    using Database = std::function<QCoro::Task<void>(bool readonly)>;
    using Warn = std::function<void(const QString& message, std::exception_ptr error)>;

    // Starts with the cached status when there is one (and sets the database flag from it,
    // without waiting), else with the default.
    AccessStatusStore(ReadCache readCache, WriteCache writeCache, Database database, Warn warn);

    QCoro::Task<bool> applyStatus(AccessStatusRef status, std::shared_ptr<SessionLife> life) override;
    QCoro::Task<void> reloadFromCache() override;
    QCoro::Task<void> resetForAccountSwitch() override;
    bool isReadonly() const override { return !value()->fullAccess(); }

private:
    std::optional<AccessStatusRef> fromCache() const;
    QCoro::Task<void> applyToDatabase(bool readonly) const;

    ReadCache m_readCache;
    WriteCache m_writeCache;
    Database m_database;
    Warn m_warn;
};

}  // namespace sorvantik
