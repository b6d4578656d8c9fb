/*
 * Drives the add, edit and transfer dialogs for students without drawing them, and checks what
 * they show, what they write and when they close. The dialogs write through real StudentCommands
 * and a real StudentService into an in-memory repository, so a test can read back exactly what
 * arrived there. Gates hold a load or a write open to produce overlapping work, and a flag makes
 * the writes throw. A test submits a dialog with a frame: the frame's result stays empty while the
 * dialog is open and gets a value once it closes.
 */
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/students/presentation/dialogs/add_students_dialog.h"
#include "app/features/students/presentation/dialogs/student_edit_dialog.h"
#include "app/features/students/presentation/dialogs/student_transfer_dialog.h"
#include "packages/class_register/students/student_service.h"
#include "app/features/students/presentation/tests/student_screens_gate.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

namespace sorvantik {
namespace {

// Pupils in memory; records every write, or fails them all.
class StudentScreensRepository final : public IStudentRepository
{
public:
    Stream<QList<StudentEntity>> watchStudentsForClass(QString) override { return {}; }
    Stream<QStringList> watchUnreadableStudentIds(QString) override { return {}; }
    QCoro::Task<QList<StudentEntity>> getStudentsForClass(QString classId) override
    {
        // The gate is looked up when the load starts, so a test has to register it before it
        // chooses the class. The pupils are read only after the gate has opened; a class without
        // an entry gives an empty list.
        if (gates.contains(classId)) {
            co_await gates[classId]->pass();
        }
        co_return pupils.value(classId);
    }
    QCoro::Task<> addStudents(QString classId, QList<NamePair> names) override
    {
        // Throws before anything is recorded, so a failed write leaves no trace in the fields the
        // tests read. The other recording writes keep the same order.
        fail();
        added[classId] += names;
        co_return;
    }
    QCoro::Task<> updateStudent(StudentEntity student, QString firstName, QString lastName) override
    {
        fail();
        // Both names go into one string, as in "Anna Maria|Meyer", so one comparison checks the
        // two of them and where they are divided.
        renamed.append({student.id, firstName + u'|' + lastName});
        co_return;
    }
    QCoro::Task<> deleteStudent(StudentEntity) override { co_return; }
    QCoro::Task<> copyStudents(QList<StudentEntity> students, QString targetClassId) override
    {
        fail();
        for (const StudentEntity& student : students) {
            // Ids are appended over all calls, in the order the caller gave them, so a write that
            // ran twice would show up twice. A move replaces its list instead.
            copied.append(student.id);
        }
        target = targetClassId;
        co_return;
    }
    QCoro::Task<> moveStudents(QStringList studentIds, QString targetClassId) override
    {
        fail();
        moved = studentIds;
        target = targetClassId;
        co_return;
    }
    QCoro::Task<> updateStudentPositions(SeatPositions) override { co_return; }

    // Called inside the coroutine bodies, so the exception is kept in the returned task and
    // reaches whoever awaits it, as an error from a real write would.
    void fail() const
    {
        if (failing) {
            throw std::runtime_error("Datenbank voll");
        }
    }

    bool failing = false;
    QHash<QString, QList<StudentEntity>> pupils;
    // Not owned: the gates live on a test's stack, so each must outlive the loads that wait on it.
    QHash<QString, test::StudentScreensGate*> gates;
    QHash<QString, QList<NamePair>> added;
    QList<std::pair<QString, QString>> renamed;
    QStringList copied;
    QStringList moved;
    QString target;
};

class StudentScreensClasses final : public IClassQueries
{
public:
    Stream<QList<SchoolClassEntity>> watchClasses() override { return classes.stream(); }
    Stream<SchoolClassEntity> watchClass(QString) override { return {}; }
    QCoro::Task<QList<SchoolClassEntity>> getClasses() override { co_return QList<SchoolClassEntity>(); }
    QCoro::Task<ClassCreationDefaults> getClassCreationDefaults() override { co_return ClassCreationDefaults(); }

