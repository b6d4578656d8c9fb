#pragma once

#include "packages/sync/clock/sync_clock.h"

#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

class AppDatabase;

// The hybrid clock row (sync_hlc) kept honest against the server: remote clocks observed, the server
// time learned. Nothing is pushed before the server time was learned by this object.
class DbSyncClock final : public SyncClock, public std::enable_shared_from_this<DbSyncClock>
{
public:
    using TimeSource = std::function<Instant()>;

    // How far a remote clock or the device's own clock may run ahead of the server.
    static constexpr int64_t kToleranceUs = 60'000'000;

    DbSyncClock(std::shared_ptr<AppDatabase> database, QString clientId, TimeSource now);

    QString clientId() const override { return m_clientId; }
    Instant now() const override { return m_now(); }
    QCoro::Task<bool> observe(std::optional<QString> clock, Instant serverTime) override;
    QCoro::Task<void> learnServerTime(Instant serverTime, Instant receivedAt, Instant sentAt) override;
    QCoro::Task<void> requireAligned() override;
    QCoro::Task<std::optional<Instant>> lastServerTime() override;

private:
    std::shared_ptr<AppDatabase> m_database;
    QString m_clientId;
    TimeSource m_now;
    bool m_aligned = false;
};

}  // namespace sorvantik
