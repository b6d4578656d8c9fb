/*
 * Signs in to WebUntis with the stored credentials and imports lessons, either for the weeks
 * around a day or for a whole school year. A sync picks its weeks, claims them, opens a session,
 * loads the metadata and then fetches and persists one span after another; the later steps depend
 * on that metadata. Concurrent calls share the weeks in flight, the weeks that failed with their
 * time, and the year ids already looked up. Since the signed-in session can end during a
 * suspension, the code asks again whether it is alive after long waits and before results are
 * used. Failures mostly come back as result values, while a few exceptions are passed on
 * deliberately.
 */
#include "app/core/webuntis/web_untis_sync_service.h"

#include "app/core/database/write/readonly_marker.h"
#include "app/core/network/no_answer.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/app_constants.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/observability/app_logger.h"
#include "packages/school_year/i_school_year_bounds_queries.h"
#include "packages/core/school_year/school_year_label.h"
#include "packages/webuntis/fetch_teacher_timetable_use_case.h"
#include "packages/webuntis/fetch_web_untis_metadata_use_case.h"
#include "packages/webuntis/persist_untis_lessons_use_case.h"
#include "packages/webuntis/untis_gateway_exception.h"
#include "packages/webuntis/web_untis_sync_exception.h"

#include <QStringList>

#include <atomic>
#include <cmath>

namespace sorvantik {

namespace {

// The refusal an error carries: a coded WebUntis refusal other than the cross-year one.
std::optional<UntisRejection> rejectionOf(const std::exception_ptr& error)
{
    // Rethrowing is how the type behind an exception_ptr is found. The cross-year handler must
    // stay first: walkYear meets that exception through a gateway reference, so the gateway
    // handler would otherwise take it and could return a refusal.
    try {
        std::rethrow_exception(error);
    } catch (const UntisCrossYearException&) {
        return std::nullopt;
    } catch (const UntisGatewayException& refusal) {
        if (refusal.code()) {
            return UntisRejection::ofCode(refusal.code());
        }
    } catch (...) {
    }
    // Reached by a gateway exception without a code and by foreign exceptions, so an empty result
    // means "no coded refusal", not "no error".
    return std::nullopt;
}

// Expected trouble: the account is read-only, or the network or WebUntis did not answer.
bool isExpectedTrouble(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ReadonlyModeException&) {
        return true;
    } catch (...) {
        // The handler only tells that this is not the read-only case; the decision is made on the
        // exception_ptr itself.
        return noAnswerReached(error);
    }
}

std::optional<QString> valueOf(const QMap<QString, std::optional<QString>>& data, const QString& key)
{
    // A key that is absent and a key present without a value read the same, so callers need only
    // one test.
    return data.value(key, std::nullopt);
}

template<typename E>
bool isA(const std::exception_ptr& error)
{
    // Catching by reference also matches types derived from E.
    try {
        std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
    }
    return false;
}

bool hasTimegrid(const WebUntisMetadata& metadata)
{
    // An absent list and an empty one count alike; callers then answer UntisNoTimegrid before any
    // lesson is requested.
    return metadata.timegridUnits && !metadata.timegridUnits->empty();
}

QString germanMonth(int month)
{
    // Built on the first call and kept. Months count from 1 and the list from 0: month 3 reads
    // index 2, "März". A month outside 1 to 12 gives an empty string, as value() checks the range.
    static const QStringList names{
        QStringLiteral("Januar"),    QStringLiteral("Februar"), QStringLiteral("März"),     QStringLiteral("April"),
        QStringLiteral("Mai"),       QStringLiteral("Juni"),    QStringLiteral("Juli"),     QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember"),
    };
    return names.value(month - 1);
}

void progress(const UntisProgress& onProgress, double fraction, const QString& text)
{
    // Callers may pass no callback; invoking an empty std::function would throw.
    if (onProgress) {
        onProgress(fraction, text);
    }
}

QString yearKey(const QString& server, const QString& school, const QString& label)
{
    // untisYearIdFor and walkYear must build the key alike, so that an id learnt by the year
    // import serves the weekly sync. The separators keep "ab" with "c" apart from "a" with "bc".
    return server + u'|' + school + u'|' + label;
}

// The locally configured span of the label, or of the year of today when the label does not parse.
DaySpan localSpanOf(const SchoolYearConfigSet& configSet, const QString& label, CalendarDay today)
{
    // A label that parses is looked up by itself; the day matters only for the fallback.
    if (SchoolYearLabel::tryParse(label)) {
        return configSet.of(label).config.span;
    }
    return configSet.containing(today).config.span;
}

}  // namespace

WebUntisSyncService::WebUntisSyncService(Collaborators collaborators)
    : m_c(std::move(collaborators))
{
}

QCoro::Task<std::optional<UntisRejection>> WebUntisSyncService::lastRejection()
{
    // After the suspension only the frame's own copy is used, never a member, so this short read
    // needs no hold on the service.
    const auto syncState = m_c.syncState;
    auto reading = syncState->lastRejection();
    const std::optional<StoredUntisRejection> stored = co_await std::move(reading);
    if (!stored) {
        co_return std::nullopt;
    }
    co_return stored->reason;
}

