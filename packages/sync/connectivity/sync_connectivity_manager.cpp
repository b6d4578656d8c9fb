/*
 * Drives the real-time channel's connection machine. Requests, timer ticks, token and ticket
 * answers and channel callbacks become events in one queue, and a single drain feeds each to
 * syncStep, stores the new state, reports a changed status and carries out the returned effects.
 * Work started by an effect answers with a further event that carries its attempt's mark. At most
 * one channel is held, remembered with the mark it was opened for. The queue and its flag have no
 * lock, so events must be dispatched on one thread.
 */
#include "packages/sync/connectivity/sync_connectivity_manager.h"

#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/sync/connectivity/sync_step.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <random>

namespace sorvantik {

using namespace syncws;

namespace {

constexpr std::chrono::seconds kHeartbeatInterval{10};

// Work the manager started answers through a weak handle: a manager that is gone hears nothing.
using WeakManager = std::weak_ptr<SyncConnectivityManager>;

}  // namespace

// One caller of connect, waiting for the attempt's end.
struct SyncConnectivityManager::PendingConnect
{
    bool done = false;
    // Stays empty until untilAnswered suspends. If the request is completed before that, only done
    // is set and the await does not suspend at all.
    std::coroutine_handle<> waiting;

    // The caller resumes on the event loop, never inside the manager's drain.
    void complete()
    {
        // A coroutine handle may be resumed only once per suspension, so a second completion must
        // do nothing.
        if (done) {
            return;
        }
        done = true;
        if (auto handle = std::exchange(waiting, {})) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }
};

namespace {

struct ConnectAwaiter
{
    // Owns the PendingConnect that the two pointers below point into. The manager drops its own
    // reference on completion, before the queued resume has run.
    std::shared_ptr<void> keep;
    bool* done;
    std::coroutine_handle<>* waiting;

