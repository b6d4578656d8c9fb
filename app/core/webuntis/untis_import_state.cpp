/*
 * Derives the state of the WebUntis import from stored data, publishes it through providers and
 * carries out the user's timegrid and credentials actions. The rejection provider and the fallback
 * provider both build on the import provider, so invalidating that one after a credentials write
 * is enough to renew them. The timegrid fetch translates each outcome of the synchronisation port
 * into a German reason or into the units now stored.
 */
#include "app/core/webuntis/untis_import_state.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/timetable/own_timegrid_commands.h"
#include "app/core/timetable/providers.h"
#include "app/core/webuntis/untis_import_texts.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

// Credentials decide first: without them the state is orphaned if imported lessons remain and none
// otherwise, even when a refusal is still stored. With them a stored refusal means disrupted, and
// its absence live. The pointers are taken by value so that the coroutine keeps the queries alive
// across its suspensions.
QCoro::Task<UntisImport> deriveImport(std::shared_ptr<IWebUntisSyncQueries> untis,
                                      std::shared_ptr<IUntisLessonQueries> lessons)
{
    const std::optional<UntisCredentials> credentials = co_await untis->getStoredCredentials();
    const bool hasLessons = co_await lessons->hasAnyImportedLessons();
    const std::optional<UntisRejection> rejection = co_await untis->lastRejection();
    if (!credentials) {
        co_return hasLessons ? UntisImport::orphaned : UntisImport::none;
    }
    co_return rejection ? UntisImport::disrupted : UntisImport::live;
}

QCoro::Task<std::optional<UntisRejection>> rejectionWhenDisrupted(UntisImport state,
                                                                  std::shared_ptr<IWebUntisSyncQueries> untis)
{
    if (state != UntisImport::disrupted) {
        co_return std::nullopt;
    }
    // Reads the refusal again, so the result can be empty despite the disrupted state if it was
    // cleared in between.
    const std::optional<UntisRejection> rejection = co_await untis->lastRejection();
    co_return rejection;
}

const QString notPossibleNow = QStringLiteral("Der Abruf ist derzeit nicht möglich.");
const QString readonlyReason = QStringLiteral("Im Nur-Lese-Modus wird nichts abgerufen.");

UntisTimegridDeclined declined(const QString& reason)
{
    return UntisTimegridDeclined{reason};
}

}  // namespace

// Both watches run before the coroutine starts, so the ref itself is not needed after a
// suspension.
const FutureProvider<UntisImport> untisImportProvider(QStringLiteral("untisImportProvider"), [](Ref& ref) {
    return deriveImport(ref.watch(webUntisSyncQueriesProvider), ref.watch(untisLessonQueriesProvider));
});

// For callers that cannot wait: as long as no value is at hand, the answer is none, which then
// does not prove that nothing was imported.
const Provider<UntisImport> untisImportOrNoneProvider(QStringLiteral("untisImportOrNoneProvider"), [](Ref& ref) {
    const AsyncValue<UntisImport> state = ref.watch(untisImportProvider);
    const UntisImport* value = state.valueOrNull();
    return value != nullptr ? *value : UntisImport::none;
});

const FutureProvider<std::optional<UntisRejection>> untisRejectionProvider(
    QStringLiteral("untisRejectionProvider"), [](Ref& ref) -> QCoro::Task<std::optional<UntisRejection>> {
        const std::shared_ptr<IWebUntisSyncQueries> untis = ref.watch(webUntisSyncQueriesProvider);
        const AsyncValue<UntisImport> state = ref.watch(untisImportProvider);
        // An error counts only once loading has ended; during a reload the earlier error is held
        // back.
        if (state.hasError() && !state.isLoading()) {
            std::rethrow_exception(state.error());
        }
        // A value kept from before a reload is ignored as well: an old disrupted state shows no
        // refusal until it is confirmed.
        const UntisImport* value = state.isLoading() ? nullptr : state.valueOrNull();
        // Until the state is known there is nothing to show.
        return rejectionWhenDisrupted(value != nullptr ? *value : UntisImport::none, untis);
    });