QCoro::Task<std::optional<UntisCredentials>> WebUntisSyncService::getStoredCredentials()
{
    const auto storage = m_c.secureStorage;
    auto reading = storage->getWebUntisData();
    const QMap<QString, std::optional<QString>> data = co_await std::move(reading);
    const std::optional<QString> server = valueOf(data, QStringLiteral("server"));
    const std::optional<QString> username = valueOf(data, QStringLiteral("username"));
    // Only server and username are required here; a missing school or password becomes an empty
    // string. authenticate is stricter and refuses when either is missing.
    if (!server || !username) {
        co_return std::nullopt;
    }
    co_return UntisCredentials{*server, valueOf(data, QStringLiteral("school")).value_or(QString()), *username,
                               valueOf(data, QStringLiteral("password")).value_or(QString())};
}

QCoro::Task<void> WebUntisSyncService::testCredentials(QString password, QString school, QString server,
                                                       QString username)
{
    // Held in the coroutine frame so that the service outlives every suspension below. It requires
    // that a shared_ptr already owns the service; otherwise shared_from_this throws.
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    const auto gateway = m_c.gateway;
    // Replaces the login from storage by one with the values handed in, so they can be tried
    // before they are saved. Nothing in this method reads or writes the stored ones.
    Acquire acquire = [gateway, password, school, server, username]() -> QCoro::Task<UntisSessionHandle> {
        // The captures of a lambda live in the closure, not in the coroutine frame, and would be
        // gone if the closure died during a suspension. Passing them as parameters copies them
        // into the frame.
        return [](std::shared_ptr<IUntisGateway> gateway, QString password, QString school, QString server,
                  QString username) -> QCoro::Task<UntisSessionHandle> {
            co_await gateway->authenticate(server, school, username, password);
            co_return UntisSessionHandle{school, server};
        }(gateway, password, school, server, username);
    };
    // The login is the whole test, so the body has nothing left to do.
    Body<bool> body = [](UntisSessionHandle) -> QCoro::Task<bool> { co_return true; };
    try {
        auto running = self->withSession<bool>(std::move(body), std::move(acquire));
        co_await std::move(running);
    } catch (...) {
        self->reportUnlessEnded(QStringLiteral("Verbindungstest"), std::current_exception());
        // The caller has to learn why the connection failed, so the log entry does not replace the
        // exception.
        throw;
    }
}

QCoro::Task<void> WebUntisSyncService::updateCredentials(QString password, QString school, QString server,
                                                         QString username)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    // A name the client would refuse is never stored.
    self->m_c.checkServer(server);
    // Read before saving, because the save overwrites the very values the comparison below needs.
    auto reading = self->m_c.secureStorage->getWebUntisData();
    const QMap<QString, std::optional<QString>> stored = co_await std::move(reading);
    // Username and password take no part in the comparison: a new password for the same server and
    // school keeps the imported state, while the same server with another school drops it.
    const std::optional<QString> storedServer = valueOf(stored, QStringLiteral("server"));
    const std::optional<QString> storedSchool = valueOf(stored, QStringLiteral("school"));
    // Only another school throws the imported future away. With nothing stored (the first
    // connection, or the first after a sign-in, whose keychain starts empty) the lessons the account
    // synchronised belong to no other school: deleting them would delete them on every device.
    const bool connectionChanged =
        (storedServer || storedSchool)
        && (storedServer != std::optional<QString>(server) || storedSchool != std::optional<QString>(school));
    // The person id is saved as empty because it belongs to the former login; authenticate fills
    // it in after the next successful one. If saving throws, the imported state stays untouched.
    auto saving = self->m_c.secureStorage->saveWebUntisData(server, school, username, password, std::nullopt);
    co_await std::move(saving);
    if (connectionChanged) {
        co_await self->invalidateDerivedState();
    }
}

QCoro::Task<void> WebUntisSyncService::clearCredentials()
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    auto deleting = self->m_c.secureStorage->deleteWebUntisData();
    co_await std::move(deleting);
    // Unlike updateCredentials this drops the imported state without comparing anything, as no
    // connection remains that it could belong to.
    co_await self->invalidateDerivedState();
}

QCoro::Task<void> WebUntisSyncService::invalidateDerivedState()
{
    const auto syncState = m_c.syncState;
    const auto lessons = m_c.lessons;
    const auto clock = m_c.clock;
    // Both steps share one try: if clearing the sync state throws, the lessons are not removed
    // either. The failure is only logged, so the callers finish normally with the credentials
    // already changed.
    try {
        auto clearing = syncState->clearAll();
        co_await std::move(clearing);
        // Lessons before today stay: they are the past the teacher kept records for.
        const DaySpan fromToday(clock->now().toLocalDay(), AppConstants::maxDbDate());
        auto removing = lessons->clearLessonsInRange(fromToday);
        co_await std::move(removing);
    } catch (...) {
        AppLogger::warn(QStringLiteral("WebUntis-Zustands-Invalidierung unvollständig (Best-Effort)"),
                        LogArea::webuntis, std::current_exception());
    }
}

