/*
 * Runs the class details page as real QML in a view and checks it against the model, the database,
 * the toasts and a fake file delivery. A test first seeds pupils and checklists, then calls
 * show(), which builds the view, a session container tied to its window and finally the page, and
 * hands the class to the page's model. From there it acts through the model or by mouse and
 * keyboard, polls until the awaited state is reached, and then compares. The rows live in the
 * fixture's database, so they outlast each session and are seen by the next one. Toasts and
 * decrypt notices are held outside the session, so tests that compare them clear them first.
 */
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/presentation/keyboard/focus_highlight.h"
#include "app/core/presentation/keyboard/keyboard_focus_builder.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/frame_scheduler.h"
#include "app/core/router/router_providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/classes/presentation/dialogs/class_context_menu_dialog.h"
#include "app/features/classes/providers.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "app/features/students/presentation/dialogs/student_dialogs.h"
#include "app/features/students/presentation/dialogs/student_edit_dialog.h"
#include "app/core/theme/material_icon.h"
#include "app/features/students/presentation/student_list_screen_model.h"
#include "app/features/students/presentation/dialogs/student_transfer_dialog.h"
#include "app/features/students/providers.h"
#include "packages/crypto/decrypt_notice_store.h"
#include "packages/injection/provider_kinds.h"
#include "app/core/providers/platform_providers.h"
#include "tests/support/fake_file_delivery.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/qml_view.h"
#include "app/features/students/presentation/tests/student_screens_gate.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace sorvantik {
namespace {

// The class details page of class 5a in a session over the real database and key, shown in an
// offscreen view.
class StudentListScreenTest : public test::StudentStorageTest
{
protected:
    // The base goes first because makeSession() passes on its database and encryption. This first
    // session has no window; it lets a test create checklists through the commands before show()
    // replaces it.
    void SetUp() override
    {
        StudentStorageTest::SetUp();
        session = makeSession(nullptr);
    }