    // Replays its last list to a new listener. The transfer fixture adds the classes before a
    // dialog exists, and the dialog still receives them.
    StreamController<QList<SchoolClassEntity>> classes{StreamController<QList<SchoolClassEntity>>::ReplayLast};
};

StudentEntity pupil(const QString& id, const QString& classId, const QString& first, const QString& last)
{
    return StudentEntity{.id = id, .classId = classId, .firstName = first, .lastName = last};
}

// The default year is the one the transfer target uses, so a class made without a year counts as a
// possible source; another year has to be given explicitly.
SchoolClassEntity schoolClass(const QString& id, const QString& name, const QString& year = QStringLiteral("25/26"),
                              std::optional<QString> subject = std::nullopt)
{
    SchoolClassEntity entity;
    entity.id = id;
    entity.name = name;
    entity.schoolYear = year;
    entity.subject = std::move(subject);
    return entity;
}

// Wires one repository into the service behind the commands and keeps a handle on it, so that a
// test can switch failures on and inspect writes while a dialog is in use.
class StudentDialogModelsTest : public ::testing::Test
{
protected:
    StudentDialogModelsTest()
        : repository(std::make_shared<StudentScreensRepository>())
        , commands(std::make_shared<StudentCommands>(std::make_shared<StudentService>(repository)))
    {
    }

    std::unique_ptr<DialogFrameModel> frame() { return std::make_unique<DialogFrameModel>(DialogDescription{}, 800); }
    int toastSerial() const
    {
        // The controller is one instance for the whole process, so a toast from an earlier test
        // may still be current. Comparing serials before and after an action shows whether a new
        // one appeared; -1 stands for no toast.
        const auto& current = ToastController::instance().current();
        return current ? current->serial : -1;
    }
    QString toastText() const
    {
        const auto& current = ToastController::instance().current();
        return current ? current->message : QString();
    }

    // Runs the action while the pupil commands are held by another write.
    void whileBusy(const std::function<void()>& action)
    {
        test::StudentScreensGate gate;
        // The write starts here and stays pending until the gate opens, so the action meets
        // commands that are already occupied. An action that waits for a submit returns only if
        // the submit gives up at once instead of queueing behind this write.
        auto holding = commands->run([&gate] { return gate.pass(); });
        action();
        gate.open();
        // Waits for the held write to end, so the commands are free again for the caller's next
        // submit and the gate, captured by reference, is not destroyed under it.
        sorvantik::test::waitFor(std::move(holding));
    }

