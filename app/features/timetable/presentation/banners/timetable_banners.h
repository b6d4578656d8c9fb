#pragma once

#include "app/core/theme/color/argb.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/features/timetable/current_slot.h"
#include "app/features/timetable/presentation/banners/holiday_banner_state.h"
#include "app/features/timetable/timetable_week.h"
#include "app/shared/widgets/banners/banner_spec.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/webuntis/untis_rejection.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

// What the banners' buttons do; the strip's view binds them to the screen.
struct TimetableBannerActions
{
    std::function<void(const SchoolClassEntity&)> openSeatingPlan;
    std::function<void(const QString& label)> switchYear;
    std::function<void(bool disrupted)> openUntisDisconnect;
    std::function<void()> reimport;
    std::function<void(const QString& label)> loadHolidays;
    std::function<void(CalendarDay monday)> forceSync;
};

// Everything besides the week that the banners are computed from. A value that is loading or
// failed is none.
struct TimetableBannerContext
{
    std::optional<CurrentSlot> currentSlot;
    QString viewedLabel;
    // False for the display-only site that cannot reach WebUntis.
    bool fetchesOnDevice = true;
    std::optional<UntisImport> importState;
    // The last refusal, when one is known.
    std::optional<UntisRejection> rejection;
    std::optional<bool> holidaysMissing;
    std::optional<HolidayBannerState> nextHoliday;
    // The seating plan has a page to open.
    bool seatingPlanPage = false;
    Argb primary = 0;
    Argb error = 0;
    TimetableBannerActions actions;
};

// Whether some day of the week shows an imported lesson.
bool weekHasImportedLessons(const QList<TimetableDayData>& days);

// The banners, each from the inputs; none when it does not apply.
std::optional<BannerSpec> currentLessonSpec(const TimetableWeek& week, const TimetableBannerContext& in);
std::optional<BannerSpec> schoolYearSpec(const TimetableWeek& week, const TimetableBannerContext& in);
std::optional<BannerSpec> untisImportSpec(const TimetableWeek& week, const TimetableBannerContext& in);
std::optional<BannerSpec> untisLegacySpec(const TimetableWeek& week, const TimetableBannerContext& in);
std::optional<BannerSpec> outsideGridSpec(const TimetableWeek& week, const TimetableBannerContext& in);
std::optional<BannerSpec> holidaysMissingSpec(const TimetableWeek& week, const TimetableBannerContext& in);
std::optional<BannerSpec> nextHolidaySpec(const TimetableWeek& week, const TimetableBannerContext& in);
std::optional<BannerSpec> emptyPlanSpec(const TimetableWeek& week, const TimetableBannerContext& in);

// The banners that apply, in their fixed order: current lesson or break, other school year,
// WebUntis connection, imported entries without times, lessons outside the grid, missing
// holiday calendar, next holiday, empty week.
QList<BannerSpec> timetableBannerSpecs(const TimetableWeek& week, const TimetableBannerContext& in);

}  // namespace sorvantik
