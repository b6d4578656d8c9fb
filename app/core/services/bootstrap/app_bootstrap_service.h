#pragma once

#include "app/core/services/bootstrap/boot_status.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/async/session_life.h"
#include "packages/core/stack_trace.h"
#include "packages/core/async/stream.h"
#include "packages/injection/container.h"
#include "packages/injection/provider.h"
#include "packages/observability/log_area.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace sorvantik {

class SyncOrchestrator;

// The session's boot chain: mirrors the synchronised accent colour, restores a device without
// classes from the server (or synchronises in the background), connects the real-time channel,
// starts the WebUntis week synchronisation and the holiday coverage, then checks the school-year
// rollover and retention. `resume` reconnects and synchronises on every return to the foreground.
//
// One per session container. Work that nobody awaits is released through fireInSession with the
// session's alive test. Once the provider that built the service has ended, the service no longer
// touches its container: status changes are skipped and reads fail (and end the step).
class AppBootstrapService : public std::enable_shared_from_this<AppBootstrapService>
{
public:
    AppBootstrapService(Ref& ref, std::shared_ptr<SessionLife> life);
    // Virtual so that the main navigation's tests can watch what it asks of the service.
    virtual ~AppBootstrapService() = default;

    // Runs the boot chain in the background; the main navigation calls it once.
    virtual void start();
    // Whatever way it ends, the phase is ready afterwards.
    QCoro::Task<BootOutcome> initialize();
    QCoro::Task<void> checkRollover();
    // Catches its own failures. A silent purge (RetentionPurge) is acted on only after this
    // start's synchronisation succeeded: before it the settings may be stale, and a purge deletes
    // on every device.
    QCoro::Task<void> checkRetention(bool startSyncSucceeded);
    // Runs the resume steps in the background.
    virtual void resume();
    virtual QCoro::Task<void> acknowledgeRollover(QString label);
    // The new status, or none once the service's provider has ended.
    std::optional<BootStatus> clearRetentionAction();

private:
    QCoro::Task<void> bootChain();
    QCoro::Task<BootOutcome> bootSteps();
    BootOutcome outcomeOfFailure(std::exception_ptr error);
    QCoro::Task<void> syncInBackground(std::shared_ptr<SyncOrchestrator> orchestrator);
    // Whether the round just run ended synchronised.
    bool lastSyncSucceeded() const;
    QCoro::Task<void> weekSync();
    QCoro::Task<void> resumeSteps();
    QCoro::Task<std::optional<CalendarDay>> lastServerDay();
    void startColorMirror(Container& container);

    void release(QCoro::Task<void> work, LogArea area, QString label);
    bool reportUnlessEnded(const QString& message, LogArea area, std::exception_ptr error,
                           std::optional<StackTrace> stack = std::nullopt);
    bool alive() const { return m_life->alive(); }

    // Null once the provider that built the service was disposed or rebuilt.
    Container* container() const;
    // Throws StateError once the container is out of reach.
    Container& reachableContainer() const;
    std::shared_ptr<BootStatusNotifier> status() const;

    Container* m_container;
    BuildToken m_token;
    std::shared_ptr<SessionLife> m_life;
    Subscription m_colorMirror;
    Subscription m_holidayCoverage;
    bool m_restoreSyncSucceeded = false;
};

// Session-only: the boot service of the session, made with the session's life.
extern const Provider<std::shared_ptr<AppBootstrapService>> appBootstrapServiceProvider;

}  // namespace sorvantik
