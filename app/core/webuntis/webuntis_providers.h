#pragma once

#include "app/core/webuntis/web_untis_credentials_commands.h"
#include "app/core/webuntis/web_untis_sync_service.h"
#include "packages/core/time/day_span.h"
#include "packages/core/async/stream.h"
#include "packages/injection/family.h"
#include "packages/injection/future_provider.h"
#include "packages/injection/provider.h"
#include "packages/injection/stream_provider.h"
#include "packages/webuntis/ports/i_importable_classes_query.h"
#include "packages/webuntis/ports/i_untis_gateway.h"
#include "packages/webuntis/ports/i_untis_lesson_queries.h"
#include "packages/webuntis/ports/i_untis_sync_pause.h"
#include "packages/webuntis/ports/i_untis_sync_state_repository.h"
#include "packages/webuntis/untis_import_commands.h"

#include <memory>
#include <tuple>

namespace sorvantik {

// Session: the WebUntis gateway by the fetch site (untisFetchSiteProvider): on this device a
// WebUntisGatewayImpl over a client of its own, disposed with the provider; display only the
// gateway that refuses every fetch.
extern const Provider<std::shared_ptr<IUntisGateway>> untisGatewayProvider;
extern const Provider<std::shared_ptr<IUntisSyncStateRepository>> untisSyncStateRepositoryProvider;
// The synchronisation engine's pause of its change observer; none until the engine binds it.
extern const Provider<std::shared_ptr<IUntisSyncPause>> untisSyncPauseProvider;
extern const Provider<std::shared_ptr<IUntisLessonQueries>> untisLessonQueriesProvider;
extern const Provider<std::shared_ptr<IImportableClassesQuery>> importableClassesQueryProvider;
extern const Provider<std::shared_ptr<UntisImportCommands>> untisImportCommandsProvider;
// The session's one WebUntis service (webUntisSyncPortProvider of app/core/providers gives it as
// IWebUntisSync); the consent state is read at each call, so a change rebuilds nothing.
extern const Provider<std::shared_ptr<WebUntisSyncService>> webUntisSyncServiceProvider;
extern const Provider<std::shared_ptr<IWebUntisSyncQueries>> webUntisSyncQueriesProvider;
extern const Provider<std::shared_ptr<WebUntisCredentialsCommands>> webUntisCredentialsCommandsProvider;

// A class's lesson days in a span.
struct UntisDistinctDatesKey
{
    QString classId;
    DaySpan span;

    friend bool operator<(const UntisDistinctDatesKey& a, const UntisDistinctDatesKey& b)
    {
        return std::tuple(a.classId, a.span.start(), a.span.end())
               < std::tuple(b.classId, b.span.start(), b.span.end());
    }
};
extern const Family<StreamProvider<QList<CalendarDay>>, UntisDistinctDatesKey> untisDistinctDatesProvider;
// The importable pairs of a school year over its local span, without a WebUntis call; dropped
// when no longer watched.
extern const Family<FutureProvider<int>, QString> unlinkedUntisCourseCountProvider;

}  // namespace sorvantik