// Each unsuccessful outcome returns early with its own reason, so the part after the last check
// handles a fetched grid or an outcome without one.
QCoro::Task<UntisTimegridFetch> fetchUntisTimegrid(UntisGridTakeOver takeFromUntis, std::shared_ptr<IWebUntisSync> sync,
                                                   std::shared_ptr<ITimegridQueries> timegrid)
{
    UntisSyncResult result;
    // Covers exceptions from the port itself; failures it has already concluded arrive as
    // UntisFailed and are handled below.
    try {
        result = co_await sync->fetchTimegrid();
    } catch (...) {
        AppLogger::warn(QStringLiteral("Raster-Abruf konnte nicht gestartet werden"), LogArea::webuntis,
                        std::current_exception());
        co_return declined(notPossibleNow);
    }
    if (std::holds_alternative<UntisSessionEnded>(result)) {
        co_return declined(notPossibleNow);
    }
    if (const auto* failed = std::get_if<UntisFailed>(&result)) {
        AppLogger::warn(QStringLiteral("Raster-Abruf fehlgeschlagen"), LogArea::webuntis, failed->error);
        co_return declined(QStringLiteral("Stundenraster konnte nicht abgerufen werden."));
    }
    if (std::holds_alternative<UntisReadonly>(result)) {
        co_return declined(readonlyReason);
    }
    if (const auto* rejected = std::get_if<UntisRejected>(&result)) {
        co_return declined(QStringLiteral("WebUntis lehnt den Abruf ab – ") + untisRejectionHint(rejected->rejection)
                           + u'.');
    }
    if (std::holds_alternative<UntisNotConfigured>(result)) {
        co_return declined(QStringLiteral("WebUntis ist nicht verbunden."));
    }
    if (std::holds_alternative<UntisNoTimegrid>(result)) {
        co_return declined(QStringLiteral("WebUntis lieferte kein Stundenraster."));
    }
    // Stays empty unless the result is UntisFetched, so the caller can tell that there is no
    // summary to show.
    std::optional<QString> summary;
    if (const auto* fetched = std::get_if<UntisFetched>(&result)) {
        summary = untisFindingsSummary(fetched->findings);
        // Only a grid in hand goes back to WebUntis: until then the teacher's own times stay hers.
        if (fetched->timegrid && !fetched->timegrid->empty()) {
            const WriteOutcome<> taken = co_await takeFromUntis(fetched->timegrid);
            // Tested before the general check, which would otherwise report a read-only refusal as
            // a failed save.
            if (std::holds_alternative<WriteReadonly>(taken)) {
                co_return declined(readonlyReason);
            }
            if (!isWriteOk(taken)) {
                co_return declined(QStringLiteral("Das Stundenraster aus WebUntis ließ sich nicht speichern."));
            }
        }
    }
    // Read back after the take-over, so the caller gets the units as stored, not as WebUntis
    // delivered them. If WebUntis sent no grid or an empty one, these are the units that were
    // there before.
    const TimegridUnitList units = co_await timegrid->getTimegrid();
    co_return UntisTimegridFetched{units, summary};
}

// Not a coroutine: it reads what it needs from the session at once and passes it on by value, so
// the fetch does not use the container afterwards.
QCoro::Task<UntisTimegridFetch> fetchUntisTimegrid(Container& session)
{
    const std::shared_ptr<OwnTimegridCommands> own = session.read(ownTimegridCommandsProvider);
    // Captures the shared pointer by value, which keeps the commands alive until the fetch has
    // called them.
    UntisGridTakeOver take = [own](TimegridUnitList units) { return own->takeFromUntis(std::move(units)); };
    return fetchUntisTimegrid(std::move(take), session.read(webUntisSyncPortProvider),
                              session.read(timegridQueriesProvider));
}

namespace {

// Invalidated through a guard: the container may be gone by the time the write ends.
QCoro::Task<WriteOutcome<>> invalidatingOnOk(Container& session, QCoro::Task<WriteOutcome<>> write)
{
    Container* container = &session;
    const WriteOutcome<> outcome = co_await std::move(write);
    if (isWriteOk(outcome) && !container->isDisposed()) {
        container->invalidate(untisImportProvider);
    }
    co_return outcome;
}

}  // namespace

// The command expects password, school, server, user name, a different order from this function's
// own. All four are strings, so the compiler would not notice a swap.
QCoro::Task<WriteOutcome<>> saveUntisCredentials(Container& session, QString server, QString school, QString username,
                                                 QString password)
{
    const std::shared_ptr<WebUntisCredentialsCommands> commands = session.read(webUntisCredentialsCommandsProvider);
    return invalidatingOnOk(session, commands->updateCredentials(std::move(password), std::move(school),
                                                                 std::move(server), std::move(username)));
}

// If imported lessons remain after the credentials are gone, the renewed state is orphaned and not
// none.
QCoro::Task<WriteOutcome<>> clearUntisCredentials(Container& session)
{
    const std::shared_ptr<WebUntisCredentialsCommands> commands = session.read(webUntisCredentialsCommandsProvider);
    return invalidatingOnOk(session, commands->clearCredentials());
}

}  // namespace sorvantik
