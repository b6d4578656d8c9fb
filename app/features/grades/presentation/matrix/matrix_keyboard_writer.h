#pragma once

#include "app/core/presentation/keyboard/shortcut_bindings.h"
#include "app/core/result/serial_writes.h"
#include "app/features/grades/presentation/matrix/matrix_grid_geometry.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/daily_entry_commands.h"
#include "packages/class_register/grades/grade_commands.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/core/grading/grading_system.h"
#include "packages/core/async/write_outcome.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

class Container;

struct NoTarget
{
    friend bool operator==(const NoTarget&, const NoTarget&) = default;
};

struct ParticipationTarget
{
    QString studentId;
    CalendarDay day;
    friend bool operator==(const ParticipationTarget&, const ParticipationTarget&) = default;
};

struct AssessmentTarget
{
    QString studentId;
    AssessmentUIModel assessment;
    friend bool operator==(const AssessmentTarget&, const AssessmentTarget&) = default;
};

// What a typed grade in a cell writes to: a pupil's day, a pupil's grade in an assessment, or
// nothing (headers, names, averages, the add column, checklists).
using MatrixWriteTarget = std::variant<NoTarget, ParticipationTarget, AssessmentTarget>;

// Turns the matrix's digit and delete keys on the focused cell into writes. A digit is looked up
// again by its label in the scale of the cell (exam scale in assessment columns, participation
// scale in day columns). Every write goes through one chain in the order of the key presses; a
// queued write still runs after the grid has gone, only its feedback is dropped. Nothing is
// written for a pupil whose grades have not arrived yet: a write then would lose the stored note.
class MatrixKeyboardWriter
{
public:
    using ContainerRead = std::function<Container*()>;

    // `container` is the grid's current container, read for the pupils' grades; the writes go
    // through the two command objects of that container.
    MatrixKeyboardWriter(ContainerRead container, SchoolClassEntity schoolClass,
                         std::shared_ptr<GradeCommands> gradeCommands,
                         std::shared_ptr<DailyEntryCommands> dailyEntryCommands);

    const SchoolClassEntity& schoolClass() const { return m_class; }
    // The class as it is now: a typed key is looked up in its current scales.
    void setSchoolClass(SchoolClassEntity schoolClass) { m_class = std::move(schoolClass); }
    // The commands of the container the grid follows now.
    void setCommands(std::shared_ptr<GradeCommands> gradeCommands,
                     std::shared_ptr<DailyEntryCommands> dailyEntryCommands)
    {
        m_gradeCommands = std::move(gradeCommands);
        m_dailyEntryCommands = std::move(dailyEntryCommands);
    }

    // The digits of the participation scale, then those of the exam scale, then Backspace and
    // Delete.
    static ShortcutBindings bindings(const SchoolClassEntity& schoolClass);
    static MatrixWriteTarget targetOf(const MatrixGridGeometry::Cell& cell);
    // The option a typed label stores over the existing grade; none when no option carries the
    // label or the existing grade already has it.
    static std::optional<GradeOption> typedOption(const GradingSystem& system,
                                                  const std::optional<GradeEntity>& existing, const QString& label);

    // Complete once the write (if any) has ended and its outcome, while the grid is mounted, has
    // been reported.
    QCoro::Task<void> handle(QObject* context, MatrixGridGeometry::Cell cell, QString label,
                             std::function<bool()> isMounted);
    QCoro::Task<void> handleDelete(QObject* context, MatrixGridGeometry::Cell cell, std::function<bool()> isMounted);

private:
    using Write = std::function<QCoro::Task<WriteOutcome<>>()>;

    // None while the pupil's grades have never been delivered.
    std::optional<QList<GradeEntity>> gradesOf(const QString& studentId) const;
    QCoro::Task<std::optional<WriteOutcome<>>> queue(Write write);
    // Asks "Note löschen?", then queues the write; none when cancelled or the grid has gone.
    QCoro::Task<std::optional<WriteOutcome<>>> confirmThenQueue(QObject* context, QString message,
                                                                std::function<bool()> isMounted, Write write);
    QCoro::Task<std::optional<WriteOutcome<>>> writeAssessment(const AssessmentTarget& target, QString label);
    QCoro::Task<std::optional<WriteOutcome<>>> writeParticipation(const ParticipationTarget& target, QString label);
    QCoro::Task<std::optional<WriteOutcome<>>> deleteAssessment(QObject* context, AssessmentTarget target,
                                                                std::function<bool()> isMounted);
    QCoro::Task<std::optional<WriteOutcome<>>> deleteParticipation(QObject* context, ParticipationTarget target,
                                                                   std::function<bool()> isMounted);

    ContainerRead m_container;
    SchoolClassEntity m_class;
    std::shared_ptr<GradeCommands> m_gradeCommands;
    std::shared_ptr<DailyEntryCommands> m_dailyEntryCommands;
    std::shared_ptr<SerialWrites> m_writes = std::make_shared<SerialWrites>();
};

}  // namespace sorvantik