QCoro::Task<UntisSessionHandle> WebUntisSyncService::authenticate()
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    auto reading = self->m_c.secureStorage->getWebUntisData();
    const QMap<QString, std::optional<QString>> data = co_await std::move(reading);
    const std::optional<QString> server = valueOf(data, QStringLiteral("server"));
    const std::optional<QString> school = valueOf(data, QStringLiteral("school"));
    const std::optional<QString> username = valueOf(data, QStringLiteral("username"));
    const std::optional<QString> password = valueOf(data, QStringLiteral("password"));
    // The exception stands for "not configured": concludeFailure turns it into UntisNotConfigured
    // without reporting an error. Server, school and password must be present but are not tested
    // for being empty; only the username is.
    if (!server || !school || !username || !password || username->isEmpty()) {
        throw WebUntisSyncException();
    }
    auto login = self->m_c.gateway->authenticate(*server, *school, *username, *password);
    co_await std::move(login);
    // If the session ended while the login ran, nothing is written back to the storage.
    if (self->m_c.life->alive()) {
        // The teacher may have changed or removed the credentials during the login: the person id
        // goes only to the values it belongs to, never bringing back old ones.
        auto rereading = self->m_c.secureStorage->getWebUntisData();
        const QMap<QString, std::optional<QString>> now = co_await std::move(rereading);
        const bool unchanged = valueOf(now, QStringLiteral("server")) == server
                               && valueOf(now, QStringLiteral("school")) == school
                               && valueOf(now, QStringLiteral("username")) == username
                               && valueOf(now, QStringLiteral("password")) == password;
        // Asked a second time because rereading the storage suspended, and the session may have
        // ended in between.
        if (unchanged && self->m_c.life->alive()) {
            std::optional<QString> personId;
            // Without an id from the gateway the empty value is saved, which replaces an id stored
            // earlier.
            if (const std::optional<qint64> id = self->m_c.gateway->personId()) {
                personId = QString::number(*id);
            }
            auto saving = self->m_c.secureStorage->saveWebUntisData(*server, *school, *username, *password, personId);
            co_await std::move(saving);
        }
    }
    // The handle takes the school first and then the server, the reverse of the gateway's argument
    // order. Both are strings, so the compiler does not notice a swap.
    co_return UntisSessionHandle{*school, *server};
}

void logUnboundSyncPauseOnce()
{
    // exchange returns the previous value, so exactly one caller sees false and logs, even when
    // several threads arrive together. The flag lasts as long as the process.
    static std::atomic<bool> logged = false;
    if (!logged.exchange(true)) {
        AppLogger::debug(QStringLiteral("Keine Sync-Pause gebunden – WebUntis pausiert nichts und startet keinen Sync"),
                         LogArea::webuntis);
    }
}

std::function<bool()> WebUntisSyncService::aliveCheck() const
{
    // Captures the life object instead of the service, so a use case can keep asking without
    // depending on this.
    return [life = m_c.life] { return life->alive(); };
}

QCoro::Task<UntisSyncResult> WebUntisSyncService::syncTeacherTimetable(bool force,
                                                                       std::optional<CalendarDay> targetDate)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    if (!self->m_c.life->alive()) {
        co_return UntisSessionEnded{};
    }
    // The check is optional and runs before planning, so a read-only account causes no request at
    // all.
    if (self->m_c.isReadonly && self->m_c.isReadonly()) {
        AppLogger::debug(QStringLiteral("WebUntis-Sync im Readonly-Modus übersprungen (kein API-Call)"),
                         LogArea::webuntis);
        co_return UntisReadonly{};
    }
    // Taken once for the whole call: the same instant decides which weeks are due, goes into the
    // receipts and marks failed weeks.
    const Instant now = self->m_c.clock->now();
    const CalendarDay today = now.toLocalDay();
    // Without a target day the current week is meant; any day of a week leads to the same start.
    const CalendarDay containing = targetDate.value_or(today).startOfWeek();
    // Shared with planAndSync, which fills it while it runs. When that throws, the list still
    // tells which weeks this call claimed.
    const auto claimed = std::make_shared<QList<CalendarDay>>();
    // Frees only the weeks this call claimed itself. It has to run on every way out, because
    // planAndSync skips a week in flight even when forced.
    const auto release = [&self, &claimed] {
        for (const CalendarDay week : std::as_const(*claimed)) {
            self->m_inFlightWeeks.erase(week);
        }
    };

    // A handler may not contain co_await, so the exception is kept here and dealt with after the
    // try block, where concludeFailure can suspend.
    std::exception_ptr failure;
    std::optional<UntisSyncResult> result;
    try {
        auto syncing = self->planAndSync(force, containing, today, now, claimed);
        result.emplace(co_await std::move(syncing));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The mark carries the start of the call, not the moment of failure. A sync begun at
        // 10:00:00 that fails at 10:00:20 lets its weeks be tried again from 10:01:00.
        for (const CalendarDay week : std::as_const(*claimed)) {
            self->m_failedWeeks.insert(week, now);
        }
        // A write refused by a read-only database is an expected end, so it is neither reported
        // nor returned as a failure.
        if (isReadonlyDbException(failure)) {
            AppLogger::debug(QStringLiteral("WebUntis-Persist im Readonly-Modus übersprungen"), LogArea::webuntis);
            result.emplace(UntisReadonly{});
        } else {
            // concludeFailure writes to the storage and may throw itself. The weeks must be freed
            // before that exception leaves, or later syncs would pass over them.
            try {
                auto concluding = self->concludeFailure(failure, QStringLiteral("Abgleich"));
                result.emplace(co_await std::move(concluding));
            } catch (...) {
                release();
                throw;
            }
        }
    }
    release();
    // Each path that reaches this line has filled the result: the sync itself, the read-only case
    // or concludeFailure.
    co_return std::move(*result);
}

