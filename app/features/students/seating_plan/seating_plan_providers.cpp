/*
 * Computes what the desks of a seating plan show about the pupils: one grade figure per desk, and
 * the participation grades, markers and status of a single day. Both computations watch their
 * sources through the ref, so a change in a source leads to a fresh result. They treat trouble
 * differently: the labels collapse to an empty map as soon as one source is unusable, while the
 * daily data passes a failure on and counts a loading source as empty. The families at the end
 * bind these functions and the controller's factory to their keys.
 */
#include "app/features/students/seating_plan/seating_plan_providers.h"

#include "app/core/school_year/providers.h"
#include "app/core/school_year/semester_filter.h"
#include "app/core/settings/settings_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/grades/calculation/grade_calculation_service.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

using DeskLabels = InsertionOrderedMap<QString, DeskLabel>;
using DailyData = InsertionOrderedMap<QString, StudentDailyData>;

// A value to compute with: neither failed nor still without a first value.
template<typename T>
bool usable(const AsyncValue<T>& value)
{
    // An older value still counts while a reload runs, even if the last attempt failed. Once the
    // reload has ended in an error, the old value no longer counts.
    return value.hasValue() && !(value.hasError() && !value.isLoading());
}

template<typename T>
bool failed(const AsyncValue<T>& value)
{
    return value.hasError() && !value.isLoading();
}

const QString noFigure = QStringLiteral("-");

DeskLabel labelFor(SeatMetric metric, const GradeResult& result, const GradingConfig& config,
                   DecimalSeparator separator)
{
    if (metric == SeatMetric::avgParticipation) {
        return GradeValueLabel::participationSummaryParts(result, config, separator)
            .value_or(DeskLabel{noFigure, std::nullopt});
    }
    // Whatever is neither oral nor written falls through to the total, so none would print the
    // total too; deskLabels returns before none can get here.
    const std::optional<Decimal>& value = metric == SeatMetric::oral      ? result.oral
                                          : metric == SeatMetric::written ? result.written
                                                                          : result.total;
    return DeskLabel{value ? config.examSystem->formatValue(separator, *value, 1) : noFigure, std::nullopt};
}

DeskLabels deskLabels(Ref& ref, const ClassMetricKey& key)
{
    if (key.metric == SeatMetric::none) {
        return {};
    }
    // The sources are watched before the first check, so the computation depends on the same set
    // whichever of them is still loading.
    const auto students = ref.watch(studentsForClassProvider(key.classId));
    const auto assessments = ref.watch(assessmentsForClassProvider(key.classId));
    const auto schoolClass = ref.watch(classProvider(key.classId));
    const auto grades = ref.watch(groupedGradesProvider(key.classId));
    const auto overrides = ref.watch(groupedOverridesProvider(key.classId));
    const int semesterFilter = ref.watch(semesterFilterProvider);
    const SchoolYearConfigSet configs = ref.watch(schoolYearConfigProvider);
    const DecimalSeparator separator = ref.watch(decimalSeparatorProvider);
    // The code below dereferences these values without another check and relies on this guard.
    if (!usable(students) || !usable(assessments) || !usable(schoolClass) || !usable(grades) || !usable(overrides)) {
        return {};
    }

    const SchoolClassEntity& entity = schoolClass.valueOrNull()->entity;
    std::optional<SchoolYear> year;
    try {
        year = configs.of(entity.schoolYear);
    } catch (const ArgumentError&) {
        // A damaged label must not take the plan down: the desks show no figure.
        AppLogger::warn(QStringLiteral("Pultwerte: Schuljahr der Klasse \"") + key.classId
                            + QStringLiteral("\" nicht lesbar – die Pulte zeigen keine Noten"),
                        LogArea::seating, std::current_exception());
        return {};
    }
    const GradingConfig config = entity.grading();
    // Unwrapped once for the class, because the calculation of every pupil takes the same list.
    QList<AssessmentEntity> classAssessments;
    for (const AssessmentUIModel& assessment : *assessments.valueOrNull()) {
        classAssessments.append(assessment.entity());
    }

    DeskLabels labels;
    for (const StudentUIModel& student : *students.valueOrNull()) {
        const QString& id = student.student().id;
        QList<GradeEntity> counted;
        for (const GradeUIModel& grade : grades.valueOrNull()->value(id)) {
            // Filter 0 lets every grade through. With filter 2, a grade that the year's
            // configuration places in semester 1 is left out.
            if (semesterFilter == 0 || grade.semesterIn(year->config) == semesterFilter) {
                counted.append(grade.entity());
            }
        }
        // The overrides are picked with the same filter as the grades, so both describe the same
        // period.
        const GradeOverrides studentOverrides =
            GradeOverrides::forStudent(overrides.valueOrNull()->value(id), semesterFilter, id);
        const GradeResult result =
            GradeCalculationService::calculateGrades(counted, classAssessments, config, studentOverrides, year->config);
        // A pupil without a figure still gets an entry, with the dash as its text.
        labels.insert(id, labelFor(key.metric, result, config, separator));
    }
    return labels;
}