    bool await_ready() const noexcept { return *done; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { *waiting = handle; }
    void await_resume() const noexcept {}
};

QCoro::Task<void> untilAnswered(ConnectAwaiter awaiter)
{
    co_await awaiter;
}

// connect is not a coroutine itself, so it needs this to hand back a task that is already
// finished.
QCoro::Task<void> answeredAtOnce()
{
    co_return;
}

// The callbacks are taken by value because they must live in the coroutine frame after fetchToken
// has returned.
QCoro::Task<void> readToken(std::function<QCoro::Task<bool>()> source, std::function<void(bool)> arrived,
                            std::function<void()> failed)
{
    bool stored = false;
    try {
        auto reading = source();
        stored = co_await std::move(reading);
    } catch (...) {
        failed();
        co_return;
    }
    // Called outside the try block, so an exception thrown while the answer is dispatched is not
    // mistaken for a failed token read.
    arrived(stored);
}

QCoro::Task<void> readTicket(std::function<QCoro::Task<SyncTicketAnswer>()> fetch,
                             std::function<void(SyncTicketAnswer)> answered)
{
    SyncTicketAnswer answer = SyncTicketFailed{};
    try {
        auto fetching = fetch();
        answer = co_await std::move(fetching);
    } catch (...) {
        // The fetch maps every failure itself; anything left is an ordinary failure.
        answer = SyncTicketFailed{};
    }
    answered(std::move(answer));
}

}  // namespace

// Both timers are made by m_parts.timers(), so m_parts must be declared before them in the class.
SyncConnectivityManager::SyncConnectivityManager(SyncConnectivityParts parts)
    : m_parts(std::move(parts))
    , m_retry(m_parts.timers())
    , m_heartbeat(m_parts.timers())
{
    if (!m_parts.random) {
        // The generator is shared so that copies of the function continue one sequence instead of
        // each repeating it. Values lie from 0.0 up to, but not including, 1.0.
        auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
        m_parts.random = [generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(*generator); };
    }
}

// Callers still waiting in connect are completed here, otherwise they would never resume. Their
// resumption is queued and touches only the PendingConnect, so it may run after the manager is
// gone.
SyncConnectivityManager::~SyncConnectivityManager()
{
    m_retry->stop();
    m_heartbeat->stop();
    releaseChannel();
    for (const auto& pending : std::exchange(m_pending, {})) {
        pending->complete();
    }
}

QCoro::Task<void> SyncConnectivityManager::connect(const std::optional<QString>& token)
{
    if (m_disposed || std::holds_alternative<Terminated>(m_state)) {
        return answeredAtOnce();
    }
    auto pending = std::make_shared<PendingConnect>();
    // Must be listed before the dispatch, because the drain can complete the request within that
    // very call. When connect is called from inside a drain, the event is only queued and the
    // caller waits.
    m_pending.push_back(pending);
    dispatch(ConnectRequested{token.has_value()});
    return untilAnswered(ConnectAwaiter{pending, &pending->done, &pending->waiting});
}

void SyncConnectivityManager::disconnect()
{
    AppLogger::debug(QStringLiteral("Manuell getrennt."), LogArea::sync);
    dispatch(DisconnectRequested{});
}

// A second call does nothing. The Disposed event goes first so that its status change can still
// reach listeners before the streams close. Called from inside a drain, it is only queued and
// handled after the streams have closed, which is why the drain checks isClosed before adding.
void SyncConnectivityManager::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    dispatch(Disposed{});
    // A handshake still running would only be closed when it ends; no socket outlives the session.
    releaseChannel();
    m_status.close();
    m_syncEvents.close();
}

// Wraps an event as a timer callback. The event is copied on each call, so one callback can
// deliver it repeatedly.
std::function<void()> SyncConnectivityManager::dispatcher(SyncConnectionEvent event)
{
    return [self = WeakManager(weak_from_this()), event = std::move(event)] {
        if (auto manager = self.lock()) {
            manager->dispatch(event);
        }
    };
}

// Effects and stream listeners may dispatch again while an event is being handled. Such a nested
// call only queues, and the outer loop takes the new event after all effects of the current step,
// so steps never interleave.
void SyncConnectivityManager::dispatch(SyncConnectionEvent event)
{
    m_queue.push_back(std::move(event));
    if (m_draining) {
        return;
    }
    // A listener of the streams may let go of the last owner while the drain runs.
    const auto keep = weak_from_this().lock();
    m_draining = true;
    try {
        while (!m_queue.empty()) {
            const SyncConnectionEvent next = std::move(m_queue.front());
            m_queue.pop_front();
            SyncStepResult step = syncStep(m_state, next, m_parts.clock->now(), m_parts.random());
            const SyncConnectionStatus before = connectionStatusOf(m_state);
            // The new state is stored before listeners and effects run, so RecordDiagnostics names
            // the state the step led to, not the one it left.
            m_state = std::move(step.state);
            const SyncConnectionStatus after = connectionStatusOf(m_state);
            if (before != after && !m_status.isClosed()) {
                m_status.add(after);
            }
            for (const SyncEffect& effect : step.effects) {
                run(effect);
            }
        }
    } catch (...) {
        // If the flag stayed set, every later dispatch would only queue. Events still in the queue
        // are handled by the next dispatch.
        m_draining = false;
        throw;
    }
    m_draining = false;
}

void SyncConnectivityManager::run(const SyncEffect& effect)
{
    if (const auto* e = std::get_if<FetchToken>(&effect)) {
        fetchToken(e->mark);
    } else if (const auto* e = std::get_if<FetchTicket>(&effect)) {
        fetchTicket(e->mark);
    } else if (const auto* e = std::get_if<OpenChannel>(&effect)) {
        openChannel(e->mark, e->ticket);
    } else if (const auto* e = std::get_if<ListenToChannel>(&effect)) {
        listenToChannel(e->mark);
    } else if (const auto* e = std::get_if<CloseChannel>(&effect)) {
        closeChannel(e->mark);
    } else if (const auto* e = std::get_if<SendPing>(&effect)) {
        sendPing(e->mark);
    } else if (const auto* e = std::get_if<StartHeartbeat>(&effect)) {
        // Restarted even if already running, because the callback is bound to one attempt's mark.
        m_heartbeat->stop();
        m_heartbeat->start(kHeartbeatInterval, true, dispatcher(HeartbeatDue{e->mark}));
    } else if (std::holds_alternative<StopHeartbeat>(effect)) {
        m_heartbeat->stop();
    } else if (const auto* e = std::get_if<ScheduleRetry>(&effect)) {
        scheduleRetry(e->at);
    } else if (std::holds_alternative<CancelRetry>(effect)) {
        m_retry->stop();
    } else if (const auto* e = std::get_if<RecordDiagnostics>(&effect)) {
        recordSyncDiagnostics(e->diagnostic, stateNameOf(m_state));
    } else if (std::holds_alternative<CompleteRequest>(effect)) {
        completeRequests();
    } else if (std::holds_alternative<EmitSyncEvent>(effect)) {
        AppLogger::debug(QStringLiteral("Sync-Signal vom Server empfangen."), LogArea::sync);
        if (!m_syncEvents.isClosed()) {
            m_syncEvents.add(std::monostate());
        }
    }
}

// Asks whether a token is stored and turns each outcome into an event with this mark. It runs
// inside the drain, so an answer that is there at once is queued behind the current step.
void SyncConnectivityManager::fetchToken(int mark)
{
    const WeakManager self = weak_from_this();
    auto arrived = [self, mark](bool stored) {
        if (auto manager = self.lock()) {
            manager->dispatch(stored ? SyncConnectionEvent(TokenArrived{mark}) : SyncConnectionEvent(NoToken{mark}));
        }
    };
    auto failed = [self, mark] {
        if (auto manager = self.lock()) {
            manager->dispatch(TokenFetchFailed{mark});
        }
    };
    // Never fails: every end becomes an event.
    detach(readToken(m_parts.tokenStored, std::move(arrived), std::move(failed)), LogArea::sync,
           QStringLiteral("Token-Abfrage des Sync-Kanals"));
}

void SyncConnectivityManager::fetchTicket(int mark)
{
    const WeakManager self = weak_from_this();
    auto answered = [self, mark](SyncTicketAnswer answer) {
        auto manager = self.lock();
        if (!manager) {
            return;
        }
        if (auto* ticket = std::get_if<SyncTicket>(&answer)) {
            manager->dispatch(TicketArrived{mark, std::move(ticket->ticket)});
        } else if (std::holds_alternative<SyncTicketRefused>(answer)) {
            manager->dispatch(TicketRejected{mark});
        } else {
            // std::get relies on SyncTicketFailed being the one alternative left here; another
            // kind of answer would need its own branch above.
            manager->dispatch(TicketFetchFailed{mark, std::get<SyncTicketFailed>(answer).serverWait});
        }
    };
    detach(readTicket(m_parts.fetchTicket, std::move(answered)), LogArea::sync,
           QStringLiteral("Ticket-Abfrage des Sync-Kanals"));
}

void SyncConnectivityManager::openChannel(int mark, const QString& ticket)
{
    // An abandoned attempt's socket would otherwise stay open: its late ready finds no channel
    // remembered under its mark.
    releaseChannel();
    try {
        m_channel = m_parts.openChannel(ticket);
    } catch (...) {
        m_channel.reset();
    }
    // A throwing opener and a null result end alike. releaseChannel has already set the remembered
    // mark to 0, so later effects for this mark find no channel.
    if (!m_channel) {
        dispatch(HandshakeFailed{mark});
        return;
    }
    m_channelMark = mark;
    const WeakManager self = weak_from_this();
    m_channel->onHandshake([self, mark](SyncChannel::Handshake handshake) {
        auto manager = self.lock();
        if (!manager) {
            return;
        }
        switch (handshake) {
        case SyncChannel::Handshake::ready:
            manager->dispatch(ChannelReady{mark});
            break;
        case SyncChannel::Handshake::timedOut:
            manager->dispatch(HandshakeTimedOut{mark});
            break;
        case SyncChannel::Handshake::failed:
            manager->dispatch(HandshakeFailed{mark});
            break;
        }
    });
}

void SyncConnectivityManager::listenToChannel(int mark)
{
    // The effect may name an attempt whose channel has been replaced or released; its events must
    // not be tied to another channel.
    if (!m_channel || m_channelMark != mark) {
        return;
    }
    const WeakManager self = weak_from_this();
    // Held weakly so that the callback below does not keep the channel alive once the manager has
    // let go of it.
    const std::weak_ptr<SyncChannel> channel = m_channel;
    m_subscription = m_channel->messages().listen(
        [self, mark](const SyncChannelMessage& message) {
            if (auto manager = self.lock()) {
                manager->dispatch(FrameReceived{mark, readSyncFrame(message)});
            }
        },
        [self, mark](std::exception_ptr) {
            if (auto manager = self.lock()) {
                manager->dispatch(ChannelErrored{mark});
            }
        },
        [self, mark, channel] {
            auto manager = self.lock();
            auto ended = channel.lock();
            if (manager) {
                manager->dispatch(ChannelClosed{mark, ended ? ended->closeCode() : std::nullopt});
            }
        });
}

void SyncConnectivityManager::closeChannel(int mark)
{
    // With a channel open for mark 3, a late close for mark 2 does nothing.
    if (m_channel && m_channelMark == mark) {
        releaseChannel();
    }
}

// Works without a channel too. The subscription is cancelled before the close so that our own
// closing does not come back as ChannelClosed. The pointer is moved out first, so m_channel is
// already empty if close() leads back into the manager.
void SyncConnectivityManager::releaseChannel()
{
    m_subscription.cancel();
    m_channelMark = 0;
    if (auto channel = std::move(m_channel)) {
        channel->close();
    }
}

void SyncConnectivityManager::sendPing(int mark)
{
    if (!m_channel || m_channelMark != mark) {
        return;
    }
    try {
        m_channel->send(QStringLiteral("PING"));
    } catch (...) {
        // sendPing runs as an effect, so this event waits until the rest of the current step's
        // effects are done.
        dispatch(SendFailed{mark});
    }
}

// Replaces any retry already scheduled. A time that is now or past gives a delay of 0 but still
// goes through the timer, not through a direct dispatch.
void SyncConnectivityManager::scheduleRetry(Instant at)
{
    m_retry->stop();
    const Instant::Duration wait = at.since(m_parts.clock->now());
    if (wait.count() > 0) {
        AppLogger::debug(QStringLiteral("Reconnect in ")
                             + QString::number(std::chrono::duration_cast<std::chrono::seconds>(wait).count())
                             + QStringLiteral(" Sekunden…"),
                         LogArea::sync);
    } else {
        AppLogger::debug(QStringLiteral("Reconnect sofort (Kick-Verifikation)…"), LogArea::sync);
    }
    // Rounded up so the timer is not set to end before the wanted time: a wait of 1.2345 seconds
    // becomes 1235 milliseconds, while the log line above cuts it to 1 second.
    const auto delay =
        wait.count() > 0 ? std::chrono::ceil<std::chrono::milliseconds>(wait) : std::chrono::milliseconds(0);
    m_retry->start(delay, false, dispatcher(RetryDue{}));
}

// One completion answers every caller that has gathered in the list, whatever came of the attempt.
// The task carries no result, so a caller cannot tell success from failure by it.
void SyncConnectivityManager::completeRequests()
{
    for (const auto& pending : std::exchange(m_pending, {})) {
        pending->complete();
    }
}

}  // namespace sorvantik