QCoro::Task<UntisSyncResult> WebUntisSyncService::planAndSync(bool force, CalendarDay containing, CalendarDay today,
                                                              Instant now, std::shared_ptr<QList<CalendarDay>> claimed)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    auto reading = self->m_c.bounds->readConfigSet();
    const SchoolYearConfigSet configSet = co_await std::move(reading);
    const SchoolYearScope scope = configSet.containing(containing).scope;

    QList<CalendarDay> candidates;
    // Weeks in flight are dropped first, and force does not change that. A failed week waits 60
    // seconds unless forced: one marked 10:00:00 is skipped at 10:00:59 and taken at 10:01:00,
    // since the comparison includes equality.
    for (const CalendarDay week : UntisSyncPolicy::candidateWeeksFor(containing, today)) {
        if (self->m_inFlightWeeks.contains(week)) {
            continue;
        }
        const auto failed = self->m_failedWeeks.constFind(week);
        if (force || failed == self->m_failedWeeks.cend() || failed->plus(std::chrono::seconds(60)) <= now) {
            candidates.append(week);
        }
    }
    // Nothing is left to try, because the weeks are in flight or still waiting after a failure.
    // The result has no time, as no markers were read.
    if (candidates.isEmpty()) {
        co_return UntisFresh{};
    }
    auto markerReading = self->m_c.syncState->getWeekMarkers(candidates);
    const QMap<CalendarDay, Instant> markers = co_await std::move(markerReading);
    const QList<UntisFetchWindow> windows = UntisSyncPolicy::planFetchWindows(candidates, force, markers, now, scope);
    if (windows.isEmpty()) {
        // Carries the marker of the requested week, or no time when that week has none.
        co_return UntisFresh{markers.contains(containing) ? std::optional(markers.value(containing)) : std::nullopt};
    }
    for (const UntisFetchWindow& window : windows) {
        for (const CalendarDay week : window.weeks) {
            // Another call may have claimed it while this one read the markers.
            if (self->m_inFlightWeeks.insert(week).second) {
                claimed->append(week);
            }
        }
    }
    // A plain lambda that forwards to a member coroutine: the arguments are copied into that
    // coroutine's frame, so the closure need not outlive the call.
    Body<UntisSyncResult> body = [self, force, label = scope.label, windows, now](UntisSessionHandle handle) {
        return self->syncWindows(handle, force, label, windows, now);
    };
    auto running = self->runSyncSession<UntisSyncResult>(std::move(body));
    co_return co_await std::move(running);
}

QCoro::Task<UntisSyncResult> WebUntisSyncService::syncWindows(UntisSessionHandle handle, bool force, QString label,
                                                              QList<UntisFetchWindow> windows, Instant now)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    // Needs the open session and comes before the metadata, which is asked for by this id. Without
    // an id the sync still goes on.
    auto lookup = self->untisYearIdFor(handle.server, handle.school, label);
    const std::optional<qint64> yearId = co_await std::move(lookup);
    auto fetching = self->m_c.fetchMetadata->execute(handle.server, handle.school, force, self->aliveCheck(), yearId);
    const WebUntisMetadata metadata = co_await std::move(fetching);
    if (!self->m_c.life->alive()) {
        co_return UntisSessionEnded{};
    }
    // Checked before the first window, so that no lessons are fetched or written without a grid.
    if (!hasTimegrid(metadata)) {
        co_return UntisNoTimegrid{};
    }
    // Starts with the metadata's findings and grows with each window, so the result reports on the
    // whole sync.
    QList<UntisImportFinding> findings = metadata.findings;
    for (const UntisFetchWindow& window : windows) {
        const UntisImportReceipt receipt{window.weeks, now, true};
        auto range = self->fetchAndPersistRange(handle, metadata, window.span, receipt);
        const RangeResult done = co_await std::move(range);
        findings.append(done.findings);
        // Stops at once and leaves the remaining windows unfetched; what earlier windows wrote
        // stays.
        if (!done.written) {
            co_return UntisSessionEnded{};
        }
        // The window is written, so an older failure must no longer hold its weeks back.
        for (const CalendarDay week : window.weeks) {
            self->m_failedWeeks.remove(week);
        }
    }
    co_return UntisFetched{findings};
}