    QObject opener;
    // Must stay declared before the commands: members are initialised in declaration order, and
    // the commands are built from this pointer.
    std::shared_ptr<StudentScreensRepository> repository;
    std::shared_ptr<StudentCommands> commands;
};

TEST_F(StudentDialogModelsTest, AddDialogPreviewsTheNamesAndKeepsTheDuplicateSwitch)
{
    AddStudentsDialog dialog(schoolClass("c1", "5a"), {{"Anna", "Müller"}}, commands, &opener);
    EXPECT_FALSE(dialog.showsSwap());
    EXPECT_FALSE(dialog.showsPreview());
    EXPECT_FALSE(dialog.canConfirm());
    EXPECT_EQ(dialog.confirmLabel(), "Hinzufügen");
    EXPECT_EQ(dialog.inputLabel(), QStringLiteral("Namen eingeben oder Liste einfügen (z.\u00A0B. aus einer Tabelle)"));

    dialog.setText(QStringLiteral("Anna"));
    EXPECT_TRUE(dialog.showsSwap());
    EXPECT_FALSE(dialog.showsPreview()) << "a single word shows no warning";
    EXPECT_FALSE(dialog.showsIncomplete());

    // The class already has Anna Müller, and case is ignored, so line one is a duplicate. The
    // first Tim Meyer is new, the second repeats the line above it, and "Anna" lacks a part. That
    // makes 1 new, 2 present and 1 incomplete, with three preview rows because the incomplete line
    // gets none.
    dialog.setText(QStringLiteral("anna müller\nTim Meyer\nTim Meyer\nAnna"));
    EXPECT_EQ(dialog.previewHeading(), QStringLiteral("Vorschau – 1 neu, 2 bereits vorhanden"));
    EXPECT_EQ(dialog.confirmLabel(), "1 hinzufügen");
    EXPECT_TRUE(dialog.showsIncomplete());
    EXPECT_EQ(dialog.incompleteHeading(), QStringLiteral("1 unvollständig – Vor- UND Nachname sind Pflicht"));
    EXPECT_EQ(dialog.incompleteLines(), QStringList{QStringLiteral("„Anna“ – nur ein Namensteil")});
    ASSERT_TRUE(dialog.showsDuplicateSwitch());
    StudentPreviewRowsModel* rows = dialog.previewRows();
    const auto role = [&](int row, int role) { return rows->data(rows->index(row), role); };
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_TRUE(role(0, StudentPreviewRowsModel::StruckRole).toBool());
    EXPECT_FALSE(role(1, StudentPreviewRowsModel::StruckRole).toBool());
    EXPECT_TRUE(role(2, StudentPreviewRowsModel::DuplicateRole).toBool());

    // The switch strikes the duplicates' rows only, and the rows stay.
    QSignalSpy changedRows(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    dialog.setIncludeDuplicates(true);
    // One new name plus the two duplicates, which now count as names to write.
    EXPECT_EQ(dialog.confirmLabel(), "3 hinzufügen");
    EXPECT_FALSE(role(0, StudentPreviewRowsModel::StruckRole).toBool());
    // One signal each for rows 0 and 2; the new pupil's row 1 gets none.
    EXPECT_EQ(changedRows.size(), 2);
    EXPECT_EQ(reset.size(), 0);
    dialog.setText(QStringLiteral("Max Muster"));
    EXPECT_FALSE(dialog.showsDuplicateSwitch());
    EXPECT_TRUE(dialog.includeDuplicates()) << "the switch keeps its value when the duplicates go";
    EXPECT_EQ(dialog.previewHeading(), QStringLiteral("Vorschau – 1 neu"));

    dialog.toggleSwap();
    // "Max Muster" is read as first name, then last name; swapping turns the pair round.
    EXPECT_EQ(dialog.resolveWrites(), (QList<NamePair>{{"Muster", "Max"}}));

    // The switch is still on from above and has to go off here: with it on, a duplicate would
    // count as a name to add and the last check, that nothing can be confirmed, could not hold.
    dialog.setIncludeDuplicates(false);
    dialog.setText(QStringLiteral("Müller, Anna"));
    // The comma form normally puts the last name first and would give Anna Müller. The swap is
    // still on, so the first name becomes "Müller", which matches nobody in the class. Toggling it
    // back makes the pair a duplicate again and leaves nothing to write.
    EXPECT_EQ(dialog.resolveWrites(), (QList<NamePair>{{"Müller", "Anna"}})) << "swapped: not the class's Anna Müller";
    dialog.toggleSwap();
    EXPECT_FALSE(dialog.canConfirm()) << "all present";
    EXPECT_EQ(dialog.confirmLabel(), "Hinzufügen");
}

TEST_F(StudentDialogModelsTest, AddDialogClosesOnlyWhenTheNamesWereStored)
{
    AddStudentsDialog dialog(schoolClass("c1", "5a"), {}, commands, &opener);
    dialog.setText(QStringLiteral("Max Muster\nTim Meyer"));
    auto shown = frame();

    const int before = toastSerial();
    // The same dialog and frame go through all three submits, so the last one can store both names
    // only if the text survived the busy and the failed attempt.
    whileBusy([&] { sorvantik::test::waitFor(dialog.submit(shown.get())); });
    EXPECT_FALSE(shown->result().has_value()) << "busy: open with its values";
    EXPECT_EQ(toastSerial(), before) << "busy: nothing shown";
    EXPECT_EQ(dialog.text(), QStringLiteral("Max Muster\nTim Meyer"));

    repository->failing = true;
    sorvantik::test::waitFor(dialog.submit(shown.get()));
    EXPECT_FALSE(shown->result().has_value()) << "failed: open";
    EXPECT_EQ(toastText(), "Speichern fehlgeschlagen.");
    EXPECT_TRUE(repository->added.isEmpty());

    repository->failing = false;
    sorvantik::test::waitFor(dialog.submit(shown.get()));
    EXPECT_TRUE(shown->result().has_value());
    EXPECT_EQ(repository->added.value("c1"), (QList<NamePair>{{"Max", "Muster"}, {"Tim", "Meyer"}}));
    EXPECT_EQ(toastText(), "2 Lernende hinzugefügt.");
}

TEST_F(StudentDialogModelsTest, EditDialogMarksEachEmptyNameAndClosesOnlyOnASavedRename)
{
    StudentEditDialog dialog(StudentUIModel(pupil("s1", "c1", "Anna", "Müller")), commands, &opener);
    auto shown = frame();

    struct Case
    {
        QString first;
        QString last;
        QString firstError;
        QString lastError;
    };
    const QString empty = QStringLiteral("Darf nicht leer sein");
    // Names made only of blanks count as empty. Both fields are set anew in each round, so the
    // errors expected belong to that round alone; the last round leaves both errors standing for
    // the checks below.
    for (const Case& c : {Case{"  ", "Müller", empty, ""}, Case{"Anna", "", "", empty}, Case{" ", " ", empty, empty}}) {
        dialog.setFirstName(c.first);
        dialog.setLastName(c.last);
        sorvantik::test::waitFor(dialog.submit(shown.get()));
        EXPECT_EQ(dialog.firstNameError(), c.firstError) << c.first.toStdString() << "|" << c.last.toStdString();
        EXPECT_EQ(dialog.lastNameError(), c.lastError);
    }
    EXPECT_TRUE(repository->renamed.isEmpty());
    dialog.setLastName(QStringLiteral("Meyer"));
    EXPECT_TRUE(dialog.lastNameError().isEmpty()) << "typing clears its own field's error";
    EXPECT_EQ(dialog.firstNameError(), empty) << "and leaves the other";

    // Blanks around the name are dropped before the write and the one inside stays, giving "Anna
    // Maria".
    dialog.setFirstName(QStringLiteral("  Anna Maria "));
    whileBusy([&] { sorvantik::test::waitFor(dialog.submit(shown.get())); });
    EXPECT_FALSE(shown->result().has_value());
    repository->failing = true;
    sorvantik::test::waitFor(dialog.submit(shown.get()));
    EXPECT_FALSE(shown->result().has_value());
    EXPECT_EQ(toastText(), "Speichern fehlgeschlagen.");
    repository->failing = false;
    sorvantik::test::waitFor(dialog.submit(shown.get()));
    EXPECT_TRUE(shown->result().has_value());
    ASSERT_EQ(repository->renamed.size(), 1);
    EXPECT_EQ(repository->renamed[0].second, QStringLiteral("Anna Maria|Meyer"));
}

class StudentTransferTest : public StudentDialogModelsTest
{
protected:
    StudentTransferTest()
        : classes(std::make_shared<StudentScreensClasses>())
    {
        // Only "a", "u" and "b" qualify as sources: "t" is the target itself and "o" belongs to
        // 24/25. In the dialog's order, index 0 is "a" with three pupils, 1 is "u" and 2 is "b"
        // with one pupil. The tests pass these indexes to chooseSource and tell the sources apart
        // by their number of pupils.
        classes->classes.add({schoolClass("t", "5a"), schoolClass("b", "Zeta"), schoolClass("o", "5c", "24/25"),
                              schoolClass("a", "Alpha", "25/26", QStringLiteral("Mathe")),
                              schoolClass("u", "alpha", "25/26", QString())});
        repository->pupils["a"] = {pupil("a1", "a", "Anna", "Adler"), pupil("a2", "a", "Ben", "Berg"),
                                   pupil("a3", "a", "Cem", "Czech")};
        repository->pupils["b"] = {pupil("b1", "b", "Dora", "Dach")};
    }

    std::unique_ptr<StudentTransferDialog> open()
    {
        // Each call gives a new dialog with nothing ticked, on the same repository, so what
        // earlier dialogs wrote stays recorded.
        return std::make_unique<StudentTransferDialog>(schoolClass("t", "5a"), classes, repository, commands, &opener);
    }

    std::shared_ptr<StudentScreensClasses> classes;
};

// German order: "alpha" beside "Alpha", not after "Zeta".
TEST_F(StudentTransferTest, SourcesAreTheOtherClassesOfTheYearInGermanOrder)
{
    auto dialog = open();
    EXPECT_EQ(dialog->sourceEntries(), (QStringList{"Alpha (Mathe)", "alpha", "Zeta"}));
    classes->classes.add({schoolClass("t", "5a")});
    EXPECT_TRUE(dialog->sourceEntries().isEmpty()) << "the target alone offers nothing";
}

TEST_F(StudentTransferTest, AnEarlierLoadFinishingAfterALaterChoiceIsDropped)
{
    auto dialog = open();
    test::StudentScreensGate slow;
    repository->gates["a"] = &slow;
    dialog->chooseSource(0);  // Alpha, held
    dialog->chooseSource(2);  // Zeta, at once
    // One pupil can only be Zeta's list, as Alpha has three.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return dialog->students().size() == 1; }));
    slow.open();
    // Gives the released Alpha load a chance to run to its end. If its result were applied, the
    // dialog would now show three pupils under Zeta.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(dialog->students().size(), 1);
    EXPECT_EQ(dialog->students()[0].student().id, "b1");
    EXPECT_EQ(dialog->studentsHeader(), "Lernende (1):");
}

TEST_F(StudentTransferTest, MovePassesTheSelectionInTickOrderAndCopyInListOrder)
{
    auto dialog = open();
    dialog->chooseSource(0);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return dialog->students().size() == 3; }));
    EXPECT_FALSE(dialog->canConfirm());
    dialog->setSelected("a3", true);
    dialog->setSelected("a1", true);
    EXPECT_EQ(dialog->selectAllLabel(), "Alle");
    // Adds only what is missing, at the end: "a3", "a1" were ticked by hand, then "a2" follows.
    dialog->toggleAll();
    EXPECT_EQ(dialog->selectAllLabel(), "Keine");
    EXPECT_EQ(dialog->selectedIds(), (QStringList{"a3", "a1", "a2"}));
    // Unticking removes the id from its place and ticking again appends it, so "a3", "a1", "a2"
    // becomes "a3", "a2", "a1", the order the move must pass on.
    dialog->setSelected("a1", false);
    EXPECT_EQ(dialog->selectAllLabel(), "Alle");
    dialog->setSelected("a1", true);

