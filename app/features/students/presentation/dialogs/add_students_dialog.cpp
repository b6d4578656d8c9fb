/*
 * Runs the dialog that adds several pupils to a class from typed or pasted text. show loads the
 * pupils already in the class and opens the dialog with this object as its model. Each change of
 * text or name order is parsed and planned again against those pupils, and changed() tells the
 * view to read the labels anew. On confirmation the planned names go to the student commands, and
 * the outcome is reported through the dialog helpers.
 */
#include "app/features/students/presentation/dialogs/add_students_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/students/presentation/dialogs/dialog_support.h"
#include "app/features/students/providers.h"
#include "packages/injection/container.h"
namespace sorvantik {

namespace {

const QUrl kContent(QStringLiteral("qrc:/qt/qml/Sorvantik/Students/AddStudentsContent.qml"));
const QUrl kActions(QStringLiteral("qrc:/qt/qml/Sorvantik/Students/AddStudentsActions.qml"));

}  // namespace

AddStudentsDialog::AddStudentsDialog(SchoolClassEntity schoolClass, QList<NamePair> existing,
                                     std::shared_ptr<StudentCommands> commands, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_schoolClass(std::move(schoolClass))
    , m_existing(std::move(existing))
    , m_commands(std::move(commands))
    , m_opener(opener)
{
}

// Takes the class by value, so it lives in the coroutine while the query is awaited.
QCoro::Task<void> AddStudentsDialog::show(QObject* context, Container& container, SchoolClassEntity schoolClass)
{
    // The context can be destroyed during the await below; the guarded pointer then turns null and
    // no dialog is opened.
    const QPointer<QObject> guard = context;
    std::shared_ptr<IStudentQueries> queries = container.read(studentQueriesProvider);
    std::shared_ptr<StudentCommands> commands = container.read(studentCommandsProvider);
    const QList<StudentEntity> students = co_await queries->getStudentsForClass(schoolClass.id);
    if (!guard || !isMounted(guard.data())) {
        co_return;
    }
    // A snapshot from opening time: pupils added elsewhere while the dialog is open are not
    // recognised as duplicates.
    QList<NamePair> existing;
    existing.reserve(students.size());
    for (const StudentEntity& student : students) {
        existing.append(NamePair{student.firstName, student.lastName});
    }
    // The context owns the model as its parent, and disposeOnClose hands it over for disposal when
    // the dialog closes, so it need not last as long as the context.
    auto* state = new AddStudentsDialog(schoolClass, std::move(existing), std::move(commands), guard.data());
    DialogDescription description;
    description.title = QStringLiteral("Lernende hinzufügen (") + schoolClass.name + u')';
    description.content = kContent;
    description.actions = kActions;
    description.model = state;
    description.options.desktopMaxWidth = 600;
    description.options.disposeOnClose = {state};
    co_await DialogHelper::showResponsiveDialog(guard.data(), std::move(description));
}

void AddStudentsDialog::setText(const QString& text)
{
    if (m_text == text) {
        return;
    }
    m_text = text;
    rebuild();
}

void AddStudentsDialog::setIncludeDuplicates(bool include)
{
    if (m_includeDuplicates == include) {
        return;
    }
    m_includeDuplicates = include;
    // The switch only filters the finished plan, so nothing has to be parsed again.
    m_preview.setPlan(m_plan.students(), m_includeDuplicates);
    Q_EMIT changed();
}

void AddStudentsDialog::toggleSwap()
{
    m_swap = !m_swap;
    rebuild();
}

// The order matters: the plan needs the parsed names, the preview needs the plan, and changed()
// comes last so that listeners never read a half-updated state.
void AddStudentsDialog::rebuild()
{
    m_parsed = StudentImportService::parse(m_text, m_swap);
    m_plan = planStudentAdditions(m_existing, m_parsed.names);
    m_preview.setPlan(m_plan.students(), m_includeDuplicates);
    Q_EMIT changed();
}

QString AddStudentsDialog::inputLabel() const
{
    return QStringLiteral("Namen eingeben oder Liste einfügen (z.\u00A0B. aus einer Tabelle)");
}

QString AddStudentsDialog::inputHint() const
{
    return QStringLiteral("Max Mustermann\nSchmidt, Julia\nMeyer\tTim");
}

QString AddStudentsDialog::previewHeading() const
{
    // Counts come from the plan and ignore the duplicates switch. With 3 new and 2 known names it
    // reads "Vorschau – 3 neu, 2 bereits vorhanden"; without known names the second part is left
    // out.
    QString heading = QStringLiteral("Vorschau – ") + QString::number(m_plan.newCount()) + QStringLiteral(" neu");
    if (m_plan.duplicateCount() > 0) {
        heading +=
            QStringLiteral(", ") + QString::number(m_plan.duplicateCount()) + QStringLiteral(" bereits vorhanden");
    }
    return heading;
}

QString AddStudentsDialog::incompleteHeading() const
{
    return QString::number(m_parsed.incompleteLines.size())
           + QStringLiteral(" unvollständig – Vor- UND Nachname sind Pflicht");
}

QStringList AddStudentsDialog::incompleteLines() const
{
    QStringList lines;
    for (const QString& line : m_parsed.incompleteLines) {
        lines.append(QStringLiteral("„") + line + QStringLiteral("“ – nur ein Namensteil"));
    }
    return lines;
}

QString AddStudentsDialog::confirmLabel() const
{
    // Counts the same list that submit sends, so the number on the button matches the write. With
    // 3 new and 2 known names it shows 3, or 5 once duplicates are included.
    const qsizetype count = resolveWrites().size();
    return count == 0 ? QStringLiteral("Hinzufügen") : QString::number(count) + QStringLiteral(" hinzufügen");
}

QList<NamePair> AddStudentsDialog::resolveWrites() const
{
    QList<NamePair> names;
    for (const PlannedStudent& student : m_plan.students()) {
        if (m_includeDuplicates || !student.isDuplicate) {
            names.append(NamePair{student.firstName, student.lastName});
        }
    }
    return names;
}

void AddStudentsDialog::confirm(QObject* button, DialogFrameModel* dialog)
{
    // Guarded because the dialog may close before the write has finished.
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Lernende hinzufügen"));
}

QCoro::Task<void> AddStudentsDialog::submit(QPointer<DialogFrameModel> dialog)
{
    const QList<NamePair> names = resolveWrites();
    // With nothing to add, the dialog stays open and no command is sent.
    if (names.isEmpty()) {
        co_return;
    }
    // Copied into the coroutine before the await, since members must not be touched after it.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<StudentCommands> commands = m_commands;
    const QString classId = m_schoolClass.id;
    const WriteOutcome<> outcome = co_await commands->addStudents(classId, names);
    // This object may be gone with its dialog; only the copies above are used from here.
    const qsizetype count = names.size();
    // The callback captures just the count, so it does not depend on this object either.
    settleDialogWrite(dialog, opener.data(), outcome, defaultWriteFailureMessage, [count] {
        SnackbarHelper::showSuccess(count == 1 ? QStringLiteral("Zur Klasse hinzugefügt.")
                                               : QString::number(count) + QStringLiteral(" Lernende hinzugefügt."));
    });
}

}  // namespace sorvantik
