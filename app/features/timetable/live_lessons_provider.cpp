/*
 * Converts the imported lesson records of a week into timetable lessons and day entries, and keeps
 * that result current as a stream. The provider gathers classes, grid, year scope and query;
 * liveLessonsOf waits for the inputs or reports their error and then maps the query's deliveries
 * through deriveLiveLessons. That conversion is a pure function of its arguments: it resolves
 * names, asks UntisPlacement where a record belongs, and sorts or merges the outcome. Classes and
 * grid are fixed for the life of one stream, so a change to either needs a new one.
 */
#include "app/features/timetable/live_lessons_provider.h"

#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/utils/pending_stream.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/timetable/timetable_core_providers.h"
#include "app/features/timetable/timetable_merge_helper.h"
#include "packages/webuntis/mapping/untis_placement.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace sorvantik {

namespace {

bool filled(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

Stream<LiveLessons> failing(std::exception_ptr error)
{
    // Delivers the error and closes at once; the empty function returned means there is nothing to
    // undo on cancel.
    return Stream<LiveLessons>::create([error](StreamSink<LiveLessons> sink) -> std::function<void()> {
        sink.addError(error);
        sink.close();
        return {};
    });
}

}  // namespace

LiveLessons deriveLiveLessons(const QList<UntisLessonEntity>& records, const QList<SchoolClassEntity>& classes,
                              const TimegridUnitList& units)
{
    // Holds pointers into the caller's list, which stays alive and unchanged for the whole call.
    // If two classes share an id, the first one wins.
    QHash<QString, const SchoolClassEntity*> classById;
    classById.reserve(classes.size());
    for (const SchoolClassEntity& schoolClass : classes) {
        if (!classById.contains(schoolClass.id)) {
            classById.insert(schoolClass.id, &schoolClass);
        }
    }
    const DaySlots slots = DaySlots::cached(units);

    QList<TimetableLesson> lessons;
    QList<UntisDayEntry> entries;
    int untimed = 0;
    for (const UntisLessonEntity& record : records) {
        // Placement needs a time span, so this check must come before the dereferences of timeSpan
        // below.
        if (!record.timeSpan) {
            ++untimed;
            continue;
        }
        // Null both for a record without a class id and for an id that is not among the classes;
        // either way the names then come from the record itself.
        const SchoolClassEntity* schoolClass = record.classId ? classById.value(*record.classId, nullptr) : nullptr;
        QString className;
        QString subject;
        // A linked class overrides the name stored in the record, so a renamed class shows its
        // present name.
        if (schoolClass != nullptr) {
            className = schoolClass->name;
        } else if (record.className) {
            className = *record.className;
        }
        // Decided separately from the name: a linked class without a subject still takes the
        // subject from the record.
        if (schoolClass != nullptr && schoolClass->subject) {
            subject = *schoolClass->subject;
        } else if (record.subjectName) {
            subject = *record.subjectName;
        }
        // An entry without class and subject, such as a room booking.
        if (className.isEmpty() && subject.isEmpty()) {
            // Runs only if both names are empty. With room "A12" and substitution text
            // "Konferenz", the entry is shown as class "A12" and subject "Konferenz"; a record
            // that has just one of the two names keeps the other empty here.
            if (filled(record.roomName)) {
                className = *record.roomName;
            }
            if (filled(record.substText)) {
                subject = *record.substText;
            } else if (filled(record.infoText)) {
                subject = *record.infoText;
            }
        }

        // The record's type takes part in the placement because a "bs" record is matched against
        // breaks, not periods.
        const UntisPlacement placement = UntisPlacement::of(*record.timeSpan, record.lsType, slots);
        if (const auto* placed = std::get_if<PlacedInSlot>(&placement.place)) {
            TimetableLesson lesson;
            lesson.className = className;
            lesson.subject = subject;
            lesson.period = placed->period;
            lesson.periodCount = placed->count;
            lesson.isCancelled = record.isCancelled;
            lesson.isChanged = record.isChanged;
            lesson.isExam = record.isExam;
            lesson.isAdditional = record.isAdditional;
            lesson.isEvent = record.isEvent;
            lesson.lsType = record.lsType;
            // The single role of a record is spread over two flags, so at most one of them is
            // true; isSubstitution is independent of it.
            lesson.isSubstitutedOut = record.role == LessonRole::substitutedOut;
            lesson.isSubstitution = record.isSubstitution;
            lesson.isSubstitutingOther = record.role == LessonRole::substitutingSomeoneElse;
            lesson.isPrimary = record.isPrimary;
            lesson.infoText = record.infoText;
            lesson.substText = record.substText;
            lesson.roomName = record.roomName;
            lesson.date = record.date;
            lesson.source = LessonSource::untis;
            // 0 stands for a record without this id, since the lesson's field is not filled from
            // an optional.
            lesson.untisClassId = record.untisClassId.value_or(0);
            lesson.untisSubjectId = record.untisSubjectId.value_or(0);
            if (schoolClass != nullptr) {
                // Copied by value, so the lesson does not depend on the class list once this call
                // has returned.
                lesson.schoolClass = *schoolClass;
            }
            lessons.append(std::move(lesson));
        } else {
            // Times that fit no slot keep the record visible as a day entry with its real time
            // span.
            entries.append(UntisDayEntry{record.date, *record.timeSpan, className, subject, record.roomName,
                                         record.substText, record.infoText, record.isCancelled, record.lsType});
        }
    }
    // Entries with the same day and start keep the order in which the query delivered them.
    std::stable_sort(entries.begin(), entries.end(), [](const UntisDayEntry& a, const UntisDayEntry& b) {
        if (a.date != b.date) {
            return a.date < b.date;
        }
        return a.timeSpan.start() < b.timeSpan.start();
    });
    // Merging happens last, over the complete list, because lessons can only be combined once all
    // of them are placed.
    return LiveLessons{TimetableMergeHelper::mergeUntisLessons(std::move(lessons)), std::move(entries), untimed};
}

Stream<LiveLessons> liveLessonsOf(const AsyncValue<QList<SchoolClassEntity>>& classes, const DaySpan& span,
                                  const SchoolYearScope& scope, const AsyncValue<TimegridUnitList>& units,
                                  IUntisLessonQueries& queries)
{
    // Errors are tested before missing values, so a failed class list is reported even while the
    // grid is still loading.
    if (classes.hasError()) {
        return failing(classes.error());
    }
    if (units.hasError()) {
        return failing(units.error());
    }
    if (!classes.hasValue() || !units.hasValue()) {
        return pendingStream<LiveLessons>();
    }
    // The lists are captured by value because the mapping runs on later deliveries, after the
    // arguments of this call are gone.
    return queries.watchLessonsInRange(span, scope)
        .map([classes = classes.requireValue(), units = units.requireValue()](const QList<UntisLessonEntity>& records) {
            return deriveLiveLessons(records, classes, units);
        });
}

const Family<StreamProvider<LiveLessons>, CalendarDay> liveLessonsProvider(
    QStringLiteral("liveLessonsProvider"),
    [](Ref& ref, const CalendarDay& monday) {
        const AsyncValue<QList<SchoolClassEntity>> classes = ref.watch(allClassesProvider);
        const AsyncValue<TimegridUnitList> units = ref.watch(timegridProvider);
        const std::shared_ptr<IUntisLessonQueries> queries = ref.watch(untisLessonQueriesProvider);
        const QString label = ref.watch(activeYearProvider);
        const SchoolYearScope scope = ref.watch(schoolYearConfigProvider).of(label).scope;
        // Four days after Monday is Friday, so the span covers five days.
        return liveLessonsOf(classes, DaySpan(monday, monday.addDays(4)), scope, units, *queries);
    },
    Lifetime::autoDispose);

}  // namespace sorvantik