QCoro::Task<WebUntisSyncService::RangeResult>
WebUntisSyncService::fetchAndPersistRange(UntisSessionHandle handle, WebUntisMetadata metadata, DaySpan span,
                                          UntisImportReceipt receipt, bool stopAtCrossYear)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    AppLogger::debug(QStringLiteral("Starte Fetch ") + span.toString(), LogArea::webuntis);
    // walkYear asks to stop when WebUntis gave no dates for the year; syncWindows leaves the
    // choice to the default.
    const FetchTeacherTimetableUseCase::CrossYear crossYear =
        stopAtCrossYear ? FetchTeacherTimetableUseCase::CrossYear::stop : FetchTeacherTimetableUseCase::CrossYear::walk;
    auto fetching =
        self->m_c.fetchTimetable->execute(handle.server, handle.school, span.start(), span.end(), metadata, crossYear);
    // If the fetch throws, persisting is never reached, so nothing of this span is written.
    const UntisFetchOutcome outcome = co_await std::move(fetching);
    // Taken now: a long import may pass midnight.
    const CalendarDay orphanFloor = UntisSyncPolicy::freshZoneStart(self->m_c.clock->now().toLocalDay());
    auto persisting = self->m_c.persist->execute(outcome, span, orphanFloor, receipt, self->aliveCheck());
    const bool written = co_await std::move(persisting);
    co_return RangeResult{outcome.findings, written};
}