    // Builds a session container over the fixture's database and encryption. With a null window
    // the frame scheduler gets no override here, which is enough for running commands without a
    // page.
    std::unique_ptr<Container> makeSession(QQuickWindow* window)
    {
        // The delivery goes in as a shared pointer to the fixture's own fake, so a test can set
        // the answer and read the delivered files while the session uses the same object.
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<test::InMemoryLocalPrefsStore>()),
            fileDeliveryProvider.overrideWithValue(std::shared_ptr<FileDelivery>(delivery)),
        };
        // The scheduler is bound to one window, so a session made for one view cannot serve the
        // next; show() makes a new one each time.
        if (window != nullptr) {
            overrides.push_back(frameSchedulerProvider.overrideWithValue(
                std::shared_ptr<IFrameScheduler>(std::make_shared<WindowFrameScheduler>(window))));
        }
        // The returned list is a temporary that the range-for keeps alive for the whole loop, so
        // its bindings can be moved out one by one.
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        return std::make_unique<Container>(std::move(overrides));
    }
    void TearDown() override
    {
        // The page uses the container, so the view goes first, then the session, and last the base
        // with the database the session was built over.
        view.reset();
        session.reset();
        StudentStorageTest::TearDown();
    }

    // The page is made once its scope has the session, as in the app.
    void show(int width)
    {
        // On a second call, as in the tests that loop over widths, this destroys the old page
        // before its session is replaced below. The old model pointer is stale from here until it
        // is looked up again.
        view.reset();
        view = std::make_unique<test::QmlView>(QSize(width, 800));
        // The view has to exist already, since the session's frame scheduler takes its window.
        session = makeSession(&view->view());
        // The loader starts inactive, so loading this text creates the scope but not yet the page.
        // Making the page at once would let it look for its session before the scope has one.
        ASSERT_TRUE(view->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\n"
                                          "ProviderScope { anchors.fill: parent\n"
                                          "  Loader { objectName: \"page\"; anchors.fill: parent; active: false\n"
                                          "    source: \"qrc:/qt/qml/Sorvantik/Students/StudentListScreen.qml\" } }")));
        // Container first, then activation: the order of these two lines is what gives the page
        // its providers. The scope gets a plain pointer, and the fixture stays the owner.
        qobject_cast<ProviderScope*>(view->root())->setContainer(session.get());
        view->find<QQuickItem>(QStringLiteral("page"))->setProperty("active", true);
        // A loader with a local source builds its item synchronously unless told otherwise, so the
        // model can be looked up right after the activation.
        model = view->root()->findChild<StudentListScreenModel*>(QStringLiteral("studentListScreenModel"));
        ASSERT_NE(model, nullptr);
        // The class is read from storage and waited for, then given to the model. The rows arrive
        // later, so tests wait for tileRows() or empty() before they look at the list.
        model->open(sorvantik::test::waitFor(classes->getClass(classA)));
    }

    // Searches the whole window and not just the page, because the dialogs opened over the screen
    // are looked up by the same call.
    QQuickItem* item(const QString& name) { return view->findInWindow(name); }
    // A missing item counts as not shown, so the same call can wait for a dialog to appear and for
    // it to be gone. isVisible() also takes hidden parents into account.
    bool shows(const QString& name)
    {
        QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    // A missing item gives a null string, so a comparison with the expected text fails as a normal
    // check instead of reading through a null pointer.
    QString text(const QString& name)
    {
        QQuickItem* found = item(name);
        return found ? found->property("text").toString() : QString();
    }
    // Writes a picture into the temp folder, for example student_screens_empty_500.png, replacing
    // one of the same name. The pictures are for looking at; the tests here compare none of them.
    void saveShot(const QString& name)
    {
        view->render();
        view->view().grabWindow().save(QDir::temp().filePath(QStringLiteral("student_screens_") + name + ".png"));
    }

    // Clicks the item once it is shown and stands still (dialogs move in).
    void clickSettled(const QString& name)
    {
        // A start value outside the window, so the first look at a shown item does not already
        // count as standing still.
        QPointF last(-1, -1);
        ASSERT_TRUE(sorvantik::test::waitUntil([&] {
            QQuickItem* found = item(name);
            // The item is looked up anew on each poll because it may not exist yet. A width of
            // zero means it has no layout so far, and a click would have no area to hit.
            if (found == nullptr || !found->isVisible() || found->width() <= 0) {
                return false;
            }
            view->render();
            const QPointF at = found->mapToScene(QPointF(0, 0));
            // exchange() stores the new position and returns the previous one, so this holds when
            // two polls in a row see the same place. With x at 40, 12, 0 and 0, the fourth poll is
            // the first to succeed.
            return std::exchange(last, at) == at;
        }));
        test::click(item(name));
    }

    // Drags the row to the left from near its right edge, `steps` moves of `stride` pixels.
    // A short delay between moves makes a flick, which completes the swipe whatever its length.
    void swipeLeft(QQuickItem* tile, int steps, int stride, int delayMs = 16)
    {
        // The press starts 20 pixels inside the right edge at half height. The point is turned
        // into scene coordinates because the mouse events go to the window, not to the row.
        QPoint at = tile->mapToScene(QPointF(tile->width() - 20, tile->height() / 2)).toPoint();
        QTest::mousePress(&view->view(), Qt::LeftButton, Qt::NoModifier, at);
        for (int step = 0; step < steps; ++step) {
            at.rx() -= stride;
            // The delay comes before each move and so sets the speed: 30 pixels every 16 ms is
            // about 1900 pixels a second, while 20 pixels every 250 ms is 80.
            QTest::mouseMove(&view->view(), at, delayMs);
        }
        // Released where the last move ended, after the same delay, so the speed at the end
        // matches that of the moves.
        QTest::mouseRelease(&view->view(), Qt::LeftButton, Qt::NoModifier, at, delayMs);
    }

    // Answers the open confirmation with its confirm button.
    void confirm()
    {
        // Callers start the deletion first and keep its pending result; the dialog comes up
        // afterwards, so it has to be awaited here.
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("dialogConfirm")); }));
        clickSettled(QStringLiteral("dialogConfirm"));
    }

    // Read from the current session on each call. Before show() that is the windowless one,
    // afterwards the one of the page, so a result should not be kept across show().
    std::shared_ptr<ChecklistCommands> checklistCommands() { return session->read(checklistCommandsProvider); }

    // Opens the export dialog from the bar's button, chooses the format and presses create.
    void exportAs(int format)
    {
        clickSettled(QStringLiteral("studentListExport"));
        chooseAndCreate(format);
    }
    // Separate from exportAs() so that a test which opened the dialog by keyboard can go on from
    // here.
    void chooseAndCreate(int format)
    {
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("export-format")); }));
        // The dialog's model is reached through the parent of the format item, which carries it in
        // its "model" property. The format is then set on the model directly instead of by
        // clicking a choice.
        QObject* dialogModel = item(QStringLiteral("export-format"))->parentItem()->property("model").value<QObject*>();
        ASSERT_NE(dialogModel, nullptr);
        dialogModel->setProperty("format", format);
        clickSettled(QStringLiteral("exportCreate"));
    }
    // Repeats until no toast is current, since dismissing one may bring up the next. The
    // controller is a single instance shared by all tests in the process.
    static void clearToasts()
    {
        while (ToastController::instance().current()) {
            ToastController::instance().dismiss();
        }
    }
    // No toast gives nullopt, which keeps "nothing was said" apart from a toast with an empty
    // message.
    static std::optional<QString> toast()
    {
        const auto& current = ToastController::instance().current();
        return current ? std::optional<QString>(current->message) : std::nullopt;
    }

    // Made once per test and shared by each session makeSession() builds, so its answer and its
    // list of files carry over from the first session to the one of the page.
    std::shared_ptr<test::FakeFileDelivery> delivery = std::make_shared<test::FakeFileDelivery>();
    std::unique_ptr<Container> session;
    std::unique_ptr<test::QmlView> view;
    // Not owned: the model is an object in the page's tree. It is null before show() and must not
    // be used after the page is unloaded or the view reset.
    StudentListScreenModel* model = nullptr;
};

// One page serves all six cases, which differ in format and in the fake's answer. A cancelled
// delivery stays silent, while unsupported and failed give the same message for a table.
TEST_F(StudentListScreenTest, ExportingDeliversTheChosenFileAndToastsEachResult)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    show(900);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
    struct Case
    {
        const char* name;
        int format;
        DeliveryResult answer;
        // For a finished delivery this is only the beginning of the message, and the file name is
        // added in the check. nullopt expects no toast at all.
        std::optional<QString> toast;
    };
    const Case cases[] = {
        {"table saved", 0, DeliveryResult::done, QStringLiteral("Tabelle gespeichert: ")},
        {"table panel closed", 0, DeliveryResult::cancelled, std::nullopt},
        {"table not possible", 0, DeliveryResult::unsupported, QStringLiteral("Fehler beim Erstellen des Exports.")},
        {"table not saved", 0, DeliveryResult::failed, QStringLiteral("Fehler beim Erstellen des Exports.")},
        {"checklist saved", 1, DeliveryResult::done, QStringLiteral("PDF gespeichert: ")},
        {"checklist not saved", 1, DeliveryResult::failed, QStringLiteral("Fehler beim Erstellen der PDF.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearToasts();
        delivery->answer = c.answer;
        // The list of deliveries grows from case to case, so each case waits for one more than
        // before instead of a fixed number.
        const qsizetype before = delivery->delivered.size();
        exportAs(c.format);
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return delivery->delivered.size() == before + 1; }));
        // The export dialog must be gone before the next case clicks the bar button that lies
        // beneath it.
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !shows(QStringLiteral("export-format")); }));
        // The toast follows the delivery, and for the cancelled case its absence cannot be polled
        // for. The short wait gives a wrong toast time to appear.
        QTest::qWait(50);
        const QString name = delivery->delivered.last().fileName;
        // A saved file is named in the toast.
        EXPECT_EQ(toast(), c.answer == DeliveryResult::done ? std::optional<QString>(*c.toast + name) : c.toast);
        EXPECT_TRUE(name.startsWith(c.format == 0 ? QStringLiteral("Noten_5a_") : QStringLiteral("Checkliste_5a_")))
            << name.toStdString();
        // The panel opens from the button.
        const QQuickItem* button = item(QStringLiteral("studentListExport"));
        // The anchor is expected in scene coordinates, so the button's own rectangle, which starts
        // at 0,0, is mapped before the comparison.
        EXPECT_EQ(delivery->delivered.last().anchor.rect,
                  button->mapRectToScene(QRectF(0, 0, button->width(), button->height())));
    }
}

