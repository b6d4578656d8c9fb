#pragma once

#include "packages/core/time/clock.h"
#include "packages/core/async/session_life.h"
#include "packages/observability/fire_in_session.h"
#include "packages/webuntis/import_analysis.h"
#include "packages/webuntis/untis_sync_policy.h"
#include "packages/webuntis/ports/i_untis_gateway.h"
#include "packages/webuntis/ports/i_untis_lesson_repository.h"
#include "packages/webuntis/ports/i_importable_classes_query.h"
#include "packages/webuntis/ports/i_untis_sync_pause.h"
#include "packages/webuntis/ports/i_untis_sync_state_repository.h"
#include "packages/webuntis/ports/i_web_untis_sync.h"
#include "packages/webuntis/ports/i_web_untis_sync_queries.h"
#include "packages/webuntis/untis_fetch_outcome.h"
#include "packages/webuntis/mapping/web_untis_metadata.h"

#include <QHash>
#include <QMap>

#include <functional>
#include <memory>
#include <set>

namespace sorvantik {

class SecureStorageService;
class WebUntisAddress;
class ISchoolYearBoundsQueries;
class FetchTeacherTimetableUseCase;
class FetchWebUntisMetadataUseCase;
class PersistUntisLessonsUseCase;

// Where one WebUntis session's requests go.
struct UntisSessionHandle
{
    QString school;
    QString server;
};

// The session's one way to the school's WebUntis server and to what is kept about it: the week
// synchronisation, the full-year import with its class analysis, the stored credentials (only in
// the keychain), their test and change, and the last refusal.
class WebUntisSyncService final : public IWebUntisSync,
                                  public IWebUntisSyncQueries,
                                  public std::enable_shared_from_this<WebUntisSyncService>
{
public:
    struct Collaborators
    {
        std::shared_ptr<SecureStorageService> secureStorage;
        std::shared_ptr<IUntisGateway> gateway;
        std::shared_ptr<IUntisLessonRepository> lessons;
        std::shared_ptr<IUntisSyncStateRepository> syncState;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<SessionLife> life;
        // Refuses server names that are not a host name; throws ArgumentError.
        std::function<void(const QString& server)> checkServer;
        // None until the synchronisation engine binds it: then sessions pause nothing and start no
        // synchronisation.
        std::shared_ptr<IUntisSyncPause> syncPause;
        std::shared_ptr<ISchoolYearBoundsQueries> bounds;
        std::shared_ptr<FetchTeacherTimetableUseCase> fetchTimetable;
        std::shared_ptr<FetchWebUntisMetadataUseCase> fetchMetadata;
        std::shared_ptr<PersistUntisLessonsUseCase> persist;
        std::shared_ptr<IImportableClassesQuery> importableClasses;
        // Whether the account is read-only, read at each call.
        std::function<bool()> isReadonly;
    };

    explicit WebUntisSyncService(Collaborators collaborators);

    QCoro::Task<std::optional<UntisRejection>> lastRejection() override;
    QCoro::Task<std::optional<UntisCredentials>> getStoredCredentials() override;

    // Logs in with the given values and releases the session; stores nothing. A failure is
    // reported (unless the session ended) and passed on.
    QCoro::Task<void> testCredentials(QString password, QString school, QString server, QString username) override;
    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool force = false,
                                                      std::optional<CalendarDay> targetDate = std::nullopt) override;
    QCoro::Task<UntisSyncResult> fetchTimegrid() override;
    QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int startYear) override;
    QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString label, UntisProgress onProgress = {}) override;
    QCoro::Task<FullYearImport> syncFullYear(QString label, UntisProgress onProgress,
                                             SchoolYearConfigSet configSet) override;
    // A change of server or school throws away what was derived from the old school.
    QCoro::Task<void> updateCredentials(QString password, QString school, QString server, QString username);
    QCoro::Task<void> clearCredentials();

    using Acquire = std::function<QCoro::Task<UntisSessionHandle>()>;
    template<typename T>
    using Body = std::function<QCoro::Task<T>(UntisSessionHandle)>;

    // Runs the body inside a WebUntis session and releases it, whether the body succeeded or not.
    // A failed acquire releases nothing. Without acquire: the stored credentials' login.
    template<typename T>
    QCoro::Task<T> withSession(Body<T> body, Acquire acquire = {});

    // Warns about refusals the teacher can mend and expected network trouble; reports the rest as
    // errors, a refusal with its code and kind.
    static void report(const QString& label, std::exception_ptr error);
    void reportUnlessEnded(const QString& label, std::exception_ptr error) const;

    // Pauses the synchronisation's change observer around a WebUntis session; only a body that
    // returned starts a synchronisation.
    template<typename T>
    QCoro::Task<T> runSyncSession(Body<T> body);

    // Every failure of an operation as its result; a refusal the teacher must mend is remembered.
    QCoro::Task<UntisSyncResult> concludeFailure(std::exception_ptr error, QString label);