// Carries the error and its stack trace over into the result type, so the reader sees the original
// cause.
template<typename T>
AsyncValue<DailyData> failureOf(const AsyncValue<T>& source)
{
    return AsyncValue<DailyData>::error(source.error(), source.stackTrace());
}

template<typename T>
QList<T> listOf(const AsyncValue<QList<T>>& source)
{
    return source.valueOrNull() ? *source.valueOrNull() : QList<T>();
}

AsyncValue<DailyData> dailyData(Ref& ref, const ClassDayKey& key)
{
    const auto grades = ref.watch(gradesForClassProvider(key.classId));
    const auto events = ref.watch(eventsForClassProvider(key.classId));
    const auto statuses = ref.watch(statusesForClassAndDateProvider(key));
    // The order of the checks decides which error is reported: if grades and events have both
    // failed, the grades' error wins. A source that is being retried does not count as failed
    // here.
    if (failed(grades)) {
        return failureOf(grades);
    }
    if (failed(events)) {
        return failureOf(events);
    }
    if (failed(statuses)) {
        return failureOf(statuses);
    }

    // Entries appear on first access, so a pupil with nothing on the day has no entry at all, and
    // one with only a status has empty grades and events.
    DailyData data;
    for (const GradeUIModel& grade : listOf(grades)) {
        // The grades come for the whole class, so the day is picked out here, and grades that are
        // no daily participation are dropped.
        if (grade.entity().date == key.date && grade.isDailyParticipation()) {
            data[grade.entity().studentId].grades.append(grade.entity());
        }
    }
    for (const StudentEventUIModel& marker : listOf(events)) {
        if (marker.event.date == key.date) {
            data[marker.event.studentId].events.append(marker);
        }
    }
    for (const DailyStudentStatusEntity& status : listOf(statuses)) {
        // The source is already keyed by class and date, so no date check is needed. A second
        // status of the same pupil would replace the first.
        data[status.studentId].status = status;
    }
    return AsyncValue<DailyData>::data(std::move(data));
}

}  // namespace

const Family<NotifierProvider<SeatingPlanController>, QString> seatingPlanControllerProvider(
    QStringLiteral("seatingPlanControllerProvider"),
    [](const QString& classId) { return std::make_shared<SeatingPlanController>(classId); }, Lifetime::autoDispose);

// The metric is part of the key, so two metrics of one class are separate entries with their own
// results.
const Family<Provider<DeskLabels>, ClassMetricKey> studentMetricsProvider(QStringLiteral("studentMetricsProvider"),
                                                                          &deskLabels, Lifetime::autoDispose);

const Family<Provider<AsyncValue<DailyData>>, ClassDayKey>
    seatingPlanDailyDataProvider(QStringLiteral("seatingPlanDailyDataProvider"), &dailyData, Lifetime::autoDispose);

}  // namespace sorvantik