// The toast names the file as the teacher named it in the save panel.
TEST_F(StudentListScreenTest, TheSavedToastNamesTheFileAsTheTeacherNamedIt)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    show(900);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
    // The wait below accepts any toast, so one left from an earlier test would end it too early.
    clearToasts();
    delivery->answer = DeliveryResult::done;
    // The offered name begins with Noten_5a_, as the test above checks. Setting a different saved
    // name shows which of the two reaches the toast.
    delivery->savedAs = QStringLiteral("Noten Herbst.xlsx");
    exportAs(0);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return delivery->delivered.size() == 1; }));
    // The fake records the file before the message is shown, so the delivery alone does not prove
    // that the toast is there yet.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return toast().has_value(); }));
    EXPECT_EQ(toast(), QStringLiteral("Tabelle gespeichert: Noten Herbst.xlsx"));
}

// Opens the export by keyboard alone in a class that has no pupils, and still expects a file to be
// delivered.
TEST_F(StudentListScreenTest, ExportIsReachedByTabAndEnterAlsoWithoutPupils)
{
    show(500);
    // An item gets active focus only in an active window, so Tab would have no visible effect
    // without this.
    view->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->view()));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->empty(); }));
    QQuickItem* button = item(QStringLiteral("studentListExport"));
    ASSERT_NE(button, nullptr);
    // The limit of 30 ends the loop if the button is not in the tab chain; the assertion after it
    // tells that case from success.
    for (int tabs = 0; tabs < 30 && !button->hasActiveFocus(); ++tabs) {
        test::key(view->view(), Qt::Key_Tab);
    }
    ASSERT_TRUE(button->hasActiveFocus());
    test::key(view->view(), Qt::Key_Return);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("export-format")); }));
    EXPECT_EQ(text(QStringLiteral("dialogTitle")), QStringLiteral("5a exportieren"));
    // The answer has to be set before create is pressed, because the delivery may ask for it as
    // soon as the workbook is done.
    delivery->answer = DeliveryResult::done;
    chooseAndCreate(0);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return delivery->delivered.size() == 1; }));
}

// Unloads the page between pressing create and the delivery, and expects neither a file nor a
// message.
TEST_F(StudentListScreenTest, AScreenClosedDuringTheExportShowsNothing)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    show(900);
    clearToasts();
    // A failed delivery would raise a toast, so if the export wrongly went on, it would show in
    // the message as well as in the list of files.
    delivery->answer = DeliveryResult::failed;
    exportAs(0);
    // Gone while the workbook is built: nothing is offered, nothing is said.
    view->find<QQuickItem>(QStringLiteral("page"))->setProperty("active", false);
    // Nothing is expected to happen, so there is no state to poll for; a fixed wait gives a late
    // delivery or toast the time to show up. The model pointer is stale by now and is not used
    // again.
    QTest::qWait(500);
    EXPECT_TRUE(delivery->delivered.isEmpty());
    EXPECT_EQ(toast(), std::nullopt);
}

TEST_F(StudentListScreenTest, AClassWithoutPupilsShowsTheEmptyStateAtBothWidths)
{
    // One width on each side of 600, where the page changes from its narrow to its wide form.
    // show() builds a new view and session for each.
    for (int width : {500, 900}) {
        SCOPED_TRACE(width);
        show(width);
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->empty(); }));
        view->render();
        EXPECT_TRUE(shows(QStringLiteral("studentListEmpty")));
        EXPECT_FALSE(shows(QStringLiteral("studentList")));
        EXPECT_TRUE(shows(QStringLiteral("studentListChecklists")));
        // Quick grading has two controls, one in the bar and one floating. Without pupils neither
        // shows, whatever the width, while the checklists stay within reach.
        EXPECT_FALSE(shows(QStringLiteral("studentListQuickGrade")));
        EXPECT_FALSE(shows(QStringLiteral("studentListQuickGradeFab")));
        EXPECT_EQ(text(QStringLiteral("studentListTitle")), QStringLiteral("5a"));
        saveShot(QStringLiteral("empty_") + QString::number(width));
    }
}

