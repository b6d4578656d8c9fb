/*
 * Holds the edited names of one pupil and writes or deletes on request from the dialog's buttons.
 * The setters keep the typed text and drop the error of the field being edited; save and remove
 * wrap the coroutines submit and deleteStudent in a guarded call. Both coroutines copy the members
 * they need into locals first, because the dialog, and this object with it, can go before they
 * finish.
 */
#include "app/features/students/presentation/dialogs/student_edit_dialog.h"

#include "app/core/theme/material_icon.h"
#include "app/features/students/presentation/dialogs/dialog_support.h"
#include "app/features/students/presentation/dialogs/student_dialogs.h"
#include "app/features/students/providers.h"
#include "packages/class_register/students/person_name.h"
#include "packages/injection/container.h"

namespace sorvantik {

namespace {

const QString kEmptyNameError = QStringLiteral("Darf nicht leer sein");

}  // namespace

// The name fields are read from m_student, not from the parameter, which has been moved from by
// then; this relies on m_student being declared before them.
StudentEditDialog::StudentEditDialog(StudentUIModel student, std::shared_ptr<StudentCommands> commands, QObject* opener,
                                     QObject* parent)
    : QObject(parent)
    , m_student(std::move(student))
    , m_commands(std::move(commands))
    , m_opener(opener)
    , m_firstName(m_student.student().firstName)
    , m_lastName(m_student.student().lastName)
{
}

void StudentEditDialog::show(QObject* context, Container& container, StudentUIModel student)
{
    openStudentsDialog(context, QStringLiteral("Namen bearbeiten"), "StudentEdit",
                       new StudentEditDialog(std::move(student), container.read(studentCommandsProvider), context));
}

// An unchanged text returns early, so a shown error stays until the text really differs. Only this
// field's error is cleared; the other field keeps its own.
void StudentEditDialog::setFirstName(const QString& name)
{
    if (m_firstName == name) {
        return;
    }
    m_firstName = name;
    m_firstNameError.clear();
    Q_EMIT changed();
}

void StudentEditDialog::setLastName(const QString& name)
{
    if (m_lastName == name) {
        return;
    }
    m_lastName = name;
    m_lastNameError.clear();
    Q_EMIT changed();
}

QString StudentEditDialog::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

// The frame is held as a QPointer because the dialog may be destroyed while the write is pending.
void StudentEditDialog::save(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Namen speichern"));
}

void StudentEditDialog::remove(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return deleteStudent(frame); }, QStringLiteral("Lernende löschen"));
}

QCoro::Task<void> StudentEditDialog::submit(QPointer<DialogFrameModel> dialog)
{
    const std::optional<PersonName> first = PersonName::tryParse(m_firstName);
    const std::optional<PersonName> last = PersonName::tryParse(m_lastName);
    // Both fields are judged in one pass: with an empty first name and a valid last name, the
    // first gets the error and the last has its error cleared.
    if (!first || !last) {
        m_firstNameError = first ? QString() : kEmptyNameError;
        m_lastNameError = last ? QString() : kEmptyNameError;
        Q_EMIT changed();
        co_return;
    }
    // From here on only locals are used, since this object may be gone when the write returns.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<StudentCommands> commands = m_commands;
    const StudentEntity student = m_student.student();
    const WriteOutcome<> outcome = co_await commands->updateStudent(student, first->value(), last->value());
    settleDialogWrite(dialog, opener.data(), outcome);
}

QCoro::Task<void> StudentEditDialog::deleteStudent(QPointer<DialogFrameModel> dialog)
{
    // These copies must be made before the close below, after which no member may be touched.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<StudentCommands> commands = m_commands;
    const StudentUIModel student = m_student;
    // Closing with false ends the dialog without a positive result; the deletion has not been
    // decided yet.
    if (dialogStillOpen(dialog)) {
        dialog->close(false);
    }
    // The dialog and this object go now; the question is asked over the opening view.
    if (!opener) {
        co_return;
    }
    co_await confirmDeleteStudent(opener.data(), commands, student);
}

}  // namespace sorvantik