private:
    struct RangeResult
    {
        QList<UntisImportFinding> findings;
        bool written = false;
    };

    QCoro::Task<UntisSessionHandle> authenticate();
    QCoro::Task<UntisSyncResult> planAndSync(bool force, CalendarDay containing, CalendarDay today, Instant now,
                                             std::shared_ptr<QList<CalendarDay>> claimed);
    QCoro::Task<UntisSyncResult> syncWindows(UntisSessionHandle handle, bool force, QString label,
                                             QList<UntisFetchWindow> windows, Instant now);
    QCoro::Task<bool> walkYear(UntisSessionHandle handle, QString label, int startYear, DaySpan localSpan,
                               UntisProgress onProgress, std::shared_ptr<std::optional<FullYearImport>> result);
    QCoro::Task<RangeResult> fetchAndPersistRange(UntisSessionHandle handle, WebUntisMetadata metadata, DaySpan span,
                                                  UntisImportReceipt receipt, bool stopAtCrossYear = false);
    // Not cached when WebUntis gives none, so the next call asks again.
    QCoro::Task<std::optional<qint64>> untisYearIdFor(QString server, QString school, QString label);
    std::function<bool()> aliveCheck() const;
    // Best effort: removes markers, the rejection and the lessons from today on.
    QCoro::Task<void> invalidateDerivedState();

    Collaborators m_c;
    QHash<QString, qint64> m_yearIds;
    std::set<CalendarDay> m_inFlightWeeks;
    QMap<CalendarDay, Instant> m_failedWeeks;
};

template<typename T>
QCoro::Task<T> WebUntisSyncService::withSession(Body<T> body, Acquire acquire)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    UntisSessionHandle handle;
    if (acquire) {
        handle = co_await acquire();
    } else {
        handle = co_await self->authenticate();
    }
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        result.emplace(co_await body(handle));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await self->m_c.gateway->releaseSession(handle.server, handle.school);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return std::move(*result);
}

void logUnboundSyncPauseOnce();

template<typename T>
QCoro::Task<T> WebUntisSyncService::runSyncSession(Body<T> body)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    const std::shared_ptr<IUntisSyncPause> pause = self->m_c.syncPause;
    if (pause) {
        pause->pauseDbObserver();
    } else {
        logUnboundSyncPauseOnce();
    }
    std::optional<T> result;
    try {
        auto running = self->withSession<T>(std::move(body));
        result.emplace(co_await std::move(running));
    } catch (...) {
        if (pause) {
            pause->resumeDbObserver();
        }
        throw;
    }
    if (pause) {
        fireInSession(pause->performSync(), LogArea::sync, self->aliveCheck(),
                      QStringLiteral("Synchronisation nach WebUntis-Import"));
        pause->resumeDbObserver();
    }
    co_return std::move(*result);
}

}  // namespace sorvantik
