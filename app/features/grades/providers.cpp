/*
 * Builds the watched data of the grades feature. Query and command objects come from the
 * class-register capability; the families watch a query object and turn its streams into data for
 * one class, student or day. gradesForClassProvider and assessmentsForClassProvider first need
 * another list, and pass on its error, its loading state or an empty result before they open a
 * query. The grouped families are derived from the class families and open no query themselves.
 */
#include "app/features/grades/providers.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/features/classes/providers.h"
#include "app/core/utils/grouped_value.h"
#include "app/core/utils/pending_stream.h"
#include "app/features/grades/internal_providers.h"

namespace sorvantik {

namespace {

// Wraps a ready result for a builder that has to return a stream. The sink is not closed after the
// value, and the returned function is empty because nothing was acquired that needs releasing.
template<typename T>
Stream<T> just(T value)
{
    return Stream<T>::create([value](StreamSink<T> sink) -> std::function<void()> {
        sink.add(value);
        return {};
    });
}

template<typename T>
Stream<T> failed(std::exception_ptr error)
{
    return Stream<T>::create([error](StreamSink<T> sink) -> std::function<void()> {
        sink.addError(error);
        return {};
    });
}

// A list source in its error state (not reloading) passes its error on.
template<typename T>
bool isFailed(const AsyncValue<T>& value)
{
    // During a reload an earlier error does not count, and the callers go on to look at
    // valueOrNull().
    return value.hasError() && !value.isLoading();
}

QList<GradeUIModel> uiModels(const QList<GradeEntity>& grades)
{
    QList<GradeUIModel> models;
    models.reserve(grades.size());
    for (const GradeEntity& grade : grades) {
        models.append(GradeUIModel(grade));
    }
    return models;
}

// Watches with the calling provider's Ref, so the dependency on the query object belongs to that
// provider.
Stream<WeekCoverage> coverageOf(Ref& ref, DaySpan span)
{
    return ref.watch(gradeQueriesProvider)->watchCoverage(span);
}

}  // namespace

// The string repeats the variable's name, and the member pointer picks the object out of the
// capability; the six definitions after this one follow the same pattern.
const Provider<std::shared_ptr<IGradeQueries>> gradeQueriesProvider =
    klassenbuchMember(QStringLiteral("gradeQueriesProvider"), &KlassenbuchCapability::gradeQueries);
const Provider<std::shared_ptr<GradeCommands>> gradeCommandsProvider =
    klassenbuchMember(QStringLiteral("gradeCommandsProvider"), &KlassenbuchCapability::gradeCommands);
const Provider<std::shared_ptr<IAssessmentQueries>> assessmentQueriesProvider =
    klassenbuchMember(QStringLiteral("assessmentQueriesProvider"), &KlassenbuchCapability::assessmentQueries);
const Provider<std::shared_ptr<AssessmentCommands>> assessmentCommandsProvider =
    klassenbuchMember(QStringLiteral("assessmentCommandsProvider"), &KlassenbuchCapability::assessmentCommands);
const Provider<std::shared_ptr<IGradeOverrideQueries>> gradeOverrideQueriesProvider =
    klassenbuchMember(QStringLiteral("gradeOverrideQueriesProvider"), &KlassenbuchCapability::gradeOverrideQueries);
const Provider<std::shared_ptr<GradeOverrideCommands>> gradeOverrideCommandsProvider =
    klassenbuchMember(QStringLiteral("gradeOverrideCommandsProvider"), &KlassenbuchCapability::gradeOverrideCommands);
const Provider<std::shared_ptr<DailyEntryCommands>> dailyEntryCommandsProvider =
    klassenbuchMember(QStringLiteral("dailyEntryCommandsProvider"), &KlassenbuchCapability::dailyEntryCommands);

const Family<StreamProvider<QList<GradeUIModel>>, QString> gradesForClassProvider(
    QStringLiteral("gradesForClassProvider"),
    [](Ref& ref, const QString& classId) -> Stream<QList<GradeUIModel>> {
        // Both watches stand before the first return, so the set of dependencies is the same
        // whichever branch is taken.
        const AsyncValue<QList<StudentUIModel>> students = ref.watch(studentsForClassProvider(classId));
        const std::shared_ptr<IGradeQueries> queries = ref.watch(gradeQueriesProvider);
        // Tested before the missing list: a source that failed on its first load may have no list
        // either, and would then look as if it were still loading.
        if (isFailed(students)) {
            return failed<QList<GradeUIModel>>(students.error());
        }
        const QList<StudentUIModel>* list = students.valueOrNull();
        if (!list) {
            return pendingStream<QList<GradeUIModel>>();
        }
        QStringList ids;
        for (const StudentUIModel& student : *list) {
            ids.append(student.student().id);
        }
        // A class without students gets a loaded, empty list at once, and the query below receives
        // at least one id.
        if (ids.isEmpty()) {
            return just(QList<GradeUIModel>());
        }
        return queries->watchGradesForStudents(ids).map(&uiModels);
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<GradeUIModel>>, QString> studentGradesProvider(
    QStringLiteral("studentGradesProvider"),
    [](Ref& ref, const QString& studentId) {
        // One id goes through the same query as a whole class; no student list is needed, so there
        // is no pending or failed branch here.
        return ref.watch(gradeQueriesProvider)->watchGradesForStudents({studentId}).map(&uiModels);
    },
    Lifetime::autoDispose);

const Family<Provider<AsyncValue<QHash<QString, QList<GradeUIModel>>>>, QString> groupedGradesProvider(
    QStringLiteral("groupedGradesProvider"),
    [](Ref& ref, const QString& classId) {
        return groupedValue<QHash<QString, QList<GradeUIModel>>>(
            ref.watch(gradesForClassProvider(classId)),
            [](const GradeUIModel& grade) { return grade.entity().studentId; });
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<AssessmentUIModel>>, QString> assessmentsForClassProvider(
    QStringLiteral("assessmentsForClassProvider"),
    [](Ref& ref, const QString& classId) -> Stream<QList<AssessmentUIModel>> {
        const AsyncValue<QList<SchoolClassUIModel>> classes = ref.watch(classesProvider);
        const std::shared_ptr<IAssessmentQueries> queries = ref.watch(assessmentQueriesProvider);
        if (isFailed(classes)) {
            return failed<QList<AssessmentUIModel>>(classes.error());
        }
        const QList<SchoolClassUIModel>* list = classes.valueOrNull();
        if (!list) {
            return pendingStream<QList<AssessmentUIModel>>();
        }
        const bool known = std::any_of(list->begin(), list->end(), [&](const SchoolClassUIModel& schoolClass) {
            return schoolClass.id() == classId;
        });
        // Returning here keeps an unknown class id from opening a query; the class list is
        // watched, so the answer is worked out again when it changes.
        if (!known) {
            return just(QList<AssessmentUIModel>());
        }
        return queries->watchAssessmentsForClass(classId).map([](const QList<AssessmentEntity>& assessments) {
            QList<AssessmentUIModel> models;
            models.reserve(assessments.size());
            for (const AssessmentEntity& assessment : assessments) {
                models.append(AssessmentUIModel(assessment));
            }
            return models;
        });
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<GradeOverrideEntity>>, QString> studentOverridesProvider(
    QStringLiteral("studentOverridesProvider"),
    [](Ref& ref, const QString& studentId) {
        return ref.watch(gradeOverrideQueriesProvider)->watchOverridesForStudents({studentId});
    },
    Lifetime::autoDispose);

const Family<StreamProvider<QList<GradeOverrideEntity>>, QString> overridesForClassProvider(
    QStringLiteral("overridesForClassProvider"),
    [](Ref& ref, const QString& classId) {
        // The class id goes straight to the query, so unlike the grades of a class this needs no
        // student list.
        return ref.watch(gradeOverrideQueriesProvider)->watchOverridesForClass(classId);
    },
    Lifetime::autoDispose);

const Family<Provider<AsyncValue<QHash<QString, QList<GradeOverrideEntity>>>>, QString> groupedOverridesProvider(
    QStringLiteral("groupedOverridesProvider"),
    [](Ref& ref, const QString& classId) {
        return groupedValue<QHash<QString, QList<GradeOverrideEntity>>>(
            ref.watch(overridesForClassProvider(classId)),
            [](const GradeOverrideEntity& entry) { return entry.studentId; });
    },
    Lifetime::autoDispose);

const Family<StreamProvider<WeekCoverage>, CalendarDay> coverageDayProvider(
    QStringLiteral("coverageDayProvider"),
    [](Ref& ref, const CalendarDay& day) { return coverageOf(ref, DaySpan(day, day)); }, Lifetime::autoDispose);

const Family<StreamProvider<WeekCoverage>, CalendarDay> coverageWeekProvider(
    QStringLiteral("coverageWeekProvider"),
    [](Ref& ref, const CalendarDay& day) {
        // The key may be a day in mid-week: a Wednesday gives the Monday two days before it to the
        // Sunday four days after it. Both ends of the span count, hence 6 and not 7. Two days of
        // one week are separate members with the same span.
        const CalendarDay monday = day.startOfWeek();
        return coverageOf(ref, DaySpan(monday, monday.addDays(6)));
    },
    Lifetime::autoDispose);

}  // namespace sorvantik
