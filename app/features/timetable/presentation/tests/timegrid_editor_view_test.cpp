/*
 * Works the period grid editor as a dialog with keys and clicks and compares the result with what
 * the database holds. Saving stores the rows and sets the owned setting, resetting deletes both,
 * and a write that fails or is refused must change neither and leave the editor open. The fixture
 * follows the settings in ownedFlag and passes its current value to each editor it opens. Writes
 * and dialogs finish later than the key or click that starts them, so the tests wait for a visible
 * or stored effect before the next step.
 */
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_content.h"

#include "app/core/result/write_outcome_feedback.h"
#include "app/features/timetable/presentation/tests/timetable_dialogs_fixture.h"
#include "packages/class_register/classes/setting_key.h"
#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/observability/fire_in_session.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The editor as the teacher meets it, over the real database.
class TimegridEditorViewTest : public test::TimetableDialogsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the subscription below needs its container.
        TimetableDialogsTest::SetUp();
        owned = container->listen(
            settingsSnapshotProvider,
            [this](const SettingsSnapshot*, const SettingsSnapshot& snapshot) {
                ownedFlag = snapshot.read(SettingKeys::timegridOwned);
            },
            {}, true);
    }
    void TearDown() override
    {
        // The listener writes to this fixture, so it is cut off before the base class takes its
        // parts down.
        owned = Subscription();
        TimetableDialogsTest::TearDown();
    }
    // Queries anew on each call and waits for the answer. The tests take a null list and an empty
    // one alike as no grid of her own.
    TimegridUnitList storedGrid() { return test::waitFor(container->read(timegridQueriesProvider)->getTimegrid()); }
    // The dialog's task is detached and not awaited, so the test can go on and operate the dialog.
    // The grid is read at this moment, so an editor opened after a save starts from the saved
    // rows.
    void openEditor()
    {
        detach(showTimegridEditor(page(), *container, storedGrid(), TimegridOwn{}, ownedFlag), LogArea::ui,
               QStringLiteral("Stundenraster"));
        ASSERT_NE(shown("timegridRows"), nullptr);
    }
    QList<QQuickItem*> rowFields(const char* name) { return allNamed(name); }
    // The keys go to whatever item has the focus. A character outside Latin-1 would become 0, so
    // this suits only simple input such as times.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QTest::keyClick(&qml->view(), c.toLatin1());
        }
    }

    Subscription owned;
    bool ownedFlag = false;
};

TEST_F(TimegridEditorViewTest, AddTypeRemoveSaveAndResetOverTheStoredGrid)
{
    showPage();
    ASSERT_TRUE(storedGrid() == nullptr || storedGrid()->empty());
    openEditor();
    EXPECT_TRUE(titleShown(QStringLiteral("Stundenraster")));
    // The button may not exist or may just be hidden; both count as not offered.
    EXPECT_TRUE(find("timegridReset") == nullptr || !find("timegridReset")->isVisible());
    EXPECT_EQ(rowFields("timegridStartInput").size(), 8);
    EXPECT_FALSE(find("timegridOrigin")->isVisible());

    // A new row continues the day; a wrong time shows below its field and blocks saving.
    ASSERT_TRUE(tabTo("timegridAddRow"));
    key(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return rowFields("timegridStartInput").size() == 9; }));
    // The last default period ends at 14:40 and the usual break is 10 minutes, hence 14:50.
    EXPECT_EQ(rowFields("timegridStartInput").last()->property("text"), QStringLiteral("14:50"));
    rowFields("timegridStartInput").last()->forceActiveFocus(Qt::TabFocusReason);
    // From the end of the text, five steps back clear the five characters of "14:50".
    key(Qt::Key_End);
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_Backspace);
    }
    type(QStringLiteral("24:00"));
    // A time that cannot be read stays in the field as typed, so the teacher can correct it.
    EXPECT_EQ(rowFields("timegridStartInput").last()->property("text"), QStringLiteral("24:00"));
    ASSERT_TRUE(test::waitUntil([&] { return rowFields("timegridStartError").last()->isVisible(); }));
    EXPECT_EQ(rowFields("timegridStartError").last()->property("text"), QStringLiteral("Uhrzeit wie 8:05"));
    EXPECT_FALSE(find("timegridSave")->isEnabled());
    EXPECT_EQ(find("timegridBlockerText")->property("text"),
              QStringLiteral("Eine Stunde mit Befund – Speichern, sobald sie steht."));

    // Its bin is the next stops after the end field.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), QStringLiteral("timegridRemove"));
    key(Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return rowFields("timegridStartInput").size() == 8; }));
    // Removing the faulty row must be enough to make saving possible again.
    ASSERT_TRUE(test::waitUntil([&] { return find("timegridSave")->isEnabled(); }));
    EXPECT_EQ(find("timegridSummary")->property("text"), QStringLiteral("8 Stunden · 07:30 – 14:40"));
    test::click(find("timegridSave"));
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(escapeReachesPage());
    // The mark arrives through the settings listener, which may run after the dialog has closed.
    ASSERT_TRUE(test::waitUntil([&] { return ownedFlag; }));
    ASSERT_NE(storedGrid(), nullptr);
    EXPECT_EQ(storedGrid()->size(), 8u);

    // Over a grid of her own the reset asks first, then deletes the grid and the mark.
    openEditor();
    ASSERT_NE(shown("timegridReset"), nullptr);
    // The grid was just stored and marked, so the editor opens with the flag set and without a
    // link; that pair selects this line.
    EXPECT_EQ(find("timegridOriginText")->property("text"),
              QStringLiteral("Aus WebUntis übernommen. Ohne Verknüpfung pflegst du sie selbst."));
    test::click(find("timegridReset"));
    ASSERT_NE(shown("dialogConfirm"), nullptr);
    EXPECT_TRUE(titleShown(QStringLiteral("Auf Vorgabe zurücksetzen?")));
    test::click(find("dialogConfirm"));
    ASSERT_TRUE(test::waitUntil([&] { return !ownedFlag; }));
    // The mark and the grid are checked separately, since one could be deleted without the other.
    ASSERT_TRUE(test::waitUntil([&] { return storedGrid() == nullptr || storedGrid()->empty(); }));
    ASSERT_TRUE(dialogGone());
}

