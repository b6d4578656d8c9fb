/*
 * Carries out grades typed or deleted by keyboard in the matrix. handle and handleDelete map the
 * cell to a target, read the pupil's loaded grades, build a write and put it on a serial queue; a
 * deletion asks the user first. The outcome is reported only if the grid still exists. Because the
 * writer can go away during an await, each write captures its values and the shared commands but
 * never the writer itself. An empty outcome means that nothing was written and nothing is
 * reported.
 */
#include "app/features/grades/presentation/matrix/matrix_keyboard_writer.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/grades/presentation/daily_entry/daily_entry_actions.h"
#include "app/features/grades/presentation/grade_delete_shortcuts.h"
#include "app/features/grades/presentation/grade_digit_shortcuts.h"
#include "app/features/grades/presentation/student_grades_result_provider.h"
#include "packages/class_register/grades/grade_lookup.h"
#include "packages/injection/container.h"

#include <QPointer>

namespace sorvantik {

namespace {

// The condition handed to the queue with each write: it does not depend on the grid, so closing
// the grid does not withdraw a write already queued.
bool always()
{
    return true;
}

// "Note löschen?" in the destructive style; dismissing counts as cancel.
QCoro::Task<bool> askDelete(QObject* context, QString message)
{
    ConfirmDialogOptions options;
    options.isDestructive = true;
    const bool confirmed = co_await DialogHelper::showConfirmDialog(context, QStringLiteral("Note löschen?"), message,
                                                                    QStringLiteral("Note löschen"), options);
    co_return confirmed;
}

// One participation decision on a commands object of its own, so that it runs also after the
// grid has gone; nothing to write counts as done.
QCoro::Task<WriteOutcome<>> applyDecision(std::shared_ptr<DailyEntryCommands> commands, CalendarDay day,
                                          std::optional<GradeEntity> existing, QString note,
                                          std::optional<QString> label, std::optional<Decimal> value, QString studentId)
{
    // The lambda holds its own reference to the commands, and the parameters are taken by value
    // because a coroutine keeps copies of those across its awaits, where references could dangle.
    DailyEntryActions actions([commands] { return commands; });
    const std::optional<WriteOutcome<>> outcome =
        co_await actions.applyParticipationDecision(day, existing, note, label, value, studentId, true);
    co_return outcome.value_or(WriteOutcome<>(WriteOk<>{}));
}

}  // namespace

// The container comes as a function and is asked again for each use, since it answers null once
// the session has closed; a stored pointer could not show that.
MatrixKeyboardWriter::MatrixKeyboardWriter(ContainerRead container, SchoolClassEntity schoolClass,
                                           std::shared_ptr<GradeCommands> gradeCommands,
                                           std::shared_ptr<DailyEntryCommands> dailyEntryCommands)
    : m_container(std::move(container))
    , m_class(std::move(schoolClass))
    , m_gradeCommands(std::move(gradeCommands))
    , m_dailyEntryCommands(std::move(dailyEntryCommands))
{
}

ShortcutBindings MatrixKeyboardWriter::bindings(const SchoolClassEntity& schoolClass)
{
    // Either system may be missing; without both only the delete keys remain from the class. The
    // same label may come from both systems, which does no harm to the value: an intent carries
    // only the label, and typedOption looks it up in the system that belongs to the cell's column.
    QList<GradeOption> options;
    if (schoolClass.participationSystem) {
        options.append(schoolClass.participationSystem->options());
    }
    if (schoolClass.examGradingSystem) {
        options.append(schoolClass.examGradingSystem->options());
    }
    std::vector<ShortcutBindings::Entry> entries = GradeDigitShortcuts::bindings(options).entries();
    for (const ShortcutBindings::Entry& entry : GradeDeleteShortcuts::bindings().entries()) {
        entries.push_back(entry);
    }
    return ShortcutBindings(std::move(entries));
}

// Only day and assessment columns can be written to. Averages and checklists can hold the focus
// too, but a grade key there ends in NoTarget and has no effect.
MatrixWriteTarget MatrixKeyboardWriter::targetOf(const MatrixGridGeometry::Cell& cell)
{
    if (cell.row.isHeader() || cell.col.isName()) {
        return NoTarget{};
    }
    const MatrixColumn& column = cell.col.column();
    if (column.kind() == MatrixColumnKind::day) {
        return ParticipationTarget{cell.row.studentId(), column.day()};
    }
    if (column.kind() == MatrixColumnKind::assessment) {
        return AssessmentTarget{cell.row.studentId(), column.assessment()};
    }
    return NoTarget{};
}

// Returns the option to write, or none when the label is not part of this system or would change
// nothing. The first option with the label wins.
std::optional<GradeOption> MatrixKeyboardWriter::typedOption(const GradingSystem& system,
                                                             const std::optional<GradeEntity>& existing,
                                                             const QString& label)
{
    std::optional<GradeOption> typed;
    for (const GradeOption& option : system.options()) {
        if (option.label == label) {
            typed = option;
            break;
        }
    }
    if (!typed) {
        return std::nullopt;
    }
    // With a grade of 2 in place, typing "2" finds the same option and writes nothing, while
    // typing "3" goes through. A missing entry and an entry without a value are treated alike.
    if (system.optionFor(existing ? existing->value : std::optional<Decimal>()) == typed) {
        return std::nullopt;
    }
    return typed;
}

// None means that the grades are not known, an empty list that the pupil has none. Callers must
// keep the two apart: taken as empty, unloaded grades would hide an existing entry, and its note
// would not be passed on with the new grade.
std::optional<QList<GradeEntity>> MatrixKeyboardWriter::gradesOf(const QString& studentId) const
{
    Container* container = m_container();
    if (container == nullptr) {
        return std::nullopt;
    }
    const AsyncSlice<GradeUIModel> slice = container->read(studentGradeSliceProvider({m_class.id, studentId}));
    if (!slice.gate.hasValue) {
        return std::nullopt;
    }
    QList<GradeEntity> grades;
    grades.reserve(slice.items.size());
    for (const GradeUIModel& grade : slice.items) {
        grades.append(grade.entity());
    }
    return grades;
}

QCoro::Task<std::optional<WriteOutcome<>>> MatrixKeyboardWriter::queue(Write write)
{
    // The local pointer keeps the queue alive while this coroutine waits, even if the writer is
    // destroyed in the meantime; no member is used after this line.
    const std::shared_ptr<SerialWrites> writes = m_writes;
    std::function<bool()> wanted = always;
    co_return co_await writes->enqueue<WriteOutcome<>>(std::move(write), wanted);
}

QCoro::Task<void> MatrixKeyboardWriter::handle(QObject* context, MatrixGridGeometry::Cell cell, QString label,
                                               std::function<bool()> isMounted)
{
    const QPointer<QObject> guarded = context;
    // This copy lives in the coroutine's frame, so the pointers taken from it with get_if stay
    // valid during the awaits below.
    const MatrixWriteTarget target = targetOf(cell);
    std::optional<WriteOutcome<>> outcome;
    if (const auto* assessment = std::get_if<AssessmentTarget>(&target)) {
        outcome = co_await writeAssessment(*assessment, label);
    } else if (const auto* day = std::get_if<ParticipationTarget>(&target)) {
        outcome = co_await writeParticipation(*day, label);
    }
    // The write may have outlasted the grid, so the guarded pointer is tested before it is used.
    // The parameter isMounted hides the free function of that name, which is why the latter is
    // called with its namespace.
    if (outcome && guarded && isMounted() && sorvantik::isMounted(guarded.data())) {
        handleWriteOutcome(guarded.data(), *outcome);
    }
}

QCoro::Task<void> MatrixKeyboardWriter::handleDelete(QObject* context, MatrixGridGeometry::Cell cell,
                                                     std::function<bool()> isMounted)
{
    const QPointer<QObject> guarded = context;
    const MatrixWriteTarget target = targetOf(cell);
    std::optional<WriteOutcome<>> outcome;
    if (const auto* assessment = std::get_if<AssessmentTarget>(&target)) {
        // Passes a copy of isMounted on, because it is needed again below once the deletion has
        // finished.
        outcome = co_await deleteAssessment(context, *assessment, isMounted);
    } else if (const auto* day = std::get_if<ParticipationTarget>(&target)) {
        outcome = co_await deleteParticipation(context, *day, isMounted);
    }
    if (outcome && guarded && isMounted() && sorvantik::isMounted(guarded.data())) {
        handleWriteOutcome(guarded.data(), *outcome);
    }
}

// Looks the label up in the exam grading system and queues the save. Without loaded grades,
// without that system or without a change it ends before anything is queued.
QCoro::Task<std::optional<WriteOutcome<>>> MatrixKeyboardWriter::writeAssessment(const AssessmentTarget& target,
                                                                                 QString label)
{
    const std::optional<QList<GradeEntity>> grades = gradesOf(target.studentId);
    if (!grades || !m_class.examGradingSystem) {
        co_return std::nullopt;
    }
    const std::optional<GradeEntity> existing = GradeLookup::forAssessment(*grades, target.assessment.entity().id);
    const std::optional<GradeOption> option = typedOption(*m_class.examGradingSystem, existing, label);
    if (!option) {
        co_return std::nullopt;
    }
    const std::shared_ptr<GradeCommands> commands = m_gradeCommands;
    const QString assessmentId = target.assessment.entity().id;
    // Only the grade was typed, so the note of the existing entry goes along with the new value.
    const std::optional<QString> note = existing ? existing->note : std::nullopt;
    const QString studentId = target.studentId;
    const Decimal value = option->value;
    // Captures copies and no this, as the write may wait behind others and start after the writer
    // has gone.
    Write write = [commands, assessmentId, note, studentId, value] {
        return commands->saveAssessmentGrade(assessmentId, note, studentId, value);
    };
    co_return co_await queue(std::move(write));
}

// The counterpart for a day cell, using the participation system. Unlike an assessment grade, the
// change goes through applyDecision, which also receives the existing entry and the label of the
// picked option.
QCoro::Task<std::optional<WriteOutcome<>>> MatrixKeyboardWriter::writeParticipation(const ParticipationTarget& target,
                                                                                    QString label)
{
    const std::optional<QList<GradeEntity>> grades = gradesOf(target.studentId);
    if (!grades || !m_class.participationSystem) {
        co_return std::nullopt;
    }
    const std::optional<GradeEntity> existing = GradeLookup::dailyOn(*grades, target.day);
    const std::optional<GradeOption> option = typedOption(*m_class.participationSystem, existing, label);
    if (!option) {
        co_return std::nullopt;
    }
    const std::shared_ptr<DailyEntryCommands> commands = m_dailyEntryCommands;
    const CalendarDay day = target.day;
    const QString note = existing ? existing->trimmedNote() : QString();
    const QString studentId = target.studentId;
    const GradeOption picked = *option;
    Write write = [commands, day, existing, note, studentId, picked] {
        return applyDecision(commands, day, existing, note, picked.label, picked.value, studentId);
    };
    co_return co_await queue(std::move(write));
}

QCoro::Task<std::optional<WriteOutcome<>>>
MatrixKeyboardWriter::deleteAssessment(QObject* context, AssessmentTarget target, std::function<bool()> isMounted)
{
    const std::optional<QList<GradeEntity>> grades = gradesOf(target.studentId);
    if (!grades) {
        co_return std::nullopt;
    }
    const std::optional<GradeEntity> existing = GradeLookup::forAssessment(*grades, target.assessment.entity().id);
    // An entry can hold a note without a value; there is no grade to remove then, so the user is
    // not asked.
    if (!existing || !existing->value) {
        co_return std::nullopt;
    }
    const QString message =
        QStringLiteral("Die Note zu „") + target.assessment.name() + QStringLiteral("“ wird gelöscht.");
    const QString assessmentId = target.assessment.entity().id;
    const QString studentId = target.studentId;
    const std::shared_ptr<GradeCommands> commands = m_gradeCommands;
    // Built before the question is shown, so that nothing has to be read from the writer's members
    // for it afterwards. No grading system is needed to delete, unlike when typing.
    Write write = [commands, assessmentId, studentId] {
        return commands->deleteAssessmentGrade(assessmentId, studentId);
    };
    co_return co_await confirmThenQueue(context, message, std::move(isMounted), std::move(write));
}

QCoro::Task<std::optional<WriteOutcome<>>>
MatrixKeyboardWriter::deleteParticipation(QObject* context, ParticipationTarget target, std::function<bool()> isMounted)
{
    const std::optional<QList<GradeEntity>> grades = gradesOf(target.studentId);
    if (!grades) {
        co_return std::nullopt;
    }
    const std::optional<GradeEntity> existing = GradeLookup::dailyOn(*grades, target.day);
    if (!existing || !existing->value) {
        co_return std::nullopt;
    }
    const QString message = QStringLiteral("Die Mitarbeitsnote vom ") + DateHelper::formatDate(target.day)
                            + QStringLiteral(" wird gelöscht.");
    const CalendarDay day = target.day;
    const QString note = existing->trimmedNote();
    const QString studentId = target.studentId;
    const std::shared_ptr<DailyEntryCommands> commands = m_dailyEntryCommands;
    Write write = [commands, day, existing, note, studentId] {
        // A decision without label and value stands for removing the grade; the note is still
        // handed over, so it is not part of what the user is asked to delete.
        return applyDecision(commands, day, existing, note, std::nullopt, std::nullopt, studentId);
    };
    co_return co_await confirmThenQueue(context, message, std::move(isMounted), std::move(write));
}

// Shared end of both deletions. A cancelled question, a grid that has gone and a closed session
// all give an empty outcome. The order of the checks matters: isMounted is a parameter and can be
// called even if the writer no longer exists, whereas m_container and queue belong to the writer
// and may only follow it.
QCoro::Task<std::optional<WriteOutcome<>>>
MatrixKeyboardWriter::confirmThenQueue(QObject* context, QString message, std::function<bool()> isMounted, Write write)
{
    const bool confirmed = co_await askDelete(context, message);
    // The writer lives as long as the grid: only once the grid is known to exist is it touched again.
    if (!confirmed || !isMounted()) {
        co_return std::nullopt;
    }
    // A grid whose session has closed meanwhile writes nothing.
    if (m_container() == nullptr) {
        co_return std::nullopt;
    }
    co_return co_await queue(std::move(write));
}

}  // namespace sorvantik