// Names that contain markup must appear letter by letter. The tile checks run at 500, and at 900
// the test looks only at which parts of the page are shown.
TEST_F(StudentListScreenTest, PupilsAndChecklistsShowTheirNamesAsPlainTextAtBothWidths)
{
    const QString marked = addStudent(classA, QStringLiteral("<i>x</i>"), QStringLiteral("Adler"));
    // An empty first name has no letter for the tile's initial, which is the case checked near the
    // end of this test.
    const QString unnamed = addStudent(classA, QString(), QStringLiteral("Berg"));
    // Runs in the windowless session from SetUp(); both pages below read the checklist back from
    // the database.
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("<b>y</b>")));
    for (int width : {500, 900}) {
        SCOPED_TRACE(width);
        show(width);
        // Waits for the pupils and for the first pupil's chip, since a row may be listed before
        // its checklists are known.
        ASSERT_TRUE(sorvantik::test::waitUntil(
            [&] { return model->tileRows().size() == 2 && !model->tileRows()[0].chips.isEmpty(); }));
        view->render();
        // At 900 this branch ends the round with continue, so the checks below it run at 500
        // alone.
        if (width >= 600) {
            // Wide, the class's grade matrix stands in place of the tiles.
            EXPECT_FALSE(shows(QStringLiteral("studentList")));
            EXPECT_TRUE(shows(QStringLiteral("studentListMatrix")));
            EXPECT_TRUE(shows(QStringLiteral("studentListQuickGrade")));
            EXPECT_FALSE(shows(QStringLiteral("studentListQuickGradeFab")));
            continue;
        }
        QQuickItem* first = item(QStringLiteral("student-") + marked);
        ASSERT_NE(first, nullptr);
        // Searched inside this tile and not in the window, because the other pupil's tile has
        // items of the same names.
        QQuickItem* name = test::findItem(first, QStringLiteral("studentName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->property("text").toString(), QStringLiteral("Adler, <i>x</i>"));
        // The text alone would look the same with rich text switched on, since the property
        // returns the source string. The format proves that the tags are not interpreted.
        EXPECT_EQ(name->property("textFormat").toInt(), Qt::PlainText);
        QQuickItem* chip = test::findItem(first, QStringLiteral("checklistChip"));
        ASSERT_NE(chip, nullptr);
        QQuickItem* chipLabel = test::findItem(chip, QStringLiteral("checklistChipLabel"));
        ASSERT_NE(chipLabel, nullptr);
        EXPECT_EQ(chipLabel->property("text").toString(), QStringLiteral("<b>y</b>"));
        EXPECT_EQ(chipLabel->property("textFormat").toInt(), Qt::PlainText);
        // The initial comes from the first name and not from the last: "<i>x</i>" gives "<", where
        // "Adler" would have given "A".
        EXPECT_EQ(test::findItem(first, QStringLiteral("studentInitial"))->property("text").toString(), "<");
        QQuickItem* second = item(QStringLiteral("student-") + unnamed);
        ASSERT_NE(second, nullptr);
        // The placeholder for the pupil whose first name is empty, although the last name "Berg"
        // is there.
        EXPECT_EQ(test::findItem(second, QStringLiteral("studentInitial"))->property("text").toString(), "?");
        EXPECT_TRUE(shows(QStringLiteral("studentListAdd")));
        // Quick grading sits in the bar when wide, in a floating button when narrow.
        EXPECT_EQ(shows(QStringLiteral("studentListQuickGrade")), width >= 600);
        EXPECT_EQ(shows(QStringLiteral("studentListQuickGradeFab")), width < 600);
        saveShot(QStringLiteral("list_") + QString::number(width));
    }
}

TEST_F(StudentListScreenTest, APupilRowThatCannotBeReadShowsAsSuchAndIsCountedInTheNotice)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    const QString damaged = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
    // As a row pulled from another device whose name cipher fails its check here: the last name's
    // cipher in the first name's place.
    sorvantik::test::waitFor(db->execute(
        QStringLiteral("UPDATE students SET encrypted_first_name = encrypted_last_name WHERE id = '%1'").arg(damaged)));
    // Cleared before the page reads the rows, so the count checked at the end covers this page's
    // reading alone.
    decryptNotices().reset();
    show(500);
    // The damaged row still counts: two pupils give two rows, and one unreadable name neither
    // drops its row nor puts the page into an error state.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 2; }));
    EXPECT_EQ(model->state(), StudentListScreenModel::State::List);
    EXPECT_TRUE(model->tileRows().last().unreadable);
    view->render();
    QQuickItem* tile = item(QStringLiteral("student-") + damaged);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(test::findItem(tile, QStringLiteral("studentName"))->property("text").toString(),
              QStringLiteral("Nicht lesbarer Eintrag"));
    // The hint takes the place of the chevron, so the tile no longer looks like a way to the
    // pupil's page.
    EXPECT_TRUE(test::findItem(tile, QStringLiteral("studentUnreadableHint"))->isVisible());
    EXPECT_FALSE(test::findItem(tile, QStringLiteral("studentChevron"))->isVisible());
    // The teacher is told how many rows of which kind could not be read.
    EXPECT_EQ(decryptNotices().value().unreadable(), (QMap<QString, int>{{QStringLiteral("students"), 1}}));
    saveShot(QStringLiteral("unreadable"));
    // The notices outlive the session, so they are emptied again for the tests that follow.
    decryptNotices().reset();
}

// toggleTick() takes no target value: the same call made twice turns the tick on and then off
// again.
TEST_F(StudentListScreenTest, AChipTogglesTheNegatedTick)
{
    const QString pupilId = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("Geld")));
    show(500);
    // Gives nullopt while there is no row or no chip. value(0) returns a default row for an empty
    // list, so the lambda may be called before anything has loaded.
    auto chipTicked = [&] {
        const QList<StudentTileChip> chips = model->tileRows().value(0).chips;
        return chips.isEmpty() ? std::optional<bool>() : chips[0].ticked;
    };
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return chipTicked().has_value(); }));
    EXPECT_FALSE(*chipTicked());
    const QString checklistId = model->tileRows()[0].chips[0].id;
    model->toggleTick(pupilId, checklistId);
    // An empty optional equals neither true nor false, so a chip that vanished for a moment ends
    // neither of the two waits.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return chipTicked() == true; }));
    model->toggleTick(pupilId, checklistId);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return chipTicked() == false; }));
}