QCoro::Task<std::optional<qint64>> WebUntisSyncService::untisYearIdFor(QString server, QString school, QString label)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    const QString key = yearKey(server, school, label);
    // The cache holds only ids WebUntis really gave. A year without one is asked for again at the
    // next sync, so an id that appears later is picked up.
    if (const auto cached = self->m_yearIds.constFind(key); cached != self->m_yearIds.cend()) {
        co_return *cached;
    }
    // Without a start year there is nothing to ask for, so an unreadable label costs no request.
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    if (!parsed) {
        co_return std::nullopt;
    }
    try {
        auto asking = self->m_c.gateway->getSchoolYearDates(server, school, parsed->startYear);
        const UntisSchoolYearDates dates = co_await std::move(asking);
        if (dates.schoolyearId) {
            self->m_yearIds.insert(key, *dates.schoolyearId);
        }
        co_return dates.schoolyearId;
    } catch (const UntisGatewayException&) {
        // Only gateway exceptions end here, since the id is optional for the sync; others pass on
        // to the caller.
        AppLogger::warn(QStringLiteral("WebUntis-Jahres-ID für ") + label + QStringLiteral(" nicht auflösbar"),
                        LogArea::webuntis, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<UntisSyncResult> WebUntisSyncService::concludeFailure(std::exception_ptr error, QString label)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    // Comes first because an ending session can make running calls fail; those errors are neither
    // reported nor stored.
    if (!self->m_c.life->alive()) {
        AppLogger::debug(QStringLiteral("WebUntis-") + label + QStringLiteral(" endet mit der Sitzung"),
                         LogArea::webuntis);
        co_return UntisSessionEnded{};
    }
    if (isA<WebUntisSyncException>(error)) {
        AppLogger::debug(QStringLiteral("Kein WebUntis konfiguriert – ") + label + QStringLiteral(" übersprungen"),
                         LogArea::webuntis);
        co_return UntisNotConfigured{};
    }
    // A cross-year exception or an error without a code gives no rejection and so ends as
    // UntisFailed, with the original exception kept for the caller.
    const std::optional<UntisRejection> rejection = rejectionOf(error);
    // Reported before anything is stored, so the log entry exists even if storing the rejection
    // throws.
    report(label, error);
    if (!rejection) {
        co_return UntisFailed{error};
    }
    // These two kinds are returned but not stored, so lastRejection does not bring them up later.
    // The other kinds are kept with the current time.
    if (rejection->kind != UntisRejectionKind::serverError && rejection->kind != UntisRejectionKind::dateNotAllowed) {
        auto storing = self->m_c.syncState->setRejection(*rejection, self->m_c.clock->now());
        co_await std::move(storing);
    }
    co_return UntisRejected{*rejection};
}

QCoro::Task<UntisSyncResult> WebUntisSyncService::fetchTimegrid()
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    if (!self->m_c.life->alive()) {
        co_return UntisSessionEnded{};
    }
    if (self->m_c.isReadonly && self->m_c.isReadonly()) {
        co_return UntisReadonly{};
    }
    Body<UntisSyncResult> body = [self](UntisSessionHandle handle) -> QCoro::Task<UntisSyncResult> {
        // Takes self and handle as parameters for the same reason as in testCredentials: they must
        // live in the coroutine frame.
        return [](std::shared_ptr<WebUntisSyncService> self,
                  UntisSessionHandle handle) -> QCoro::Task<UntisSyncResult> {
            auto fetching =
                self->m_c.fetchMetadata->execute(handle.server, handle.school, true, self->aliveCheck(), std::nullopt);
            const WebUntisMetadata metadata = co_await std::move(fetching);
            if (!self->m_c.life->alive()) {
                co_return UntisSessionEnded{};
            }
            if (!hasTimegrid(metadata)) {
                co_return UntisNoTimegrid{};
            }
            co_return UntisFetched{metadata.findings, metadata.timegridUnits};
        }(self, handle);
    };
    // Kept for after the handler, as concludeFailure has to be awaited.
    std::exception_ptr failure;
    try {
        auto running = self->withSession<UntisSyncResult>(std::move(body));
        co_return co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (isReadonlyDbException(failure)) {
        co_return UntisReadonly{};
    }
    auto concluding = self->concludeFailure(failure, QStringLiteral("Raster-Abruf"));
    co_return co_await std::move(concluding);
}

QCoro::Task<std::optional<UntisSchoolYearDates>> WebUntisSyncService::fetchSchoolYearDates(int startYear)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    Body<UntisSchoolYearDates> body = [self, startYear](UntisSessionHandle handle) {
        return self->m_c.gateway->getSchoolYearDates(handle.server, handle.school, startYear);
    };
    // Failures in here end as an empty result. Missing credentials are not even logged, coded
    // refusals and foreign errors go through the usual report, and a gateway error without a code
    // is only a warning.
    try {
        auto running = self->withSession<UntisSchoolYearDates>(std::move(body));
        std::optional<UntisSchoolYearDates> dates(co_await std::move(running));
        co_return dates;
    } catch (const WebUntisSyncException&) {
    } catch (const UntisGatewayException& refusal) {
        if (refusal.code()) {
            self->reportUnlessEnded(QStringLiteral("Schuljahrtermine"), std::current_exception());
        } else {
            AppLogger::warn(QStringLiteral("WebUntis-Schuljahrtermine nicht ladbar"), LogArea::webuntis,
                            std::current_exception());
        }
    } catch (...) {
        self->reportUnlessEnded(QStringLiteral("Schuljahrtermine"), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<FullYearImport> WebUntisSyncService::syncFullYear(QString label, UntisProgress onProgress,
                                                              SchoolYearConfigSet configSet)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    const CalendarDay today = self->m_c.clock->now().toLocalDay();
    const DaySpan localSpan = localSpanOf(configSet, label, today);
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    // With a label that does not parse, the configured year containing today stands in, matching
    // the fallback of localSpanOf. That year's own label must parse, as it is used without a test.
    const int startYear =
        parsed ? parsed->startYear : SchoolYearLabel::tryParse(configSet.containing(today).label)->startYear;
    // The body can only return a bool, so walkYear leaves the origin and span in this shared
    // holder.
    const auto result = std::make_shared<std::optional<FullYearImport>>();
    Body<bool> body = [self, label, startYear, localSpan, onProgress, result](UntisSessionHandle handle) {
        return self->walkYear(handle, label, startYear, localSpan, onProgress, result);
    };
    std::exception_ptr failure;
    try {
        auto running = self->runSyncSession<bool>(std::move(body));
        // The bool is dropped: this method also returns normally when walkYear stopped because the
        // session ended. The caller must ask about the session itself, as
        // analyzeMissingClassesForYear does.
        co_await std::move(running);
    } catch (const WebUntisSyncException&) {
        // Missing credentials and gateway errors go to the caller unreported; other exceptions
        // become SyncFailed with the local span.
        throw;
    } catch (const UntisGatewayException&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        self->reportUnlessEnded(QStringLiteral("Jahres-Abgleich"), failure);
        co_return FullYearImport{SyncFailed{failure}, localSpan};
    }
    // Empty when the session run finished without walkYear getting as far as fixing its window.
    if (!*result) {
        const std::exception_ptr none =
            std::make_exception_ptr(StateError(QStringLiteral("Sync ohne Jahresabfrage beendet")));
        co_return FullYearImport{SyncFailed{none}, localSpan};
    }
    co_return std::as_const(**result);
}

QCoro::Task<bool> WebUntisSyncService::walkYear(UntisSessionHandle handle, QString label, int startYear,
                                                DaySpan localSpan, UntisProgress onProgress,
                                                std::shared_ptr<std::optional<FullYearImport>> result)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    // The local span and an unknown year hold until WebUntis answers. A gateway error leaves both
    // in place, and the import goes on within the local bounds.
    DaySpan span = localSpan;
    WindowOrigin origin = YearUnknownAtUntis{};
    std::optional<qint64> yearId;
    try {
        auto asking = self->m_c.gateway->getSchoolYearDates(handle.server, handle.school, startYear);
        const UntisSchoolYearDates dates = co_await std::move(asking);
        span = dates.span;
        origin = FromWebUntis{};
        yearId = dates.schoolyearId;
        if (yearId) {
            // Stored under the same key untisYearIdFor reads, which spares the weekly sync its own
            // request.
            self->m_yearIds.insert(yearKey(handle.server, handle.school, label), *yearId);
        }
    } catch (const UntisGatewayException&) {
        AppLogger::warn(QStringLiteral("WebUntis-Schuljahrtermine für ") + label
                            + QStringLiteral(" nicht ladbar – nutze lokale Grenzen (") + localSpan.start().toIso()
                            + QStringLiteral("–") + localSpan.end().toIso() + QStringLiteral(")"),
                        LogArea::webuntis, std::current_exception());
    }
    const bool yearUnknown = std::holds_alternative<YearUnknownAtUntis>(origin);
    // Set before any lessons are fetched, so an early return still reports which span was used and
    // where it came from.
    result->emplace(FullYearImport{origin, span});

    const CalendarDay first = span.start();
    const CalendarDay last = span.end();
    const int64_t days = first.daysUntil(last);
    // Rounds up to whole 28-day chunks: 365 days give (365 + 27) / 28 = 14, thirteen full chunks
    // and one of a single day. The lower bound of 1 keeps the divisor for the progress from being
    // 0.
    const int64_t chunks = std::max<int64_t>(1, (days + 27) / 28);
    progress(onProgress, 0.0, QStringLiteral("Bereite WebUntis Synchronisation vor…"));
    AppLogger::debug(QStringLiteral("Starte Full-Year-Fetch ") + first.toIso() + QStringLiteral("–") + last.toIso(),
                     LogArea::webuntis);
    auto fetching = self->m_c.fetchMetadata->execute(handle.server, handle.school, true, self->aliveCheck(), yearId);
    const WebUntisMetadata metadata = co_await std::move(fetching);
    if (!self->m_c.life->alive()) {
        co_return false;
    }
    // One time for all chunks, so weeks imported at the start and the end of a long run carry the
    // same stamp.
    const Instant syncedAt = self->m_c.clock->now();
    std::set<CalendarDay> named;
    CalendarDay cursor = first;
    int64_t chunk = 0;
    // The end of a span is exclusive: the next chunk starts on the day the last one ended, so no
    // day is skipped or fetched twice. An empty span skips the loop.
    while (cursor < last) {
        const CalendarDay end = std::min(cursor.addDays(28), last);
        ++chunk;
        // Reported before the chunk is loaded: with 14 chunks the first shows 1/14 and the last
        // already 1.0 while it is still being fetched.
        progress(onProgress, static_cast<double>(chunk) / static_cast<double>(chunks),
                 QStringLiteral("Lade Stundenplan für ") + germanMonth(cursor.month()) + QStringLiteral("…"));
        QList<CalendarDay> weeks;
        // Measured from the start of the year, not of the chunk. If the year starts on a
        // Wednesday, the first chunk ends on one too and cuts a week in two; that week is named
        // only with the second chunk, when both parts are there. Weeks named earlier turn up again
        // and are filtered out.
        for (const CalendarDay week : UntisSyncPolicy::weeksFullyCovered(DaySpan(first, end))) {
            if (!named.contains(week)) {
                weeks.append(week);
            }
        }
        const UntisImportReceipt receipt{weeks, syncedAt, false};
        RangeResult done;
        try {
            auto range = self->fetchAndPersistRange(handle, metadata, DaySpan(cursor, end), receipt, yearUnknown);
            done = co_await std::move(range);
        } catch (const UntisGatewayException& refusal) {
            // Two forms of the same answer: a cross-year exception, or a coded refusal of the
            // date.
            const bool outsideYears =
                dynamic_cast<const UntisCrossYearException*>(&refusal) != nullptr
                || UntisRejection::ofCode(refusal.code()).kind == UntisRejectionKind::dateNotAllowed;
            // When WebUntis did give the dates, such a refusal is a real error and must not pass
            // for the end of the year.
            if (!yearUnknown || !outsideYears) {
                throw;
            }
            // WebUntis knows no year here: every further request would be refused as well.
            AppLogger::debug(QStringLiteral("WebUntis kennt das Schuljahr ") + label
                                 + QStringLiteral(" nicht – Full-Year-Fetch beendet"),
                             LogArea::webuntis);
            // Ends as a finished walk. The origin in the holder still says the year is unknown,
            // from which the analysis draws its answer.
            co_return true;
        }
        if (!done.written) {
            co_return false;
        }
        // Done only after the chunk is written, so a week counts as named only once its receipt
        // went through.
        named.insert(weeks.cbegin(), weeks.cend());
        cursor = end;
    }
    co_return true;
}

QCoro::Task<ImportAnalysis> WebUntisSyncService::analyzeMissingClassesForYear(QString label, UntisProgress onProgress)
{
    const std::shared_ptr<WebUntisSyncService> self = shared_from_this();
    std::optional<SchoolYearConfigSet> configSet;
    std::exception_ptr readFailure;
    // Kept apart from the main try: without the configured years there is no span to fall back on,
    // so a failed read ends the analysis.
    try {
        auto reading = self->m_c.bounds->readConfigSet();
        configSet.emplace(co_await std::move(reading));
    } catch (...) {
        readFailure = std::current_exception();
    }
    if (readFailure) {
        if (!self->m_c.life->alive()) {
            co_return ImportSessionEnded{};
        }
        co_return ImportFailure{readFailure};
    }
    try {
        const CalendarDay today = self->m_c.clock->now().toLocalDay();
        std::optional<FullYearImport> imported;
        // A gateway error becomes a failed import over the local span, so that lessons already
        // stored can still be analysed.
        try {
            auto importing = self->syncFullYear(label, onProgress, *configSet);
            imported.emplace(co_await std::move(importing));
        } catch (const UntisGatewayException&) {
            self->reportUnlessEnded(QStringLiteral("Jahres-Abgleich"), std::current_exception());
            imported.emplace(
                FullYearImport{SyncFailed{std::current_exception()}, localSpanOf(*configSet, label, today)});
        }
        // Needed although nothing was thrown, because syncFullYear also returns normally when the
        // session ended midway.
        if (!self->m_c.life->alive()) {
            co_return ImportSessionEnded{};
        }
        const DaySpan span = imported->span;
        auto asking = self->m_c.lessons->hasLessonsInRange(span);
        const bool stored = co_await std::move(asking);
        // A failed sync is fatal only when the span holds no lessons; otherwise the analysis goes
        // on with what is stored and logs the cause.
        if (const auto* failed = std::get_if<SyncFailed>(&imported->origin)) {
            if (!stored) {
                co_return ImportFailure{failed->error};
            }
            AppLogger::warn(QStringLiteral("WebUntis-Sync fehlgeschlagen – Analyse auf lokalem Stand (") + label
                                + QStringLiteral(")"),
                            LogArea::webuntis, failed->error);
        }
        // Holds only if nothing is stored and the label is a readable year. In the other cases the
        // class analysis still gives the more useful answer.
        if (std::holds_alternative<YearUnknownAtUntis>(imported->origin) && SchoolYearLabel::tryParse(label)
            && !stored) {
            co_return ImportYearUnknown{label};
        }
        auto analysing = self->m_c.importableClasses->execute(label, span);
        const QList<ImportableClass> candidates = co_await std::move(analysing);
        if (!candidates.isEmpty()) {
            co_return ImportCandidates{candidates};
        }
        // No candidates can mean two things: with lessons stored there is nothing left to link,
        // without them there was nothing to look at.
        if (stored) {
            co_return ImportAllLinked{};
        }
        co_return ImportNoLessons{span};
    } catch (const WebUntisSyncException&) {
        // Passed on whatever the state of the session, so the caller can tell missing credentials
        // from a failed import.
        throw;
    } catch (...) {
        // While the session lives the error belongs to the caller; after its end it is dropped and
        // the result below says so.
        if (self->m_c.life->alive()) {
            throw;
        }
    }
    co_return ImportSessionEnded{};
}

void WebUntisSyncService::report(const QString& label, std::exception_ptr error)
{
    const std::optional<UntisRejection> rejection = rejectionOf(error);
    bool expected = isExpectedTrouble(error);
    // For a coded refusal its kind alone decides and replaces the general check: other and
    // appRequest are logged as errors, the remaining kinds as warnings.
    if (rejection) {
        expected = rejection->kind != UntisRejectionKind::other && rejection->kind != UntisRejectionKind::appRequest;
    }
    if (expected) {
        AppLogger::warn(QStringLiteral("WebUntis-") + label + QStringLiteral(" nicht möglich"), LogArea::webuntis,
                        std::move(error));
        return;
    }
    std::optional<Diagnostic> diagnostic;
    if (rejection) {
        // The code can be read without a test because rejectionOf builds a rejection only from an
        // exception that carries one.
        diagnostic = Diagnostic::untis(*rejection->code, nameOf(rejection->kind));
    }
    AppLogger::error(QStringLiteral("WebUntis-") + label + QStringLiteral(" fehlgeschlagen"), LogArea::webuntis,
                     std::move(error), std::nullopt, std::move(diagnostic));
}

void WebUntisSyncService::reportUnlessEnded(const QString& label, std::exception_ptr error) const
{
    // Errors that come after the end of the session get a debug line only, so signing out during a
    // request raises no warning or error.
    if (!m_c.life->alive()) {
        AppLogger::debug(QStringLiteral("WebUntis-") + label + QStringLiteral(" endet mit der Sitzung"),
                         LogArea::webuntis);
        return;
    }
    report(label, std::move(error));
}

}  // namespace sorvantik
