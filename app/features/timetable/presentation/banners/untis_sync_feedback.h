#pragma once

#include "app/core/presentation/toast/toast_request.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/time/instant.h"
#include "packages/webuntis/import_analysis.h"
#include "packages/webuntis/untis_sync_result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace sorvantik {

class Container;

// A toast an action answers with.
struct ActionToast
{
    ToastKind kind = ToastKind::info;
    QString text;

    friend bool operator==(const ActionToast&, const ActionToast&) = default;
};

// The feedback for a forced synchronisation's result at that moment; none for nothing to say.
std::optional<ActionToast> untisSyncFeedback(const UntisSyncResult& result, Instant now);
// The feedback for the re-import's analysis of the year with that label; none for nothing.
std::optional<ActionToast> reimportFeedback(const ImportAnalysis& analysis, const QString& label);

// Synchronises the week of that Monday with WebUntis now, whether or not it is fresh, and
// reports the outcome by toast while the context's view is shown; failures are also logged
// under "webuntis". On the display-only site it only explains where the plan is fetched.
QCoro::Task<void> triggerForcedUntisSync(QObject* context, Container& container, CalendarDay monday);

// Deletes every imported lesson and imports the viewed school year again, after the read-only
// check and the teacher's confirmation.
QCoro::Task<void> reimportUntisTimetable(QObject* context, Container& container);

// Pulling the grid down: the forced synchronisation of the shown week.
QCoro::Task<void> triggerWebUntisSyncFromGrid(QObject* context, Container& container);

}  // namespace sorvantik
