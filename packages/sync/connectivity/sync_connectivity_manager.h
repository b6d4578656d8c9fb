#pragma once

#include "packages/core/time/clock.h"
#include "packages/core/async/stream.h"
#include "packages/sync/connectivity/sync_channel.h"
#include "packages/sync/connectivity/sync_connection_event.h"
#include "packages/sync/connectivity/sync_connection_state.h"
#include "packages/sync/connectivity/sync_effect.h"
#include "packages/sync/connectivity/sync_timer.h"

#include <QCoroTask>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace sorvantik {

// The answer of the ticket endpoint as the channel needs it.
struct SyncTicket
{
    QString ticket;
};
// 401/403: the session is over (the HTTP layer has told the teardown already).
struct SyncTicketRefused
{
};
// Any other failure; a 429 names the server's wait.
struct SyncTicketFailed
{
    std::optional<Instant::Duration> serverWait;
};
using SyncTicketAnswer = std::variant<SyncTicket, SyncTicketRefused, SyncTicketFailed>;

// What the manager works with; tests replace every part.
struct SyncConnectivityParts
{
    // Whether a session token is stored; a failure reads as TokenFetchFailed.
    std::function<QCoro::Task<bool>()> tokenStored;
    // Never throws.
    std::function<QCoro::Task<SyncTicketAnswer>()> fetchTicket;
    SyncChannelOpen openChannel;
    std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    // A number in [0, 1); by default from a generator made with the manager.
    std::function<double()> random;
    SyncTimerFactory timers = [] { return std::make_unique<QtSyncTimer>(); };
};

// The one real-time signal channel of a session: feeds the connection machine (syncStep) one
// event at a time, carries out its effects, and turns their results back into events. Publishes
// the connection status and the server's signals to synchronise now. Make it with make_shared:
// the work it starts holds it weakly.
class SyncConnectivityManager : public std::enable_shared_from_this<SyncConnectivityManager>
{
public:
    explicit SyncConnectivityManager(SyncConnectivityParts parts);
    ~SyncConnectivityManager();
    SyncConnectivityManager(const SyncConnectivityManager&) = delete;
    SyncConnectivityManager& operator=(const SyncConnectivityManager&) = delete;

    // Opens the channel (the token only tells that one is stored: the ticket request reads it
    // again), or probes a live one with a PING. Completes when the attempt has ended: connected,
    // waiting for a retry, rejected or without token. Never fails; after dispose it completes at
    // once.
    QCoro::Task<void> connect(const std::optional<QString>& token = std::nullopt);
    // Closes the channel and logs "Manuell getrennt."; a later connect starts afresh.
    void disconnect();
    // Closes it for good and ends both streams.
    void dispose();

    // Only changes are published.
    Stream<SyncConnectionStatus> status() const { return m_status.stream(); }
    Stream<std::monostate> syncEvents() const { return m_syncEvents.stream(); }
    const SyncConnectionState& state() const { return m_state; }

private:
    struct PendingConnect;

    void dispatch(SyncConnectionEvent event);
    void run(const SyncEffect& effect);
    void fetchToken(int mark);
    void fetchTicket(int mark);
    void openChannel(int mark, const QString& ticket);
    void listenToChannel(int mark);
    void closeChannel(int mark);
    void sendPing(int mark);
    void scheduleRetry(Instant at);
    void completeRequests();
    // Closes the remembered channel, whatever its mark.
    void releaseChannel();
    std::function<void()> dispatcher(SyncConnectionEvent event);

    SyncConnectivityParts m_parts;
    SyncConnectionState m_state;
    std::shared_ptr<SyncChannel> m_channel;
    int m_channelMark = 0;
    Subscription m_subscription;
    std::unique_ptr<SyncTimer> m_retry;
    std::unique_ptr<SyncTimer> m_heartbeat;
    std::vector<std::shared_ptr<PendingConnect>> m_pending;
    std::deque<SyncConnectionEvent> m_queue;
    bool m_draining = false;
    bool m_disposed = false;
    StreamController<SyncConnectionStatus> m_status;
    StreamController<std::monostate> m_syncEvents;
};

}  // namespace sorvantik