// A save or reset that the database refuses (read-only) or that fails keeps the editor open with
// its rows; neither the grid nor the mark changes.
TEST_F(TimegridEditorViewTest, ASaveOrResetThatFailsOrIsRefusedKeepsTheEditorAndTheStoredGrid)
{
    showPage();
    openEditor();
    // Checks the number of rows as well, because an editor that stays open but loses its rows
    // would not be enough.
    const auto stillOpen = [&] {
        return find("timegridRows") != nullptr && find("timegridRows")->isVisible()
               && rowFields("timegridStartInput").size() == 8;
    };

    // Set only after the editor is open, so it is the write itself that meets the refusal.
    test::waitFor(db->setReadonly(true));
    test::click(shown("timegridSave"));
    ASSERT_TRUE(test::waitUntil([&] { return toast() == readonlyWriteNotice; }));
    EXPECT_TRUE(stillOpen());
    test::waitFor(db->setReadonly(false));

    // A temporary trigger in SQLite belongs to this connection and may watch a table of the main
    // schema. ABORT makes the insert fail with an error, which takes the path of a failed write
    // and not that of a refused one.
    test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER fail_grid BEFORE INSERT ON main.timegrid_units "
                                             "BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END")));
    ToastController::instance().dismiss();
    // A click on a disabled button would do nothing, so the test waits until the earlier attempt
    // has released it.
    ASSERT_TRUE(test::waitUntil([&] { return find("timegridSave")->isEnabled(); }));
    test::click(find("timegridSave"));
    ASSERT_TRUE(test::waitUntil([&] { return toast() == QStringLiteral("Speichern fehlgeschlagen."); }));
    EXPECT_TRUE(stillOpen());
    EXPECT_TRUE(storedGrid() == nullptr || storedGrid()->empty());
    EXPECT_FALSE(ownedFlag);
    // Without this the next save would fail as well.
    test::waitFor(db->execute(QStringLiteral("DROP TRIGGER temp.fail_grid")));

    // Saved after all; a reset that fails leaves the teacher's grid and its mark.
    ASSERT_TRUE(test::waitUntil([&] { return find("timegridSave")->isEnabled(); }));
    test::click(find("timegridSave"));
    ASSERT_TRUE(dialogGone());
    ASSERT_TRUE(test::waitUntil([&] { return ownedFlag; }));
    openEditor();
    // Created after the save, so only the reset can run into it.
    test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER fail_reset BEFORE DELETE ON main.timegrid_units "
                                             "BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END")));
    // The earlier failure showed the same words, so an old toast would satisfy the wait below
    // before the reset had failed.
    ToastController::instance().dismiss();
    test::click(shown("timegridReset"));
    ASSERT_NE(shown("dialogConfirm"), nullptr);
    test::click(find("dialogConfirm"));
    ASSERT_TRUE(test::waitUntil([&] { return toast() == QStringLiteral("Speichern fehlgeschlagen."); }));
    EXPECT_TRUE(stillOpen());
    ASSERT_NE(storedGrid(), nullptr);
    // All eight rows and the mark must survive: a reset that got only halfway would leave a grid
    // without its mark or a mark without its grid.
    EXPECT_EQ(storedGrid()->size(), 8u);
    EXPECT_TRUE(ownedFlag);
    test::waitFor(db->execute(QStringLiteral("DROP TRIGGER temp.fail_reset")));
}

TEST_F(TimegridEditorViewTest, EscapeWritesNothingAndGivesTheFocusBack)
{
    showPage();
    openEditor();
    rowFields("timegridStartInput").first()->forceActiveFocus(Qt::TabFocusReason);
    // A key in a field comes before Escape, so leaving must not act as a save.
    key(Qt::Key_Backspace);
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(escapeReachesPage());
    EXPECT_TRUE(storedGrid() == nullptr || storedGrid()->empty());
    EXPECT_FALSE(ownedFlag);
}

}  // namespace
}  // namespace sorvantik
