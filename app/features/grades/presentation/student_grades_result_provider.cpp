/*
 * Computes one pupil's grade result from five sources: the pupil's grade and override slices, the
 * class's assessments, the class itself and the school years. build() subscribes through follow(),
 * which also copies the current values into members, and returns compute(). Later each listener
 * stores its new value and sets the state to a fresh compute(). As compute() reads members only,
 * it can run after a change to any single source.
 */
#include "app/features/grades/presentation/student_grades_result_provider.h"

#include "app/core/school_year/providers.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/providers.h"
#include "packages/class_register/grades/calculation/grade_calculation_service.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/injection/container.h"

#include <memory>

namespace sorvantik {

namespace {

// Filter 0 lets every grade through; with 2, only the grades whose semester in `year` is 2 remain,
// in their old order.
QList<GradeEntity> entitiesOf(const QList<GradeUIModel>& grades, int semesterFilter, const SchoolYearConfig& year)
{
    QList<GradeEntity> entities;
    entities.reserve(grades.size());
    for (const GradeUIModel& grade : grades) {
        if (semesterFilter == 0 || grade.semesterIn(year) == semesterFilter) {
            entities.append(grade.entity());
        }
    }
    return entities;
}

}  // namespace

const Family<Provider<AsyncSlice<GradeUIModel>>, StudentOfClassKey> studentGradeSliceProvider(
    QStringLiteral("studentGradeSliceProvider"),
    [](Ref& ref, const StudentOfClassKey& key) {
        return sliceOf(ref.watch(groupedGradesProvider(key.classId)), key.studentId);
    },
    Lifetime::autoDispose);

const Family<Provider<AsyncSlice<GradeOverrideEntity>>, StudentOfClassKey> studentOverrideSliceProvider(
    QStringLiteral("studentOverrideSliceProvider"),
    [](Ref& ref, const StudentOfClassKey& key) {
        return sliceOf(ref.watch(groupedOverridesProvider(key.classId)), key.studentId);
    },
    Lifetime::autoDispose);

StudentGradesResultNotifier::StudentGradesResultNotifier(StudentResultKey key)
    : m_key(std::move(key))
{
}

AsyncValue<GradeResult> StudentGradesResultNotifier::build(Ref& ref)
{
    // Shared, because the dispose callback needs the list after build() has returned. Clearing it
    // drops the subscriptions, whose callbacks capture a bare `this`.
    auto subscriptions = std::make_shared<std::vector<Subscription>>();
    ref.onDispose([subscriptions] { subscriptions->clear(); });
    try {
        follow(ref, *subscriptions);
    } catch (...) {
        m_failure = std::current_exception();
    }
    return compute();
}

void StudentGradesResultNotifier::follow(Ref& ref, std::vector<Subscription>& subscriptions)
{
    Container& container = ref.container();
    const StudentOfClassKey student{m_key.classId, m_key.studentId};
    // Used by all five listeners: the failure is kept in m_failure, which compute() tests before
    // it looks at the values.
    const auto failed = [this](std::exception_ptr error) {
        m_failure = error;
        setState(compute());
    };
    subscriptions.push_back(container.listen(
        studentGradeSliceProvider(student),
        [this](const AsyncSlice<GradeUIModel>*, const AsyncSlice<GradeUIModel>& next) {
            m_grades = next;
            setState(compute());
        },
        failed));
    subscriptions.push_back(container.listen(
        studentOverrideSliceProvider(student),
        [this](const AsyncSlice<GradeOverrideEntity>*, const AsyncSlice<GradeOverrideEntity>& next) {
            m_overrides = next;
            setState(compute());
        },
        failed));
    subscriptions.push_back(container.listen(
        assessmentsForClassProvider(m_key.classId),
        [this](const AsyncValue<QList<AssessmentUIModel>>*, const AsyncValue<QList<AssessmentUIModel>>& next) {
            m_assessments = next;
            setState(compute());
        },
        failed));
    subscriptions.push_back(container.listen(
        classProvider(m_key.classId),
        [this](const AsyncValue<SchoolClassUIModel>*, const AsyncValue<SchoolClassUIModel>& next) {
            m_class = next;
            setState(compute());
        },
        failed));
    subscriptions.push_back(container.listen(
        schoolYearConfigProvider,
        [this](const SchoolYearConfigSet*, const SchoolYearConfigSet& next) {
            m_years = next;
            setState(compute());
        },
        failed));
    // The members start out loading or empty, so the current values must be read into them before
    // build() calls compute().
    m_grades = ref.read(studentGradeSliceProvider(student));
    m_overrides = ref.read(studentOverrideSliceProvider(student));
    m_assessments = ref.read(assessmentsForClassProvider(m_key.classId));
    m_class = ref.read(classProvider(m_key.classId));
    m_years = ref.read(schoolYearConfigProvider);
}

AsyncValue<GradeResult> StudentGradesResultNotifier::compute() const
{
    using Result = AsyncValue<GradeResult>;
    if (m_failure) {
        return Result::error(m_failure);
    }
    // Joins the four asynchronous sources. The requireValue() calls below rely on this gate having
    // let the class and the assessments through.
    if (const std::optional<AsyncValue<std::monostate>> held =
            joinAsyncGate({gate(m_assessments), gate(m_class), m_grades.gate, m_overrides.gate})) {
        return held->hasError() ? Result::error(held->error(), held->stackTrace()) : Result::loading();
    }
    // The years are a plain value outside the gate, so their absence is checked separately.
    if (!m_years) {
        return Result::loading();
    }
    try {
        const SchoolClassEntity& schoolClass = m_class.requireValue().entity;
        // The year is the one the class belongs to, not today's; the same one decides a grade's
        // semester and goes into the calculation.
        const SchoolYearConfig year = m_years->of(schoolClass.schoolYear).config;
        QList<AssessmentEntity> assessments;
        for (const AssessmentUIModel& assessment : m_assessments.requireValue()) {
            assessments.append(assessment.entity());
        }
        // The assessments go in whole, while the semester filter is applied to the grades and
        // passed on for the overrides.
        return Result::data(GradeCalculationService::calculateGrades(
            entitiesOf(m_grades.items, m_key.semesterFilter, year), assessments, schoolClass.grading(),
            GradeOverrides::forStudent(m_overrides.items, m_key.semesterFilter, m_key.studentId), year));
    } catch (...) {
        // An exception from the year lookup or the calculation becomes the provider's error value
        // instead of escaping through a listener's callback.
        return Result::error(std::current_exception());
    }
}

const Family<NotifierProvider<StudentGradesResultNotifier>, StudentResultKey> studentGradesResultProvider(
    QStringLiteral("studentGradesResultProvider"),
    [](const StudentResultKey& key) { return std::make_shared<StudentGradesResultNotifier>(key); },
    Lifetime::autoDispose);

}  // namespace sorvantik
