/*
 * Runs the dialog that replaces a calculated grade with one chosen by hand, or removes that
 * replacement again. show() checks for write access, composes the title and opens the dialog
 * around a new model. The form's callback keeps m_selected current, and submit() decides from it
 * and from the override present at opening whether to set, remove or just close. Deleting through
 * the button goes through confirmAndDelete(), which asks first.
 */
#include "app/features/grades/presentation/dialogs/grade_override_dialog.h"

#include "app/core/access/feedback/readonly_feedback.h"
#include "app/core/result/dialog_write.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/grades/presentation/dialogs/confirmed_dialog_write.h"
#include "app/features/grades/presentation/quick_grading/initial_grade_selection.h"
#include "app/features/grades/providers.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

GradeOverrideDialog::GradeOverrideDialog(Inputs inputs, std::shared_ptr<GradeOverrideCommands> commands,
                                         QObject* opener, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_commands(std::move(commands))
    , m_opener(opener)
{
    // Without an existing override m_selected stays empty, and saving then writes nothing until a
    // grade is picked.
    if (const std::optional<GradeOverrideEntity>& existing = m_inputs.existingOverride) {
        m_selected = initialGradeSelection(existing->value, *m_inputs.gradingSystem);
    }
    UniversalGradingFormActions actions;
    // The callback's second argument is ignored, as this dialog has no note to edit; submit()
    // carries an existing note over by itself.
    actions.gradeChanged = [this](std::optional<Decimal> value, std::optional<QString>) { m_selected = value; };
    FormDay day;
    day.value = m_selected;
    // Built last because day must already hold the preselected value. The form is a child of this
    // object, so the captured this outlives it.
    m_form = new UniversalGradingFormModel({.togglesShown = false, .sideBySide = false, .autofocus = false}, day,
                                           m_inputs.gradingSystem, std::move(actions), this);
}

QCoro::Task<bool> GradeOverrideDialog::show(QObject* context, Container& container, Inputs inputs)
{
    const QPointer<QObject> guarded(context);
    // Commands and wording are fetched before the first suspension, so the container reference is
    // not needed once the check has been awaited.
    const std::shared_ptr<GradeOverrideCommands> commands = container.read(gradeOverrideCommandsProvider);
    const Terminology words = container.read(terminologyProvider);
    const bool writable = co_await warnIfReadonly(container, context);
    if (!writable || !guarded) {
        co_return false;
    }
    // Must come before the next statement, which moves inputs away.
    const QString heading = title(inputs.kind, inputs.scope, words, inputs.studentName);
    auto* dialog = new GradeOverrideDialog(std::move(inputs), commands, guarded.data());
    DialogDescription description;
    description.title = heading;
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/GradeOverrideContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/GradeOverrideActions.qml"));
    description.model = dialog;
    description.options.disposeOnClose = {dialog};
    detach(DialogHelper::showResponsiveDialog(guarded.data(), description), LogArea::ui,
           QStringLiteral("Überschreibung zeigen"));
    co_return true;
}

// The first line holds kind and scope, the second the pupil. If words.period is "Halbjahr", the
// scope semester2 gives "2. Halbjahr" after the dot.
QString GradeOverrideDialog::title(GradeOverrideKind kind, GradeScope scope, const Terminology& words,
                                   const QString& studentName)
{
    // Stands for each scope that is not one of the two semesters.
    QString scopeLabel = QStringLiteral("Schuljahr");
    if (scope == GradeScope::semester1) {
        scopeLabel = QStringLiteral("1. ") + words.period;
    } else if (scope == GradeScope::semester2) {
        scopeLabel = QStringLiteral("2. ") + words.period;
    }
    return label(kind) + QStringLiteral(" · ") + scopeLabel + QLatin1Char('\n') + studentName;
}

QString GradeOverrideDialog::explanationOf(GradeOverrideKind kind)
{
    // There is no default case, so compilers can warn when a new kind is not handled. The total
    // kind leaves the switch and takes the text below it.
    switch (kind) {
    case GradeOverrideKind::oral:
        return QStringLiteral("Diese Note überschreibt die automatische Berechnung.");
    case GradeOverrideKind::participation:
        return QStringLiteral("Diese Note überschreibt die aus der täglichen Mitarbeit abgeleitete Note. Die täglichen "
                              "Einträge bleiben erhalten.");
    case GradeOverrideKind::total:
        break;
    }
    return QStringLiteral("Diese Note überschreibt die berechnete Gesamtnote – samt der Gewichtung, aus der sie sonst "
                          "entsteht.");
}

QString GradeOverrideDialog::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

void GradeOverrideDialog::save(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Überschreibung speichern"));
}

// Three ways out: a value sets the override, no value with an existing override removes it, and no
// value without one closes the dialog with false and writes nothing.
QCoro::Task<void> GradeOverrideDialog::submit(QPointer<DialogFrameModel> dialog)
{
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<GradeOverrideCommands> commands = m_commands;
    // A full copy in the coroutine frame, so the arguments taken from it stay alive until the
    // awaited write has finished, even if this object is disposed meanwhile.
    const Inputs inputs = m_inputs;
    const std::optional<Decimal> value = m_selected;
    if (!value && !inputs.existingOverride) {
        if (dialogStillOpen(dialog)) {
            dialog->close(false);
        }
        co_return;
    }
    WriteOutcome<> outcome = WriteBusy{};
    if (value) {
        // The note cannot be changed here, so the one from the existing override is passed along
        // with the new value; a new override gets none.
        std::optional<QString> note;
        if (inputs.existingOverride) {
            note = inputs.existingOverride->note;
        }
        // The value was picked in this grading system's form, so the system's id is sent with it.
        auto setting =
            commands->set(inputs.gradingSystem->id(), inputs.kind, note, inputs.scope, inputs.studentId, *value);
        outcome = co_await std::move(setting);
    } else {
        auto removing = commands->remove(inputs.kind, inputs.scope, inputs.studentId);
        outcome = co_await std::move(removing);
    }
    settleDialogWrite(dialog, opener.data(), outcome);
}

void GradeOverrideDialog::remove(QObject* button, DialogFrameModel* dialog)
{
    // Without an override from the time of opening there is nothing to delete, so not even the
    // question appears.
    if (!hasOverride()) {
        return;
    }
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return confirmAndDelete(frame); }, QStringLiteral("Überschreibung löschen"));
}

QCoro::Task<void> GradeOverrideDialog::confirmAndDelete(QPointer<DialogFrameModel> dialog)
{
    const std::shared_ptr<GradeOverrideCommands> commands = m_commands;
    const GradeOverrideKind kind = m_inputs.kind;
    const GradeScope scope = m_inputs.scope;
    const QString studentId = m_inputs.studentId;
    // Holds its own copies, since it is called only after the question was confirmed and must not
    // depend on this object still existing.
    const DialogWrite removing = [commands, kind, scope, studentId] {
        return commands->remove(kind, scope, studentId);
    };
    // The progress argument is left at its default of false, so the removal runs without the
    // overlay.
    co_await confirmedDialogWrite(dialog, m_opener, QStringLiteral("Überschreibung löschen?"),
                                  QStringLiteral("Die Berechnung greift danach wieder."),
                                  QStringLiteral("Überschreibung löschen"), removing);
}

}  // namespace sorvantik