// Goes through the four outcomes of a swipe in turn: cancelled, busy, failed and deleted. The
// first three must tell the row to return, and the last must not.
TEST_F(StudentListScreenTest, ASwipedRowReturnsUnlessTheDeletionTookEffect)
{
    const QString pupilId = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    show(500);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
    // Created after show(), since the model exists only from then on. Its count runs through the
    // whole test as 1, 2, 3 and still 3.
    QSignalSpy returned(model, &StudentListScreenModel::swipeReturned);

    // Cancelled: the row springs back.
    auto cancelled = model->deleteBySwipe(pupilId);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("dialogCancel")); }));
    clickSettled(QStringLiteral("dialogCancel"));
    // The pending result is moved into the wait, so each deletion needs its own variable. False
    // stands for "the pupil is still there".
    EXPECT_FALSE(sorvantik::test::waitFor(std::move(cancelled)));
    EXPECT_EQ(returned.count(), 1);

    // Busy: another pupil write holds the commands.
    {
        // Declared before the held write, whose callback refers to it, so the gate is destroyed
        // after that write's result.
        test::StudentScreensGate gate;
        auto holding = session->read(studentCommandsProvider)->run([&gate] { return gate.pass(); });
        auto busy = model->deleteBySwipe(pupilId);
        confirm();
        // Waited for while the gate is still shut. Opening it first would free the commands, and
        // the deletion might go through instead of being turned away.
        EXPECT_FALSE(sorvantik::test::waitFor(std::move(busy)));
        gate.open();
        // The held write must finish inside this block, because its callback uses the gate.
        sorvantik::test::waitFor(std::move(holding));
    }
    EXPECT_EQ(returned.count(), 2);
    EXPECT_EQ(model->tileRows().size(), 1);

    // Failing: the database refuses the deletion.
    sorvantik::test::waitFor(db->execute(QStringLiteral(
        "CREATE TEMP TRIGGER fail_delete BEFORE DELETE ON students BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END")));
    // The trigger aborts each DELETE on students, so the confirmed deletion reaches the database
    // and fails there, unlike the two cases before it.
    auto failing = model->deleteBySwipe(pupilId);
    confirm();
    EXPECT_FALSE(sorvantik::test::waitFor(std::move(failing)));
    EXPECT_EQ(returned.count(), 3);
    EXPECT_EQ(ToastController::instance().current()->message, QStringLiteral("Speichern fehlgeschlagen."));
    // Removed again so that the last deletion can succeed; the temp prefix names the schema the
    // trigger was created in.
    sorvantik::test::waitFor(db->execute(QStringLiteral("DROP TRIGGER temp.fail_delete")));
    EXPECT_EQ(namesOf(classA), QStringList{"Adler,Anna"});

    auto deleted = model->deleteBySwipe(pupilId);
    confirm();
    EXPECT_TRUE(sorvantik::test::waitFor(std::move(deleted)));
    // The count stays at 3: after a real deletion the row leaves with its pupil, so there is
    // nothing to spring back.
    EXPECT_EQ(returned.count(), 3);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->empty(); }));
    EXPECT_TRUE(namesOf(classA).isEmpty());
}

// After the confirmation of a swipe has closed, answered either way, Escape leaves the screen
// again: the focus is back on the screen, also when the swiped row went with its pupil.
TEST_F(StudentListScreenTest, EscapeLeavesTheScreenAfterTheSwipeConfirmationClosed)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    const QString ben = addStudent(classA, QStringLiteral("Ben"), QStringLiteral("Berg"));
    show(500);
    view->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->view()));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 2; }));
    QQuickItem* screen = item(QStringLiteral("studentListScreen"));
    // The screen takes the focus some time after it is made. Starting earlier would not show
    // whether the focus came back or had never arrived.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return screen->hasActiveFocus(); }));
    // The signal is declared in QML and has no C++ member to point at, so the spy takes it by its
    // text signature.
    QSignalSpy leaves(screen, SIGNAL(leave()));

    // The cancelled round runs first and keeps both pupils; the confirmed one then deletes Ben,
    // which takes the list from two rows to one.
    for (const auto& [pupil, confirmed] : {std::pair{anna, false}, std::pair{ben, true}}) {
        SCOPED_TRACE(confirmed ? "gelöscht" : "abgebrochen");
        // The row is swiped away to the left.
        QQuickItem* tile = item(QStringLiteral("student-") + pupil);
        ASSERT_NE(tile, nullptr);
        // Besides clicking the row, this waits until it stands still, so the start point that
        // swipeLeft() works out next is not taken from a moving row.
        clickSettled(QStringLiteral("student-") + pupil);
        // Twelve moves of 30 pixels make 360 pixels in a view 500 wide, with the default short
        // delay between them.
        swipeLeft(tile, 12, 30);
        if (confirmed) {
            confirm();
            ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
        } else {
            ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("dialogCancel")); }));
            clickSettled(QStringLiteral("dialogCancel"));
        }
        // While the dialog is still closing, Escape could go to it instead of to the screen, so it
        // has to be gone first.
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !shows(QStringLiteral("dialogBody")); }));
        view->render();
        // Taken anew in each round, because the spy also holds the signal from the round before.
        // Exactly one more is expected, so a second signal from the same key would fail too.
        const qsizetype before = leaves.count();
        test::key(view->view(), Qt::Key_Escape);
        EXPECT_EQ(leaves.count(), before + 1);
    }
}

