/*
 * Lets the user pick a source class, tick its pupils and copy or move them into the target class.
 * The class subscription feeds setClasses, which fills the source list; chooseSource resets the
 * pupils and ticks and starts loadStudents, whose result reaches the view through refreshRows.
 * Ticks are kept as ids in m_selected, apart from the rows, which are rebuilt from the pupils and
 * ids after a change. confirm wraps submit, which reads the mode and the ticks and performs the
 * write.
 */
#include "app/features/students/presentation/dialogs/student_transfer_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/features/classes/providers.h"
#include "app/features/students/presentation/dialogs/dialog_support.h"
#include "app/features/students/providers.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

#include <algorithm>

namespace sorvantik {

// The listener holds a QPointer rather than a bare this, so a list delivered after the dialog's
// destruction is ignored. Until the first list arrives there are no sources to offer.
StudentTransferDialog::StudentTransferDialog(SchoolClassEntity target, std::shared_ptr<IClassQueries> classes,
                                             std::shared_ptr<IStudentQueries> students,
                                             std::shared_ptr<StudentCommands> commands, QObject* opener,
                                             QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_classes(std::move(classes))
    , m_studentQueries(std::move(students))
    , m_commands(std::move(commands))
    , m_opener(opener)
{
    m_subscription = m_classes->watchClasses().listen(
        [self = QPointer<StudentTransferDialog>(this)](const QList<SchoolClassEntity>& classes) {
            if (self) {
                self->setClasses(classes);
            }
        });
}

void StudentTransferDialog::show(QObject* context, Container& container, SchoolClassEntity target)
{
    openStudentsDialog(context, QStringLiteral("Lernende übernehmen"), "StudentTransfer",
                       new StudentTransferDialog(std::move(target), container.read(classQueriesProvider),
                                                 container.read(studentQueriesProvider),
                                                 container.read(studentCommandsProvider), context));
}

// The chosen source is remembered by id, not by index, because a new list can shift it. The signal
// therefore also makes the view read sourceIndex again.
void StudentTransferDialog::setClasses(const QList<SchoolClassEntity>& classes)
{
    QList<SchoolClassEntity> sources;
    for (const SchoolClassEntity& schoolClass : classes) {
        if (schoolClass.id != m_target.id && schoolClass.schoolYear == m_target.schoolYear) {
            sources.append(schoolClass);
        }
    }
    std::sort(sources.begin(), sources.end(),
              [](const SchoolClassEntity& a, const SchoolClassEntity& b) { return classListLess(a, b); });
    m_sources = std::move(sources);
    Q_EMIT sourcesChanged();
}

// Keeps the order of m_sources, since chooseSource takes an index into that list. A class "5a"
// with the subject "Musik" reads "5a (Musik)"; without a subject it is just "5a".
QStringList StudentTransferDialog::sourceEntries() const
{
    QStringList entries;
    for (const SchoolClassEntity& schoolClass : m_sources) {
        const QString subject = schoolClass.subject.value_or(QString());
        entries.append(subject.isEmpty() ? schoolClass.name : schoolClass.name + QStringLiteral(" (") + subject + u')');
    }
    return entries;
}

// Gives -1 while nothing is chosen, or when the chosen class is no longer among the sources.
int StudentTransferDialog::sourceIndex() const
{
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        if (m_sources[i].id == m_sourceId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString StudentTransferDialog::studentsHeader() const
{
    return QStringLiteral("Lernende (") + QString::number(m_students.size()) + QStringLiteral("):");
}

// The check for an empty list is needed because all_of is true for no elements; without it the
// button would read "Keine" before any pupil is loaded.
bool StudentTransferDialog::allSelected() const
{
    return !m_students.isEmpty() && std::all_of(m_students.begin(), m_students.end(), [this](const StudentUIModel& s) {
        return m_selected.contains(s.student().id);
    });
}

void StudentTransferDialog::refreshRows(bool studentsToo)
{
    QList<StudentPickRow> rows;
    rows.reserve(m_students.size());
    for (const StudentUIModel& student : m_students) {
        rows.append({student.student().id, student.displayName(), m_selected.contains(student.student().id)});
    }
    // The rows are replaced before the signals go out, so a handler finds rows that match the
    // ticks. selectionChanged follows in both cases, because the select-all label depends on the
    // pupils as well as on the ticks.
    m_rows.setRows(rows);
    if (studentsToo) {
        Q_EMIT studentsChanged();
    }
    Q_EMIT selectionChanged();
}

void StudentTransferDialog::setMove(bool move)
{
    if (m_move == move) {
        return;
    }
    m_move = move;
    Q_EMIT moveChanged();
}

QString StudentTransferDialog::moveNote() const
{
    return QStringLiteral("Verschobene Lernende bekommen im Sitzplan der Zielklasse noch keinen Platz.");
}

// Choosing the same source again also clears the ticks and reloads.
void StudentTransferDialog::chooseSource(int index)
{
    if (index < 0 || index >= m_sources.size()) {
        return;
    }
    m_sourceId = m_sources[index].id;
    // The old pupils and ticks go before the load starts, so ids of the previous class cannot be
    // submitted under the new one.
    m_selected.clear();
    m_students.clear();
    // Must be raised before the load gets its number. If A is chosen as 1 and B as 2, A's late
    // result carries 1, differs from 2 and is dropped.
    ++m_generation;
    Q_EMIT sourcesChanged();
    refreshRows(true);
    detach(loadStudents(m_sourceId, m_generation), LogArea::ui, QStringLiteral("Lernende laden"));
}

// The class id is taken by value, because m_sourceId can change during the wait.
QCoro::Task<void> StudentTransferDialog::loadStudents(QString classId, quint64 generation)
{
    const QPointer<StudentTransferDialog> self = this;
    const std::shared_ptr<IStudentQueries> queries = m_studentQueries;
    const QList<StudentEntity> loaded = co_await queries->getStudentsForClass(classId);
    // The null check comes first: the generation may only be read while the dialog still exists.
    if (!self || self->m_generation != generation) {
        co_return;
    }
    QList<StudentUIModel> students;
    students.reserve(loaded.size());
    for (const StudentEntity& student : loaded) {
        students.append(StudentUIModel(student));
    }
    self->m_students = std::move(students);
    self->refreshRows(true);
}

// Clears the ticks only if all pupils are ticked, otherwise adds the missing ones behind those
// present. With A, B and C listed and only C ticked, the order becomes C, A, B.
void StudentTransferDialog::toggleAll()
{
    if (allSelected()) {
        m_selected.clear();
    } else {
        for (const StudentUIModel& student : m_students) {
            if (!m_selected.contains(student.student().id)) {
                m_selected.append(student.student().id);
            }
        }
    }
    refreshRows(false);
}

void StudentTransferDialog::setSelected(const QString& studentId, bool selected)
{
    // Returning on an unchanged state also keeps an id from entering the list twice.
    if (selected == m_selected.contains(studentId)) {
        return;
    }
    if (selected) {
        m_selected.append(studentId);
    } else {
        m_selected.removeAll(studentId);
    }
    refreshRows(false);
}

void StudentTransferDialog::confirm(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Lernende übernehmen"));
}

QCoro::Task<void> StudentTransferDialog::submit(QPointer<DialogFrameModel> dialog)
{
    // Checked here too, so that a call without ticks writes nothing even if the button was not
    // disabled.
    if (m_selected.isEmpty()) {
        co_return;
    }
    // The opener, commands and target id are copied, and the ticks are read before the wait;
    // afterwards no member is used, as the dialog may be gone.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<StudentCommands> commands = m_commands;
    const QString targetId = m_target.id;
    QCoro::Task<WriteOutcome<>> pending;
    // A move passes the ids in the order they were ticked, a copy passes whole pupils in the order
    // of the list.
    if (m_move) {
        pending = commands->moveStudents(m_selected, targetId);
    } else {
        QList<StudentEntity> chosen;
        for (const StudentUIModel& student : m_students) {
            if (m_selected.contains(student.student().id)) {
                chosen.append(student.student());
            }
        }
        pending = commands->copyStudents(chosen, targetId);
    }
    const WriteOutcome<> outcome = co_await std::move(pending);
    settleDialogWrite(dialog, opener.data(), outcome, defaultWriteFailureMessage,
                      [] { SnackbarHelper::showSuccess(QStringLiteral("Lernende übernommen.")); });
}

}  // namespace sorvantik