    dialog->setMove(true);
    EXPECT_EQ(dialog->confirmLabel(), "Verschieben");
    EXPECT_EQ(dialog->selectedIds().size(), 3) << "the selection stays";
    auto shown = frame();
    sorvantik::test::waitFor(dialog->submit(shown.get()));
    EXPECT_EQ(repository->moved, (QStringList{"a3", "a2", "a1"}));
    EXPECT_EQ(repository->target, "t");
    EXPECT_EQ(toastText(), "Lernende übernommen.");

    dialog = open();
    dialog->chooseSource(0);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return dialog->students().size() == 3; }));
    dialog->setSelected("a3", true);
    dialog->setSelected("a1", true);
    EXPECT_EQ(dialog->confirmLabel(), "Kopieren");
    // A second frame, because the first already holds the result of the move.
    auto second = frame();
    sorvantik::test::waitFor(dialog->submit(second.get()));
    // Ticked as "a3", "a1" but written in the order of the list.
    EXPECT_EQ(repository->copied, (QStringList{"a1", "a3"}));
}

// A tick, "Alle" and "Keine" change the rows whose tick moved, so the other rows stay as they are
// drawn; another source is a new list.
TEST_F(StudentTransferTest, TicksChangeTheirRowsOnlyAndAnotherSourceIsANewList)
{
    auto dialog = open();
    StudentPickRowsModel* rows = dialog->rowsModel();
    dialog->chooseSource(0);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return rows->rowCount() == 3; }));
    // Reads a row's id, name and tick as one tuple, so a single comparison covers the whole row.
    auto row = [&](int at) {
        return std::make_tuple(rows->data(rows->index(at), StudentPickRowsModel::StudentIdRole).toString(),
                               rows->data(rows->index(at), StudentPickRowsModel::NameRole).toString(),
                               rows->data(rows->index(at), StudentPickRowsModel::SelectedRole).toBool());
    };
    EXPECT_EQ(row(0), std::make_tuple(QStringLiteral("a1"), QStringLiteral("Adler, Anna"), false));
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy selection(dialog.get(), &StudentTransferDialog::selectionChanged);
    QSignalSpy students(dialog.get(), &StudentTransferDialog::studentsChanged);

    dialog->setSelected("a2", true);
    ASSERT_EQ(changed.size(), 1);
    // The arguments of dataChanged are the first index, the last index and the changed roles;
    // naming only the tick's role tells a view that id and name are unchanged.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{StudentPickRowsModel::SelectedRole});
    EXPECT_TRUE(std::get<2>(row(1)));
    dialog->toggleAll();
    EXPECT_EQ(changed.size(), 3) << "the two rows not ticked yet";
    // All three are ticked by now, so this clears them, with one signal per row: 3 + 3 = 6.
    dialog->toggleAll();
    EXPECT_EQ(changed.size(), 6) << "every row, cleared";
    dialog->setMove(true);
    EXPECT_EQ(changed.size(), 6) << "copy or move leaves the rows";
    EXPECT_EQ(reset.size(), 0);
    // One for the single tick and one for each toggleAll, however many rows it changed; setMove
    // adds none.
    EXPECT_EQ(selection.size(), 3);
    EXPECT_EQ(students.size(), 0);

    dialog->chooseSource(2);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return rows->rowCount() == 1; }));
    // A lower bound only, so the model may reset more than once while it changes source.
    EXPECT_GE(reset.size(), 1);
    EXPECT_EQ(row(0), std::make_tuple(QStringLiteral("b1"), QStringLiteral("Dach, Dora"), false));
}

TEST_F(StudentTransferTest, TheDialogStaysOpenWithItsSelectionWhenTheWriteIsBusyOrFails)
{
    auto dialog = open();
    dialog->chooseSource(0);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return dialog->students().size() == 3; }));
    dialog->setSelected("a2", true);
    auto shown = frame();
    whileBusy([&] { sorvantik::test::waitFor(dialog->submit(shown.get())); });
    EXPECT_FALSE(shown->result().has_value());
    repository->failing = true;
    sorvantik::test::waitFor(dialog->submit(shown.get()));
    EXPECT_FALSE(shown->result().has_value());
    EXPECT_EQ(toastText(), "Speichern fehlgeschlagen.");
    EXPECT_EQ(dialog->selectedIds(), QStringList{"a2"});
    repository->failing = false;
    sorvantik::test::waitFor(dialog->submit(shown.get()));
    EXPECT_TRUE(shown->result().has_value());
    // Exactly one entry: neither the busy nor the failed attempt was recorded or carried out
    // later.
    EXPECT_EQ(repository->copied, QStringList{"a2"});
}

}  // namespace
}  // namespace sorvantik