// Opens the dialogs one after another over a single page, by the model, by direct calls and
// through the class menu, and closes each before the next step. Names with markup are used to
// check the text in their fields.
TEST_F(StudentListScreenTest, EveryDialogOpensOverTheScreenWithoutWarnings)
{
    const QString pupilId = addStudent(classA, QStringLiteral("<i>x</i>"), QStringLiteral("Adler"));
    addStudent(classB, QStringLiteral("Dora"), QStringLiteral("Dach"));
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("<b>y</b>")));
    show(900);
    // Two pupils were added, but Dora belongs to the other class, so this list has one row.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
    // Waits until the button is gone as well, since several dialogs here use the same item names
    // and a closing one could be mistaken for the next.
    auto closeWith = [&](const QString& button) {
        ASSERT_TRUE(shows(button));
        clickSettled(button);
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !shows(button); }));
    };

    model->openAddStudents();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("addStudentsInput")); }));
    // Three lines leave one pupil to add: the first repeats the pupil already in the class, and of
    // the other two only one counts. The repeat is also why the choice to include duplicates
    // appears.
    item(QStringLiteral("addStudentsInput"))->setProperty("text", QStringLiteral("Adler, <i>x</i>\nTim\tMeyer\nAnna"));
    view->render();
    EXPECT_EQ(text(QStringLiteral("addStudentsConfirm")), QStringLiteral("1 hinzufügen"));
    EXPECT_TRUE(shows(QStringLiteral("addStudentsIncludeDuplicates")));
    saveShot(QStringLiteral("add_students"));
    closeWith(QStringLiteral("addStudentsCancel"));

    StudentEditDialog::show(model, *session, model->students()[0]);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("studentFirstName")); }));
    EXPECT_EQ(text(QStringLiteral("studentFirstName")), QStringLiteral("<i>x</i>"));
    saveShot(QStringLiteral("edit"));
    closeWith(QStringLiteral("studentEditCancel"));

    StudentTransferDialog::show(model, *session, model->schoolClass());
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("transferSource")); }));
    saveShot(QStringLiteral("transfer"));
    closeWith(QStringLiteral("transferCancel"));

    model->openChecklists();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("checklistName")); }));
    EXPECT_EQ(text(QStringLiteral("checklistName")), QStringLiteral("<b>y</b>"));
    saveShot(QStringLiteral("checklists"));
    // The name dialog opens on top of the manager, and the cancel further down closes the name
    // dialog alone.
    clickSettled(QStringLiteral("checklistNew"));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("checklistNameField")); }));
    saveShot(QStringLiteral("checklist_add"));
    closeWith(QStringLiteral("checklistNameCancel"));

    const QString checklistId = model->tileRows()[0].chips[0].id;
    showRenameChecklistDialog(model, *session, checklistId, QStringLiteral("<b>y</b>"));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("checklistNameField")); }));
    EXPECT_EQ(text(QStringLiteral("checklistNameField")), QStringLiteral("<b>y</b>"));
    closeWith(QStringLiteral("checklistNameCancel"));

    model->openSettings();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("classSettingsFirstOral")); }));
    EXPECT_FALSE(shows(QStringLiteral("classSettingsSecondOral")));
    saveShot(QStringLiteral("class_settings"));
    closeWith(QStringLiteral("classSettingsCancel"));

    // The class menu's pupil entries open the add and transfer dialogs.
    const SchoolClassUIModel menuClass = SchoolClassUIModel::fromEntity(model->schoolClass());
    // The menu's result stays pending while an entry is chosen, so it is kept and waited for after
    // the click.
    auto adding = runClassMenu(model, *session, menuClass, classMenuEntries());
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("classMenuEntry1")); }));
    saveShot(QStringLiteral("class_menu"));
    clickSettled(QStringLiteral("classMenuEntry1"));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("addStudentsInput")); }));
    closeWith(QStringLiteral("addStudentsCancel"));
    sorvantik::test::waitFor(std::move(adding));
    auto transferring = runClassMenu(model, *session, menuClass, classMenuEntries());
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("classMenuEntry2")); }));
    clickSettled(QStringLiteral("classMenuEntry2"));
    // Waited for while the transfer dialog has yet to be closed, so the menu's result must not
    // depend on that dialog being answered.
    sorvantik::test::waitFor(std::move(transferring));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("transferSource")); }));
    closeWith(QStringLiteral("transferCancel"));

    auto asked = askDeleteStudent(model, model->students()[0]);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("dialogCancel")); }));
    saveShot(QStringLiteral("delete"));
    clickSettled(QStringLiteral("dialogCancel"));
    // Cancelling answers false, and the stored name checked below shows that the pupil was kept.
    EXPECT_FALSE(sorvantik::test::waitFor(std::move(asked)));
    EXPECT_EQ(namesOf(classA), QStringList{"Adler,<i>x</i>"});
    (void)pupilId;
}

// A blank name and an unchanged one must leave both the checklists and the log of changes as they
// were; a new name is stored without its outer spaces.
TEST_F(StudentListScreenTest, ChecklistNamesAreTrimmedAndABlankOrUnchangedNameWritesNothing)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("Geld")));
    show(500);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
    auto names = [&] { return texts(QStringLiteral("SELECT id FROM checklists")).size(); };
    // The number of checklists alone would miss a rename that wrote the same name again, since
    // that changes no count. The log is compared for this reason.
    auto outboxRows = [&] { return count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")); };
    auto nameWith = [&](const QString& text) {
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("checklistNameField")); }));
        item(QStringLiteral("checklistNameField"))->setProperty("text", text);
        // Setting the property from code does not count as typing, so textEdited is sent by hand
        // for the dialog to take in the new text.
        QMetaObject::invokeMethod(item(QStringLiteral("checklistNameField")), "textEdited");
        clickSettled(QStringLiteral("checklistNameConfirm"));
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !shows(QStringLiteral("checklistNameField")); }));
    };
    const QString id = texts(QStringLiteral("SELECT id FROM checklists")).value(0);
    // Read after the first checklist was created, so that write is already part of the starting
    // count.
    const qint64 before = outboxRows();

    showAddCustomColumnDialog(model, *session, classA);
    nameWith(QStringLiteral("   "));
    showRenameChecklistDialog(model, *session, id, QStringLiteral("Geld"));
    // Trimmed, " Geld " equals the present name and so is no change, just as the three spaces
    // above come down to an empty name.
    nameWith(QStringLiteral(" Geld "));
    EXPECT_EQ(names(), 1);
    EXPECT_EQ(outboxRows(), before) << "nothing written";

    showAddCustomColumnDialog(model, *session, classA);
    nameWith(QStringLiteral("  Ausflug "));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows()[0].chips.size() == 2; }));
    // Both lists may carry the same instant, so their order is not the point here.
    QStringList labels;
    for (const StudentTileChip& chip : model->tileRows()[0].chips) {
        labels.append(chip.label);
    }
    // Sorted so that the comparison holds whichever of the two chips comes first.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{"Ausflug", "Geld"}));
}

