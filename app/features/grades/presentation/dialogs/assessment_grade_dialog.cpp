/*
 * Runs the dialog in which a pupil's grade and note for an assessment are entered, changed or
 * deleted. show() checks for write access, builds the model and hands it to the dialog frame with
 * its QML content and actions. While the dialog is open, the form reports its value through a
 * callback into m_selected, and the note arrives through setNote. finish() and remove() start the
 * coroutines submit() and confirmAndDelete(), which copy what they need out of the object before
 * suspending and do not read members afterwards.
 */
#include "app/features/grades/presentation/dialogs/assessment_grade_dialog.h"

#include "app/core/access/feedback/readonly_feedback.h"
#include "app/core/result/dialog_write.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/grades/presentation/dialogs/confirmed_dialog_write.h"
#include "app/features/grades/presentation/quick_grading/initial_grade_selection.h"
#include "app/features/grades/providers.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

AssessmentGradeDialog::AssessmentGradeDialog(Inputs inputs, std::shared_ptr<GradeCommands> commands, QObject* opener,
                                             QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_commands(std::move(commands))
    , m_opener(opener)
{
    // Taken from m_inputs because the inputs parameter has been moved from by now.
    const GradingSystemPtr& system = m_inputs.schoolClass.examGradingSystem;
    if (const std::optional<GradeEntity>& grade = m_inputs.existingGrade) {
        m_note = grade->note.value_or(QString());
        m_selected = initialGradeSelection(grade->value, *system);
    }
    UniversalGradingFormActions actions;
    // The second argument is dropped: the note is kept in m_note and edited outside the form.
    // Capturing this is sound because the form is a child of this object.
    actions.gradeChanged = [this](std::optional<Decimal> value, std::optional<QString>) { m_selected = value; };
    // The form starts from the same value as m_selected, so "Fertig" without a change writes the
    // preselected grade.
    FormDay day;
    day.value = m_selected;
    m_form = new UniversalGradingFormModel({.togglesShown = false, .sideBySide = false, .autofocus = false}, day,
                                           system, std::move(actions), this);
}

QCoro::Task<bool> AssessmentGradeDialog::show(QObject* context, Container& container, Inputs inputs)
{
    // The context can be destroyed while the read-only check is awaited; the QPointer then turns
    // null and no dialog is built.
    const QPointer<QObject> guarded(context);
    const std::shared_ptr<GradeCommands> commands = container.read(gradeCommandsProvider);
    const bool writable = co_await warnIfReadonly(container, context);
    if (!writable || !guarded) {
        co_return false;
    }
    // Built before inputs is moved from in the next statement. The assessment's name is the first
    // line, the pupil's name the second.
    const QString title = inputs.assessment.name + QLatin1Char('\n') + inputs.studentName;
    // No parent is passed, so no QObject tree owns the model; it is listed in disposeOnClose below
    // instead.
    auto* dialog = new AssessmentGradeDialog(std::move(inputs), commands, guarded.data());
    DialogDescription description;
    description.title = title;
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/AssessmentGradeContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/AssessmentGradeActions.qml"));
    description.model = dialog;
    description.options.desktopMaxWidth = 600;
    description.options.forceFixedWidth = false;
    description.options.disposeOnClose = {dialog};
    detach(DialogHelper::showResponsiveDialog(guarded.data(), description), LogArea::ui, QStringLiteral("Note zeigen"));
    co_return true;
}

void AssessmentGradeDialog::setNote(const QString& note)
{
    // Leaving on an equal text keeps a field bound in both directions from setting off another
    // round of change signals.
    if (m_note == note) {
        return;
    }
    m_note = note;
    Q_EMIT noteChanged();
}

QString AssessmentGradeDialog::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

void AssessmentGradeDialog::finish(QObject* button, DialogFrameModel* dialog)
{
    // Held as a QPointer because the frame may be gone by the time the coroutine looks at it
    // again.
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Note speichern"));
}

QCoro::Task<void> AssessmentGradeDialog::submit(QPointer<DialogFrameModel> dialog)
{
    // Everything used below is copied into the coroutine frame, since this object may be disposed
    // while the write is awaited.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<GradeCommands> commands = m_commands;
    const QString assessmentId = m_inputs.assessment.id;
    const QString studentId = m_inputs.student.id;
    // A note of blanks alone counts as empty, so with no value selected it leads to deleting or
    // closing, not to saving.
    const QString note = m_note.trimmed();
    const std::optional<Decimal> value = m_selected;
    if (!value && note.isEmpty() && !hasGrade()) {
        // Nothing to save and nothing to delete.
        if (dialogStillOpen(dialog)) {
            dialog->close(false);
        }
        co_return;
    }
    WriteOutcome<> outcome = WriteBusy{};
    // Either part is enough to save: no value with the note "krank" saves just the note. With both
    // empty a grade must exist, as the case without one returned above, so it is deleted.
    if (value || !note.isEmpty()) {
        // Set even when the note is empty: a value without a note passes an empty string, not
        // nullopt.
        const std::optional<QString> kept = note;
        auto saving = commands->saveAssessmentGrade(assessmentId, kept, studentId, value);
        outcome = co_await std::move(saving);
    } else {
        auto deleting = commands->deleteAssessmentGrade(assessmentId, studentId);
        outcome = co_await std::move(deleting);
    }
    settleDialogWrite(dialog, opener.data(), outcome);
}

void AssessmentGradeDialog::remove(QObject* button, DialogFrameModel* dialog)
{
    // Depends on the grade the dialog was opened with; clearing the selection in the form does not
    // change it.
    if (!hasGrade()) {
        return;
    }
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return confirmAndDelete(frame); }, QStringLiteral("Note löschen"));
}

QCoro::Task<void> AssessmentGradeDialog::confirmAndDelete(QPointer<DialogFrameModel> dialog)
{
    const std::shared_ptr<GradeCommands> commands = m_commands;
    const QString assessmentId = m_inputs.assessment.id;
    const QString studentId = m_inputs.student.id;
    const QString message =
        QStringLiteral("Die Note zu „") + m_inputs.assessment.name + QStringLiteral("“ wird gelöscht.");
    // Captures copies and not this, because it runs after the question has been answered, when
    // this object may no longer exist.
    const DialogWrite deleting = [commands, assessmentId, studentId] {
        return commands->deleteAssessmentGrade(assessmentId, studentId);
    };
    co_await confirmedDialogWrite(dialog, m_opener, QStringLiteral("Note löschen?"), message,
                                  QStringLiteral("Note löschen"), deleting);
}

}  // namespace sorvantik
