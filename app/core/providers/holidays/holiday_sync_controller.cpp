/*
 * Brings the holidays of a school year into the cache for the region currently selected in the
 * settings. The ensure functions ask the cache first and go on to the sync path on a miss; that
 * path joins a running download of the same key or starts one, and every waiter gets the same
 * outcome. Failures of a sync become outcome values, while failed reads before it are thrown by
 * the ensure functions as long as the session lives. The table of running downloads has no lock,
 * so all calls belong on one thread.
 */
#include "app/core/providers/holidays/holiday_sync_controller.h"

#include "app/core/network/no_answer.h"
#include "app/core/network/failures/unauthorized_exception.h"
#include "app/core/providers/holidays/holiday_service_exception.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/core/school_year/school_year_label.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/settings/region_selection.h"

#include <QCoroSignal>

namespace sorvantik {

namespace {

using Deps = HolidaySyncController::Deps;
using InFlight = QHash<QString, std::shared_ptr<HolidayDownload>>;

bool alive(const Deps& deps)
{
    return deps.life->alive();
}

// Read anew for each call, so a changed region counts from the next sync on.
QCoro::Task<RegionSelection> currentRegion(std::shared_ptr<Deps> deps)
{
    auto reading = deps->settings->getSettings();
    const QList<AppSettingEntity> rows = co_await std::move(reading);
    co_return RegionSelection::fromSettings(rows);
}

HolidaySyncOutcome failureOutcome(const Deps& deps, std::exception_ptr error)
{
    // Comes before the error is looked at: once the session is over, any failure counts as its end
    // and is logged at debug level only.
    if (!alive(deps)) {
        AppLogger::debug(QStringLiteral("Ferien-Abruf endet mit der Sitzung"), LogArea::holidays);
        return HolidaySyncOutcome::sessionEnded;
    }
    HolidaySyncOutcome outcome = HolidaySyncOutcome::networkError;
    // Decides the log level alone. An error of an unlisted type keeps the outcome networkError,
    // but is a warning only if noAnswerReached accepts it.
    bool expected = true;
    try {
        std::rethrow_exception(error);
    } catch (const ReadonlyModeException&) {
        outcome = HolidaySyncOutcome::readonly;
    } catch (const UnauthorizedException&) {
        outcome = HolidaySyncOutcome::unauthorized;
    } catch (const HolidayServiceException& service) {
        // A 404 gives unknownRegion; any other status carried here, such as 503, gives
        // serviceUnavailable.
        outcome =
            service.statusCode() == 404 ? HolidaySyncOutcome::unknownRegion : HolidaySyncOutcome::serviceUnavailable;
    } catch (...) {
        expected = noAnswerReached(error);
    }
    if (expected) {
        AppLogger::warn(QStringLiteral("Ferien-Sync nicht möglich (") + nameOf(outcome) + u')', LogArea::holidays,
                        error);
    } else {
        AppLogger::error(QStringLiteral("Fehler beim Ferien-Sync"), LogArea::holidays, error);
    }
    return outcome;
}

// One school year's download into the cache.
QCoro::Task<HolidaySyncOutcome> download(std::shared_ptr<Deps> deps, RegionSelection region, QString label)
{
    const auto parsed = SchoolYearLabel::tryParse(label);
    if (!parsed) {
        co_return HolidaySyncOutcome::invalidYear;
    }
    std::exception_ptr failure;
    try {
        auto readingBounds = deps->bounds->readConfigSet();
        const SchoolYearConfigSet configs = co_await std::move(readingBounds);
        const DaySpan window = configs.of(label).holidayFetchWindow();
        auto fetching = deps->remote->fetchHolidays(region.country, region.region, window.start(), window.end());
        const QList<HolidayFetchResult> holidays = co_await std::move(fetching);
        // The session may have ended during the fetch, so this check has to stand between the
        // fetch and the first write.
        if (!alive(*deps)) {
            AppLogger::debug(QStringLiteral("Ferien-Abruf verworfen: Die Sitzung endete während des Abrufs"),
                             LogArea::holidays);
            co_return HolidaySyncOutcome::sessionEnded;
        }
        // The cache is replaced before the hidden spans are cleaned up. If the cleanup throws, the
        // new cache entries are already written although the outcome reports a failure.
        auto replacing = deps->store->replaceCache(region.country, region.region, label, holidays);
        co_await std::move(replacing);
        // The spans of this answer. Hidden spans inside the window that are not among them are
        // removed as orphans.
        QSet<QString> keys;
        for (const HolidayFetchResult& holiday : holidays) {
            keys.insert(holiday.key());
        }
        auto cleaning = deps->store->removeOrphanedSuppressed(window, keys);
        co_await std::move(cleaning);
        co_return HolidaySyncOutcome::ok;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failureOutcome(*deps, failure);
}

// Runs the download and hands its outcome to everyone waiting; never throws.
QCoro::Task<void> runShared(std::shared_ptr<Deps> deps, std::shared_ptr<InFlight> inFlight, QString key,
                            std::shared_ptr<HolidayDownload> shared, RegionSelection region, QString label)
{
    HolidaySyncOutcome outcome = HolidaySyncOutcome::networkError;
    try {
        auto running = download(deps, region, label);
        outcome = co_await std::move(running);
    } catch (...) {
        outcome = failureOutcome(*deps, std::current_exception());
    }
    // The entry goes before the signal, so a caller that wakes up and syncs again starts a new
    // download instead of joining the finished one.
    if (inFlight->value(key) == shared) {
        inFlight->remove(key);
    }
    // Set before the signal, because the waiters dereference the outcome as soon as they resume.
    shared->outcome = outcome;
    Q_EMIT shared->finished();
}

QCoro::Task<HolidaySyncOutcome> awaitShared(std::shared_ptr<HolidayDownload> shared)
{
    // A download can finish before anyone waits for it. Its signal is then already gone, and
    // waiting for it would never end. The parameter keeps the emitter alive during the wait.
    if (!shared->outcome) {
        co_await qCoro(shared.get(), &HolidayDownload::finished);
    }
    co_return *shared->outcome;
}

// An empty result means that the session has ended; a failure while it still lives is passed on to
// the caller.
QCoro::Task<std::optional<SchoolYearConfigSet>> configSetWhileAlive(std::shared_ptr<Deps> deps)
{
    if (!alive(*deps)) {
        co_return std::nullopt;
    }
    try {
        auto reading = deps->bounds->readConfigSet();
        SchoolYearConfigSet configs = co_await std::move(reading);
        co_return configs;
    } catch (...) {
        if (alive(*deps)) {
            throw;
        }
    }
    co_return std::nullopt;
}

// Parameters, not members: the controller may go while a call waits.
QCoro::Task<HolidaySyncOutcome> syncShared(std::shared_ptr<Deps> deps, std::shared_ptr<InFlight> inFlight,
                                           QString label)
{
    if (!alive(*deps)) {
        co_return HolidaySyncOutcome::sessionEnded;
    }
    std::optional<RegionSelection> region;
    std::exception_ptr failure;
    try {
        auto reading = currentRegion(deps);
        region = co_await std::move(reading);
    } catch (...) {
        failure = std::current_exception();
    }
    // The region is empty exactly when the read threw, so the failure is set here.
    if (!region) {
        co_return failureOutcome(*deps, failure);
    }
    // For Lower Saxony in 2025/26 the key is "DE|NI|25/26".
    const QString key = region->country + u'|' + region->region + u'|' + label;
    std::shared_ptr<HolidayDownload> shared = inFlight->value(key);
    if (!shared) {
        shared = std::make_shared<HolidayDownload>();
        // Inserted before the start, since the download may run to its end inside the next call.
        // Its removal would then come first, and an entry added later would stay and hand out an
        // old outcome.
        inFlight->insert(key, shared);
        // Eager: runs until its first wait; it ends by itself and never throws.
        detach(runShared(deps, inFlight, key, shared, *region, label), LogArea::holidays,
               QStringLiteral("Ferien-Abruf"));
    }
    auto waiting = awaitShared(shared);
    co_return co_await std::move(waiting);
}

// True only if a download was needed and succeeded. A cached year, an ended session and a failed
// download all give false.
QCoro::Task<bool> ensureShared(std::shared_ptr<Deps> deps, std::shared_ptr<InFlight> inFlight, QString label,
                               std::function<void()> onSyncStart)
{
    // Stays empty when the session has ended, which is kept apart from false, a year not yet
    // cached.
    std::optional<bool> cached;
    if (alive(*deps)) {
        try {
            auto reading = currentRegion(deps);
            const RegionSelection region = co_await std::move(reading);
            auto asking = deps->store->hasCache(region.country, region.region, label);
            cached = co_await std::move(asking);
        } catch (...) {
            if (alive(*deps)) {
                throw;
            }
        }
    }
    if (!cached || *cached) {
        co_return false;
    }
    // Reached only on a cache miss, so the caller hears of a start only when a sync really
    // follows. The callback may be empty.
    if (onSyncStart) {
        onSyncStart();
    }
    auto syncing = syncShared(deps, inFlight, label);
    const HolidaySyncOutcome outcome = co_await std::move(syncing);
    co_return outcome == HolidaySyncOutcome::ok;
}

QCoro::Task<void> ensureUpcoming(std::shared_ptr<Deps> deps, std::shared_ptr<InFlight> inFlight)
{
    auto reading = configSetWhileAlive(deps);
    const std::optional<SchoolYearConfigSet> configs = co_await std::move(reading);
    if (!configs) {
        co_return;
    }
    // On 1 October 2025 these are 25/26 and 26/27.
    const QString current = configs->labelOf(deps->today());
    const QString next = SchoolYearLabel::tryParse(current)->next().label();
    // One year after the other: the next is asked for once the current one is done. A failed
    // download only gives false and does not stop the second, but a thrown read error does.
    auto ensuringCurrent = ensureShared(deps, inFlight, current, {});
    co_await std::move(ensuringCurrent);
    auto ensuringNext = ensureShared(deps, inFlight, next, {});
    co_await std::move(ensuringNext);
}

}  // namespace

HolidaySyncController::HolidaySyncController(Deps deps)
    : m_deps(std::make_shared<Deps>(std::move(deps)))
    , m_inFlight(std::make_shared<InFlight>())
{
}

QCoro::Task<HolidaySyncOutcome> HolidaySyncController::syncHolidays(QString label)
{
    return syncShared(m_deps, m_inFlight, std::move(label));
}

QCoro::Task<bool> HolidaySyncController::ensureHolidaysFor(QString label, std::function<void()> onSyncStart)
{
    return ensureShared(m_deps, m_inFlight, std::move(label), std::move(onSyncStart));
}

QCoro::Task<void> HolidaySyncController::ensureUpcomingHolidays()
{
    return ensureUpcoming(m_deps, m_inFlight);
}

}  // namespace sorvantik