// Ticking one chip on a class of 35 pupils changes that pupil's tile only: no tile of the list is
// made anew (before the tiles came from one list property, every tick rebuilt every tile).
TEST_F(StudentListScreenTest, TickingOneChipRebuildsNoTileOfA35PupilList)
{
    QStringList pupils;
    // The number is padded to two digits, giving Kind00 to Kind34, all with the same last name.
    for (int i = 0; i < 35; ++i) {
        pupils.append(
            addStudent(classA, QStringLiteral("Kind%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Muster")));
    }
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("Geld")));
    show(500);
    ASSERT_TRUE(sorvantik::test::waitUntil(
        [&] { return model->tileRows().size() == 35 && !model->tileRows()[0].chips.isEmpty(); }));
    view->render();
    // A QPointer turns null when its item is destroyed, which is how a tile that was replaced is
    // recognised later.
    QList<QPointer<QQuickItem>> tiles;
    for (const StudentTileRow& row : model->tileRows()) {
        // A list view creates items only for the rows near its visible part, so many of the 35
        // have none and are passed over.
        if (QQuickItem* tile = item(QStringLiteral("student-") + row.id)) {
            tiles.append(tile);
        }
    }
    // Without enough tiles to watch, the count of rebuilt ones would be zero for the wrong reason.
    ASSERT_GT(tiles.size(), 3);
    // A copy, because the model's rows change with the tick while the ids are still needed
    // afterwards.
    const StudentTileRow first = model->tileRows()[0];
    model->toggleTick(first.id, first.chips[0].id);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows()[0].chips[0].ticked; }));
    view->render();
    const auto rebuilt =
        std::count_if(tiles.begin(), tiles.end(), [](const QPointer<QQuickItem>& tile) { return tile.isNull(); });
    std::cout << "[ figure ] tiles made before the tick: " << tiles.size() << ", rebuilt by it: " << rebuilt
              << std::endl;
    EXPECT_EQ(rebuilt, 0);
    // The kept tile must also show the change: zero rebuilt tiles would hold just as well if the
    // tick had never reached the view.
    QQuickItem* chip = test::findItem(item(QStringLiteral("student-") + first.id), QStringLiteral("checklistChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->property("checked").toBool());
}

// A tile leads to the pupil's page by its chevron (the whole tile is the tap target) and offers a
// swipe each way: to the right quick grading, to the left the deletion.
TEST_F(StudentListScreenTest, ATileShowsAChevronAndASwipeEachWay)
{
    const QString pupilId = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    show(500);
    // Waits for the tile item itself and not for the model's row, since the list view may create
    // the item a little later.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return item(QStringLiteral("student-") + pupilId) != nullptr; }));
    view->render();
    QQuickItem* tile = item(QStringLiteral("student-") + pupilId);
    QQuickItem* chevron = test::findItem(tile, QStringLiteral("studentChevron"));
    ASSERT_NE(chevron, nullptr);
    EXPECT_TRUE(chevron->isVisible());
    EXPECT_EQ(chevron->property("glyph").toString(), iconText(materialIcon<"chevron_right">()));
    QObject* swipe = tile->property("swipe").value<QObject*>();
    ASSERT_NE(swipe, nullptr);
    // Left and right name the side on which the item appears, so the left one is uncovered by a
    // swipe to the right and the other by a swipe to the left.
    EXPECT_NE(swipe->property("left").value<QObject*>(), nullptr) << "the swipe to the right grades the pupil";
    EXPECT_NE(swipe->property("right").value<QObject*>(), nullptr) << "the swipe to delete stays";
    EXPECT_EQ(model->gradeOneLabel(), QStringLiteral("Bewerten"));
}

// The manager stays open while its rows follow the list: after a hide and a show the same row
// still answers (before, the finished write replaced the row and left every button disabled).
TEST_F(StudentListScreenTest, TheChecklistManagerRowFollowsTheListAndStaysUsableAfterEachWrite)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("Geld")));
    show(900);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
    model->openChecklists();
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("checklistVisibility")); }));
    // Held as a QPointer so that a replaced row leaves it null, and the wait in the loop then
    // fails instead of reading a destroyed button.
    const QPointer<QQuickItem> button = item(QStringLiteral("checklistVisibility"));
    // Hidden checklists leave the tiles' chips.
    for (const bool expected : {true, false, true}) {
        SCOPED_TRACE(expected);
        // The button is disabled while its write runs, so the next click has to wait until it can
        // be used again.
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return button && button->isEnabled(); }));
        clickSettled(QStringLiteral("checklistVisibility"));
        // True means hidden and therefore no chips: the three rounds hide the checklist, show it
        // and hide it again.
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows()[0].chips.isEmpty() == expected; }));
        view->render();
        EXPECT_EQ(item(QStringLiteral("checklistVisibility")), button.data()) << "the row was made anew";
    }
    EXPECT_TRUE(shows(QStringLiteral("checklistNew"))) << "the manager stays open";
}

