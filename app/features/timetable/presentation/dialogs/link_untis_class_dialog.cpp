/*
 * Lets the teacher pick a class for an imported WebUntis course and writes the link between the
 * two. show() reads the classes and the commands from the container, and the constructor sorts the
 * classes into the order that both the entries and the chosen index rely on. chooseClass() records
 * the index, link() starts the guarded action, and submit() awaits the write and passes its
 * outcome on to the dialog frame and the opener.
 */
#include "app/features/timetable/presentation/dialogs/link_untis_class_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/dialog_write.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/classes/providers.h"
#include "app/core/utils/dialogs/module_dialog.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/injection/container.h"

#include <algorithm>
#include <limits>

namespace sorvantik {

namespace {

int untisId(const std::optional<qint64>& id)
{
    // Checked before the cast because the id has 64 bits: one above the int maximum becomes 0 here
    // and not some other course's number.
    if (!id || *id < 0 || *id > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(*id);
}

}  // namespace

QString untisCourseLabel(const TimetableLesson& lesson)
{
    QStringList parts;
    for (const QString& part : {lesson.className, lesson.subject}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    // "8b" and "Physik" give "8b · Physik", and a single text stands without the separator. With
    // both empty the result is empty, and message() then uses its sentence without a course name.
    return parts.join(QStringLiteral(" · "));
}

ExternalClassRef untisCourseRef(const TimetableLesson& lesson)
{
    return ExternalClassRef{untisId(lesson.untisClassId), untisId(lesson.untisSubjectId)};
}

LinkUntisClassDialog::LinkUntisClassDialog(TimetableLesson lesson, QList<SchoolClassEntity> classes,
                                           std::shared_ptr<ClassCommands> commands, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_lesson(std::move(lesson))
    , m_classes(std::move(classes))
    , m_commands(std::move(commands))
    , m_opener(opener)
{
    // Sorted once, before any entry is shown. An index from QML points into this list, so changing
    // the order later would link another class than the one displayed.
    std::sort(m_classes.begin(), m_classes.end(),
              [](const SchoolClassEntity& a, const SchoolClassEntity& b) { return classListLess(a, b); });
}

void LinkUntisClassDialog::show(QObject* context, const TimetableLesson& lesson, Container& container)
{
    // The context is passed as the opener, which is only observed; no Qt parent is set here.
    auto* dialog = new LinkUntisClassDialog(lesson, container.read(activeYearClassesProvider),
                                            container.read(classCommandsProvider), context);
    openModuleDialog(context, QStringLiteral("Klasse zuordnen"), QStringLiteral("Timetable"), "LinkUntisClass", dialog);
}

QString LinkUntisClassDialog::message() const
{
    const QString label = untisCourseLabel(m_lesson);
    if (label.isEmpty()) {
        return QStringLiteral("Dieser WebUntis-Kurs ist keiner deiner Klassen zugeordnet.");
    }
    return QStringLiteral("Der WebUntis-Kurs „") + label + QStringLiteral("“ ist keiner deiner Klassen zugeordnet.");
}

QStringList LinkUntisClassDialog::classEntries() const
{
    QStringList entries;
    for (const SchoolClassEntity& schoolClass : m_classes) {
        // A class "7a" with the subject "Mathe" reads "7a (Mathe)"; a missing subject and an empty
        // one both leave just the name.
        const QString subject = schoolClass.subject.value_or(QString());
        entries.append(subject.isEmpty() ? schoolClass.name : schoolClass.name + QStringLiteral(" (") + subject + u')');
    }
    return entries;
}

void LinkUntisClassDialog::chooseClass(int index)
{
    // Only a valid index is ever stored, which submit() relies on when it reads the class. A
    // choice can be changed but not taken back, as -1 is rejected too.
    if (index < 0 || index >= m_classes.size() || index == m_chosen) {
        return;
    }
    m_chosen = index;
    Q_EMIT chosenChanged();
}

void LinkUntisClassDialog::link(QObject* button, DialogFrameModel* dialog)
{
    // The lambda holds a QPointer instead of the raw pointer, so it finds null if the frame is
    // destroyed in the meantime.
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Klasse zuordnen"));
}

QCoro::Task<void> LinkUntisClassDialog::submit(QPointer<DialogFrameModel> dialog)
{
    // submit() is public and can run without a choice; -1 would be no valid index below.
    if (m_chosen < 0) {
        co_return;
    }
    // Everything needed from here on is copied into locals, because the dialog object may be gone
    // when the write returns. The shared pointer keeps the commands alive meanwhile, and the
    // opener reads as null once it is destroyed.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<ClassCommands> commands = m_commands;
    const QString classId = m_classes[m_chosen].id;
    const ExternalClassRef ref = untisCourseRef(m_lesson);
    const WriteOutcome<> outcome = co_await commands->linkExternalClass(classId, ref);
    settleDialogWrite(dialog, opener.data(), outcome, defaultWriteFailureMessage, [] {
        SnackbarHelper::showSuccess(QStringLiteral("Klasse zugeordnet – Stunden hängen jetzt an ihr"));
    });
}

}  // namespace sorvantik
