#pragma once

#include "packages/core/async/write_outcome.h"
#include "packages/injection/future_provider.h"
#include "packages/injection/provider.h"
#include "packages/timetable/timegrid/i_timegrid_queries.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"
#include "packages/webuntis/ports/i_web_untis_sync.h"
#include "packages/webuntis/untis_rejection.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace sorvantik {

class Container;

// The WebUntis connection as the screens show it.
enum class UntisImport {
    // No credentials and no imported lessons.
    none,
    // No credentials, but lessons of an earlier connection are stored.
    orphaned,
    // Credentials stored and no refusal remembered.
    live,
    // Credentials stored, but WebUntis refused the last time.
    disrupted,
};

// The state from the stored credentials, whether lessons are stored, and the last refusal,
// asked in that order.
extern const FutureProvider<UntisImport> untisImportProvider;
// untisImportProvider's value; while it loads or after it failed its last value, else none.
extern const Provider<UntisImport> untisImportOrNoneProvider;
// The remembered refusal while the state is disrupted, else none.
extern const FutureProvider<std::optional<UntisRejection>> untisRejectionProvider;

// The school's time grid as stored after a fetch, with the summary of what was not taken over.
struct UntisTimegridFetched
{
    TimegridUnitList units;
    std::optional<QString> summary;
};
// The fetch was not made or failed; reason is a German sentence.
struct UntisTimegridDeclined
{
    QString reason;

    friend bool operator==(const UntisTimegridDeclined&, const UntisTimegridDeclined&) = default;
};
using UntisTimegridFetch = std::variant<UntisTimegridFetched, UntisTimegridDeclined>;

// Stores the fetched grid and hands the grid back to WebUntis (timegrid_owned false), in that order.
using UntisGridTakeOver = std::function<QCoro::Task<WriteOutcome<>>(TimegridUnitList)>;

// Fetches the school's grid from WebUntis; only a fetched grid is taken over (stored and handed
// back to WebUntis), so a fetch that fails or is refused leaves the teacher's own grid hers. Then
// reads the stored units.
QCoro::Task<UntisTimegridFetch> fetchUntisTimegrid(UntisGridTakeOver takeFromUntis, std::shared_ptr<IWebUntisSync> sync,
                                                   std::shared_ptr<ITimegridQueries> timegrid);
// The same over the session's providers.
QCoro::Task<UntisTimegridFetch> fetchUntisTimegrid(Container& session);

// The settings' credentials dialog: stores or removes the credentials; a write that took effect
// makes every screen derive the connection state anew.
QCoro::Task<WriteOutcome<>> saveUntisCredentials(Container& session, QString server, QString school, QString username,
                                                 QString password);
QCoro::Task<WriteOutcome<>> clearUntisCredentials(Container& session);

}  // namespace sorvantik