// Whether a keyboard ring shows on the item: a builder among its own items watches it and says so.
bool ringShown(QQuickItem* item)
{
    // The search goes through all levels below the item, so it can also find builders that watch
    // something deeper. The check on watched() keeps a ring there from counting for this item;
    // with no builder at all the answer is false.
    const QList<KeyboardFocusBuilder*> builders = item->findChildren<KeyboardFocusBuilder*>();
    return std::any_of(builders.begin(), builders.end(), [item](const KeyboardFocusBuilder* builder) {
        return builder->watched() == item && builder->ringVisible();
    });
}

TEST_F(StudentListScreenTest, TabShowsARingOnTheBarButtonsTilesAndChipsAndAClickHidesIt)
{
    const QString pupilId = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("Geld")));
    show(500);
    view->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->view()));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !model->tileRows().value(0).chips.isEmpty(); }));
    QQuickItem* screen = item(QStringLiteral("studentListScreen"));
    // Tab moves on from the item that has the focus, so the walk needs the screen to have it
    // first.
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return screen->hasActiveFocus(); }));
    FocusHighlight* highlight = FocusHighlight::of(screen);
    ASSERT_NE(highlight, nullptr);

    QStringList ringed;
    QQuickItem* last = nullptr;
    // Eight presses are enough to pass the bar buttons, the tile and its chip. Names are collected
    // on the way and compared afterwards, so their order does not matter.
    for (int step = 0; step < 8; ++step) {
        test::key(view->view(), Qt::Key_Tab);
        // The highlight is told of the key by a direct call, as it is of the mouse press further
        // down; the focus itself is moved by the Tab sent to the window.
        highlight->noteKeyPress();
        view->render();
        last = view->view().activeFocusItem();
        ASSERT_NE(last, nullptr);
        if (ringShown(last)) {
            ringed.append(last->objectName());
        }
    }
    for (const QString& expected : {QStringLiteral("studentListChecklists"), QStringLiteral("studentListSettings"),
                                    QStringLiteral("student-") + pupilId, QStringLiteral("checklistChip")}) {
        EXPECT_TRUE(ringed.contains(expected)) << expected.toStdString() << " in " << ringed.join(u' ').toStdString();
    }

    // A click elsewhere hides the ring; the focus stays where it was.
    highlight->notePointerPress(QInputDevice::DeviceType::Mouse);
    view->render();
    // The item reached by the eighth Tab still has the focus, so the missing ring comes from the
    // pointer press and not from a change of focus.
    EXPECT_EQ(view->view().activeFocusItem(), last);
    EXPECT_FALSE(ringShown(last));
}

// Checks two marks that depend on state: the check mark of a ticked chip, and the red item behind
// a row that was swiped a little and let go.
TEST_F(StudentListScreenTest, ATickedChipShowsItsCheckMarkAndAResetSwipeNoRedEdge)
{
    const QString pupilId = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    sorvantik::test::waitFor(checklistCommands()->create(classA, QStringLiteral("Geld")));
    show(500);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !model->tileRows().value(0).chips.isEmpty(); }));
    view->render();
    EXPECT_FALSE(shows(QStringLiteral("checklistChipTick")));
    model->toggleTick(pupilId, model->tileRows()[0].chips[0].id);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return shows(QStringLiteral("checklistChipTick")); }));

    // The red item the swipe leaves behind stays hidden once the row is back at rest.
    QQuickItem* tile = item(QStringLiteral("student-") + pupilId);
    ASSERT_NE(tile, nullptr);
    QObject* swipe = tile->property("swipe").value<QObject*>();
    ASSERT_NE(swipe, nullptr);
    // Three moves of 20 pixels, 250 ms apart: far enough to start the swipe, but too short and too
    // slow to complete it, so the row returns by itself.
    swipeLeft(tile, 3, 20, 250);
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return swipe->property("position").toReal() == 0.0; }));
    // The swipe creates this item only once the row is pulled to that side, so a null here would
    // mean the drag never took hold and the check below would prove nothing.
    QQuickItem* red = swipe->property("rightItem").value<QQuickItem*>();
    ASSERT_NE(red, nullptr) << "the short swipe made no red item";
    view->render();
    EXPECT_FALSE(red->isVisible());
}

// Opens and closes two dialogs from the bar, then presses Escape once each time. That one press
// must already leave the screen, so the focus has to be back from the dialog by then.
TEST_F(StudentListScreenTest, TheFirstEscapeAfterADialogOfTheBarLeavesTheScreen)
{
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    show(500);
    view->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->view()));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return model->tileRows().size() == 1; }));
    QQuickItem* screen = item(QStringLiteral("studentListScreen"));
    ASSERT_TRUE(sorvantik::test::waitUntil([&] { return screen->hasActiveFocus(); }));
    // Taken by its text signature because the signal exists only in QML.
    QSignalSpy leaves(screen, SIGNAL(leave()));

    // Each pair names the bar button that opens a dialog and the button inside it that closes it
    // again.
    const std::pair<const char*, const char*> dialogs[] = {{"studentListChecklists", "checklistDone"},
                                                           {"studentListSettings", "classSettingsCancel"}};
    for (const auto& [opener, closer] : dialogs) {
        SCOPED_TRACE(opener);
        clickSettled(QString::fromLatin1(opener));
        // The structured binding is captured under an explicit name because C++17 lambdas cannot
        // capture one directly.
        ASSERT_TRUE(sorvantik::test::waitUntil([&, &closer = closer] { return shows(QString::fromLatin1(closer)); }));
        clickSettled(QString::fromLatin1(closer));
        // Escape is sent only once the dialog is gone; before that it could close the dialog
        // instead of leaving the screen.
        ASSERT_TRUE(sorvantik::test::waitUntil([&] { return !shows(QStringLiteral("dialogBody")); }));
        view->render();
        const qsizetype before = leaves.count();
        test::key(view->view(), Qt::Key_Escape);
        EXPECT_EQ(leaves.count(), before + 1);
    }
}

}  // namespace
}  // namespace sorvantik
