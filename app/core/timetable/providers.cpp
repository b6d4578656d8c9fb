/*
 * Wires the session's timetable: one private provider builds the capability, and small providers
 * hand out its members, so that all of them come from the same build. The per-class streams sit on
 * those members. The span options combine a class's own lessons with its imported ones and pass on
 * loading and error states until both lists are there. Keys for the span options are compared by
 * value, which lets equal requests share one entry.
 */
#include "app/core/timetable/providers.h"

#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/timetable/data_providers.h"
#include "packages/timetable/schedule_calculation_service.h"
#include "packages/timetable/timetable_capability.h"

#include <tuple>

namespace sorvantik {

namespace {

// Holds the whole capability. Everything read with watch below rebuilds it; the clock and today do
// not.
const Provider<std::shared_ptr<TimetableCapability>>
    timetableCapabilityProvider(QStringLiteral("_timetableCapabilityProvider"), [](Ref& ref) {
        // Today is read at each use, without watching it. A service kept past this build asks the
        // clock itself.
        Container* container = &ref.container();
        const BuildToken token = ref.token();
        const std::shared_ptr<const Clock> clock = ref.read(clockProvider);
        // The container is a plain pointer and is touched only while the token says this build is
        // current. After that the lambda falls back on the clock, which it co-owns. Watching today
        // instead would rebuild the capability, and its commands object with it, at every change
        // of day.
        auto today = [container, token, clock] {
            return token.isCurrent() ? container->read(todayProvider) : clock->now().toLocalDay();
        };
        return std::make_shared<TimetableCapability>(
            buildTimetableCapability(ref.watch(schoolYearBoundsQueriesProvider), ref.watch(classInventoryProvider),
                                     ref.watch(lessonDayHolidaysProvider), ref.watch(scheduleRepositoryProvider),
                                     ref.watch(timegridRepositoryProvider), std::move(today)));
    });

// Makes a provider for one member, picked by a pointer to member. The returned shared pointer is a
// copy, so a holder keeps its member alive after the capability is rebuilt.
template<typename Member>
Provider<std::shared_ptr<Member>> capabilityMember(const QString& name,
                                                   std::shared_ptr<Member> TimetableCapability::*member)
{
    return Provider<std::shared_ptr<Member>>(
        name, [member](Ref& ref) { return (*ref.watch(timetableCapabilityProvider)).*member; });
}

// The slots as comparable values: the breaks follow from them.
auto slotKey(const DaySlots& slots)
{
    std::vector<std::tuple<int, int, int, int>> lessons;
    for (const LessonSlot& slot : slots.lessons()) {
        lessons.emplace_back(slot.period, slot.start.minutes(), slot.end.minutes(), int(slot.origin));
    }
    return lessons;
}

// The imported lessons of a class within a validity, placed in a weekday's slots; keyed by the span
// query's class, validity and slots alone, so that the places of one dialog are watched once.
const Family<StreamProvider<QList<ImportedLessonPlace>>, LessonSpanOptionsKey> importedPlacesProvider(
    QStringLiteral("_importedPlacesProvider"),
    [](Ref& ref, const LessonSpanOptionsKey& key) {
        return ref.watch(importedLessonPlacesProvider)->watchPlacesOfClass(key.classId, key.validity, key.slots);
    },
    Lifetime::autoDispose);

// Copies just the three fields the imported places depend on and leaves the rest at their
// defaults. Keys for period 2 and period 3 of the same class, slots and validity thus become one
// key and share one watch.
LessonSpanOptionsKey placesKeyOf(const LessonSpanOptionsKey& key)
{
    LessonSpanOptionsKey places;
    places.classId = key.classId;
    places.slots = key.slots;
    places.validity = key.validity;
    return places;
}

// Runs again whenever a list it watched changes. The lessons come first: as long as they are
// loading or failed, the imported places are not watched, and the run after their arrival gets
// further.
AsyncValue<LessonSpanOptions> spanOptions(Ref& ref, const LessonSpanOptionsKey& key)
{
    const AsyncValue<QList<ScheduleEntity>> schedules = ref.watch(schedulesForClassProvider(key.classId));
    if (schedules.hasError()) {
        return AsyncValue<LessonSpanOptions>::error(schedules.error(), schedules.stackTrace());
    }
    // A list that is being reloaded counts as loading even if it still has its old value, so no
    // durations are offered from outdated lessons.
    if (schedules.isLoading() || !schedules.hasValue()) {
        return AsyncValue<LessonSpanOptions>::loading();
    }
    QList<ImportedLessonPlace> imported;
    // For a single lesson the list stays empty and is not watched, so changes to the imported
    // lessons do not rerun this function either.
    if (!key.singleLesson) {
        const AsyncValue<QList<ImportedLessonPlace>> places = ref.watch(importedPlacesProvider(placesKeyOf(key)));
        if (places.hasError()) {
            return AsyncValue<LessonSpanOptions>::error(places.error(), places.stackTrace());
        }
        if (places.isLoading() || !places.hasValue()) {
            return AsyncValue<LessonSpanOptions>::loading();
        }
        imported = places.requireValue();
    }
    QList<ScheduleEntity> others;
    for (const ScheduleEntity& schedule : schedules.requireValue()) {
        // Without this, a lesson would collide with itself: one that fills periods 3 and 4 could
        // not be moved to period 4. With no excluded id, every lesson is kept.
        if (!key.excludingId || schedule.id != *key.excludingId) {
            others.append(schedule);
        }
    }
    return AsyncValue<LessonSpanOptions>::data(ScheduleCalculationService().spanOptions(
        key.day, others, imported, key.intervalWeeks, key.period, key.slots, key.validity));
}

}  // namespace

// Orders keys so that they can serve in an ordered container. A field added to the key must be
// added here too, or two keys that differ only in that field would count as equivalent although
// they are not equal.
bool operator<(const LessonSpanOptionsKey& a, const LessonSpanOptionsKey& b)
{
    const auto fields = [](const LessonSpanOptionsKey& key) {
        // The validity goes in as its two ends. A missing excluded id sorts before any id that is
        // set.
        return std::make_tuple(key.classId, key.day, key.excludingId, key.intervalWeeks, key.period,
                               key.validity.start(), key.validity.end(), key.singleLesson);
    };
    const auto left = fields(a);
    const auto right = fields(b);
    if (left != right) {
        return left < right;
    }
    // The slots are turned into vectors only when all other fields are equal, which spares that
    // work in most comparisons of different lessons.
    return slotKey(a.slots) < slotKey(b.slots);
}

const Provider<std::shared_ptr<ILessonDayQueries>> lessonDayQueriesProvider =
    capabilityMember(QStringLiteral("lessonDayQueriesProvider"), &TimetableCapability::lessonDayQueries);
const Provider<std::shared_ptr<ITimetableQueries>> timetableQueriesProvider =
    capabilityMember(QStringLiteral("timetableQueriesProvider"), &TimetableCapability::timetableQueries);
const Provider<std::shared_ptr<ITimegridQueries>> timegridQueriesProvider =
    capabilityMember(QStringLiteral("timegridQueriesProvider"), &TimetableCapability::timegridQueries);
const Provider<std::shared_ptr<TimetableCommands>> timetableCommandsProvider =
    capabilityMember(QStringLiteral("timetableCommandsProvider"), &TimetableCapability::timetableCommands);
const Provider<std::shared_ptr<TimegridCommands>> timegridCommandsProvider =
    capabilityMember(QStringLiteral("timegridCommandsProvider"), &TimetableCapability::timegridCommands);

const Provider<std::shared_ptr<OwnTimegridCommands>>
    ownTimegridCommandsProvider(QStringLiteral("ownTimegridCommandsProvider"), [](Ref& ref) {
        return std::make_shared<OwnTimegridCommands>(ref.watch(timegridCommandsProvider),
                                                     ref.watch(settingsCommandsProvider));
    });

const Family<StreamProvider<QList<ScheduleEntity>>, QString>
    schedulesForClassProvider(QStringLiteral("schedulesForClassProvider"), [](Ref& ref, const QString& classId) {
        return ref.watch(timetableQueriesProvider)->watchAllSchedulesForClass(classId);
    });

const Family<StreamProvider<CalendarDay>, QString> mostRecentValidLessonDateProvider(
    QStringLiteral("mostRecentValidLessonDateProvider"), [](Ref& ref, const QString& classId) {
        return ref.watch(lessonDayQueriesProvider)->watchMostRecentValidLessonDate(classId);
    });

// Each period, day or set of slots tried makes a key of its own, so entries kept for good would
// pile up during a session.
const Family<Provider<AsyncValue<LessonSpanOptions>>, LessonSpanOptionsKey>
    lessonSpanOptionsProvider(QStringLiteral("lessonSpanOptionsProvider"), &spanOptions, Lifetime::autoDispose);

}  // namespace sorvantik
