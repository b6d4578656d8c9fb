/*
 * Keeps one published status and carries changes to the cache and the database flag. A server
 * status goes to cache, database and value in that order, a reload to database and value, an
 * account reset to value and database without touching the cache. Cache read errors and database
 * errors end in a warning, while a failed cache write passes to the caller.
 */
#include "packages/access/access_status_store.h"

#include <nlohmann/json.hpp>

namespace sorvantik {

namespace {

// No life means no session to check, so it counts as alive.
bool alive(const std::shared_ptr<SessionLife>& life)
{
    return !life || life->alive();
}

}  // namespace

AccessStatusStore::AccessStatusStore(ReadCache readCache, WriteCache writeCache, Database database, Warn warn)
    : WatchableValue<AccessStatusRef>(std::make_shared<const AccessStatus>())
    , m_readCache(std::move(readCache))
    , m_writeCache(std::move(writeCache))
    , m_database(std::move(database))
    , m_warn(std::move(warn))
{
    // The base already holds the default, so value() is non-null without a cache. The task
    // returned below is dropped: a QCoro task starts at once and is not cancelled with its handle.
    if (auto cached = fromCache()) {
        setValue(*cached);
        applyToDatabase(!value()->fullAccess());
    }
}

std::optional<AccessStatusRef> AccessStatusStore::fromCache() const
{
    try {
        const auto text = m_readCache();
        if (!text) {
            return std::nullopt;
        }
        const auto json = nlohmann::ordered_json::parse(text->toStdString());
        const AccessStatus read = AccessStatus::fromMap(json);
        // A pending consent means read-only, whatever the cached "access" says.
        return std::make_shared<const AccessStatus>(read.fullAccess() && !read.needsConsent(), read.needsConsent(),
                                                    read.privacyNoticeChanged(), read.deletionScheduledAt());
    } catch (...) {
        m_warn(QStringLiteral("Access-Cache unlesbar"), std::current_exception());
        return std::nullopt;
    }
}

// Swallows the failure after warning, so applyStatus() and reloadFromCache() still publish their
// status.
QCoro::Task<void> AccessStatusStore::applyToDatabase(bool readonly) const
{
    try {
        auto setting = m_database(readonly);
        co_await std::move(setting);
    } catch (...) {
        m_warn(QStringLiteral("Readonly-DB-Flag setzen fehlgeschlagen"), std::current_exception());
    }
}

QCoro::Task<bool> AccessStatusStore::applyStatus(AccessStatusRef status, std::shared_ptr<SessionLife> life)
{
    if (!alive(life)) {
        co_return false;
    }
    // An exception from this write leaves the method before flag or value has changed.
    auto writing = m_writeCache(QString::fromStdString(status->toCache().dump()));
    co_await std::move(writing);
    if (!alive(life)) {
        co_return false;
    }
    auto applying = applyToDatabase(!status->fullAccess());
    co_await std::move(applying);
    if (!alive(life)) {
        co_return false;
    }
    // Published last, so that listeners run after the flag step.
    setValue(std::move(status));
    co_return true;
}

QCoro::Task<void> AccessStatusStore::reloadFromCache()
{
    // Without a usable cache the default is applied and the flag cleared, unlike in the
    // constructor, which then leaves the database alone.
    const AccessStatusRef status = fromCache().value_or(std::make_shared<const AccessStatus>());
    auto applying = applyToDatabase(!status->fullAccess());
    co_await std::move(applying);
    setValue(status);
}

QCoro::Task<void> AccessStatusStore::resetForAccountSwitch()
{
    setValue(std::make_shared<const AccessStatus>());
    auto applying = applyToDatabase(false);
    co_await std::move(applying);
}

}  // namespace sorvantik
