/*
 * Keeps one pupil's row of the matrix up to date. Five subscriptions each store their part of the
 * input and call derive when it differs from what is stored; derive rebuilds the row model from
 * all parts and emits changed. Comparing first matters because several sources cover the whole
 * class and also report changes of other pupils.
 */
#include "app/features/grades/presentation/matrix/matrix_student_row.h"

#include "app/features/grades/presentation/student_grades_result_provider.h"
#include "app/features/students/providers.h"
#include "packages/injection/container.h"

namespace sorvantik {

MatrixStudentRow::MatrixStudentRow(Inputs inputs, Container& container, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    listen(container);
    // model() dereferences an optional, so a model must exist when the constructor ends, even if
    // nothing has been delivered yet.
    derive();
}

MatrixStudentRow::~MatrixStudentRow() = default;

void MatrixStudentRow::listen(Container& container)
{
    const QString classId = m_inputs.schoolClass.id;
    const QString studentId = m_inputs.student.student().id;
    const StudentOfClassKey key{classId, studentId};
    // The callbacks capture this and write to the fields, so the row owns the subscriptions. They
    // are declared last and therefore destroyed before those fields.
    m_subscriptions.push_back(container.listen(
        studentGradeSliceProvider(key),
        [this](const AsyncSlice<GradeUIModel>*, const AsyncSlice<GradeUIModel>& next) {
            if (next != m_grades) {
                m_grades = next;
                derive();
            }
        },
        {}, true));
    m_subscriptions.push_back(container.listen(
        studentOverrideSliceProvider(key),
        [this](const AsyncSlice<GradeOverrideEntity>*, const AsyncSlice<GradeOverrideEntity>& next) {
            if (next != m_overrides) {
                m_overrides = next;
                derive();
            }
        },
        {}, true));
    // The class-wide groups change for every pupil; only this pupil's part counts.
    m_subscriptions.push_back(container.listen(
        groupedEventsProvider(classId),
        [this, studentId](const AsyncValue<ByStudent<StudentEventUIModel>>*,
                          const AsyncValue<ByStudent<StudentEventUIModel>>& next) {
            const ByStudent<StudentEventUIModel>* groups = next.valueOrNull();
            // No value is not the same as no events: the markers shown stay until groups are
            // there.
            if (groups == nullptr) {
                return;
            }
            QList<StudentEventEntity> events;
            for (const StudentEventUIModel& event : groups->value(studentId)) {
                events.append(event.event);
            }
            // The order counts in this comparison, so the same events in another order derive the
            // row again.
            if (events != m_events) {
                m_events = std::move(events);
                derive();
            }
        },
        {}, true));
    m_subscriptions.push_back(container.listen(
        groupedStatusesProvider(classId),
        [this, studentId](const AsyncValue<ByStudent<DailyStudentStatusEntity>>*,
                          const AsyncValue<ByStudent<DailyStudentStatusEntity>>& next) {
            const ByStudent<DailyStudentStatusEntity>* groups = next.valueOrNull();
            if (groups == nullptr) {
                return;
            }
            QList<DailyStudentStatusEntity> statuses = groups->value(studentId);
            if (statuses != m_statuses) {
                m_statuses = std::move(statuses);
                derive();
            }
        },
        {}, true));
    m_subscriptions.push_back(container.listen(
        studentGradesResultProvider({classId, m_inputs.semesterFilter, studentId}),
        [this](const AsyncValue<GradeResult>*, const AsyncValue<GradeResult>& next) {
            // A reload keeps the result shown until the new one is there.
            std::optional<GradeResult> result = m_result;
            // Starts empty on each delivery, so an earlier error is dropped as soon as a reload
            // begins.
            std::exception_ptr error;
            if (next.hasError() && !next.isLoading()) {
                // A settled error removes the old result, so outdated averages do not stand beside
                // it. While a reload runs, this branch is skipped.
                result.reset();
                error = next.error();
            } else if (const GradeResult* value = next.valueOrNull()) {
                result = *value;
            } else if (!next.isLoading()) {
                result.reset();
            }
            // Exception pointers are equal when they refer to the same exception object, so a new
            // failure with the same text still counts as a change.
            if (result != m_result || error != m_resultError) {
                m_result = std::move(result);
                m_resultError = error;
                derive();
            }
        },
        {}, true));
}

// Also empty while the grades have not arrived; ready() tells that apart from a pupil without
// grades.
QList<GradeEntity> MatrixStudentRow::gradeEntities() const
{
    QList<GradeEntity> grades;
    grades.reserve(m_grades.items.size());
    for (const GradeUIModel& grade : m_grades.items) {
        grades.append(grade.entity());
    }
    return grades;
}

void MatrixStudentRow::derive()
{
    // Takes all parts as they are now, so a callback must store its new value before calling this.
    // The result may still be missing.
    m_model = MatrixRowModel::derive(m_events, m_grades.items, m_overrides.items, m_result, m_inputs.schoolClass,
                                     m_inputs.semesterFilter, m_inputs.separator, m_statuses,
                                     m_inputs.student.student().id, m_inputs.yearConfig);
    Q_EMIT changed();
}

}  // namespace sorvantik
