#pragma once

#include "app/core/utils/async_join.h"
#include "packages/class_register/grades/calculation/grade_result.h"
#include "packages/class_register/grades/matrix_row_model.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/async/async_value.h"
#include "packages/core/async/stream.h"

#include <QObject>

#include <optional>
#include <vector>

namespace sorvantik {

class Container;

// One pupil's row of the grade matrix. It listens to the pupil's own slices of the class's
// grades, overrides, markers and day statuses and to the pupil's result, derives the row model
// from them, and says `changed` only when one of them changed for this pupil.
class MatrixStudentRow : public QObject
{
    Q_OBJECT

public:
    struct Inputs
    {
        StudentUIModel student;
        SchoolClassEntity schoolClass;
        int semesterFilter = 0;
        SchoolYearConfig yearConfig;
        DecimalSeparator separator = DecimalSeparator::comma;
    };

    MatrixStudentRow(Inputs inputs, Container& container, QObject* parent = nullptr);
    ~MatrixStudentRow() override;

    const StudentUIModel& student() const { return m_inputs.student; }
    const MatrixRowModel& model() const { return *m_model; }
    // The pupil's grades and overrides have arrived: before that a dialog or a key would start
    // from nothing and overwrite the stored note.
    bool ready() const { return m_grades.gate.hasValue && m_overrides.gate.hasValue; }
    // The result could not be computed; the averages then show the error.
    const std::exception_ptr& resultError() const { return m_resultError; }
    QList<GradeEntity> gradeEntities() const;

Q_SIGNALS:
    void changed();

private:
    void derive();
    void listen(Container& container);

    Inputs m_inputs;
    AsyncSlice<GradeUIModel> m_grades{AsyncGate{.loading = true}, {}};
    AsyncSlice<GradeOverrideEntity> m_overrides{AsyncGate{.loading = true}, {}};
    QList<StudentEventEntity> m_events;
    QList<DailyStudentStatusEntity> m_statuses;
    std::optional<GradeResult> m_result;
    std::exception_ptr m_resultError;
    std::optional<MatrixRowModel> m_model;
    std::vector<Subscription> m_subscriptions;
};

}  // namespace sorvantik
