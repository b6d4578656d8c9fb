/*
 * Drives the seating grid and its options panel as real QML in an offscreen window, over the
 * session's database. A test stores its pupils first, then calls show, which builds the session
 * and loads the piece, and only then looks for items. Loading and writing finish later, so nearly
 * every step polls for its result before the next one reads or clicks. Results are checked where
 * they arrive: in the items, in the open plan's state and in the stored class or daily entry.
 */
#include "app/features/grades/data/daily_entry_repository_impl.h"
#include "app/features/students/presentation/seating/seat_tile_look.h"
#include "app/features/students/presentation/seating/seating_view_options_model.h"
#include "app/features/students/presentation/seating/tests/seating_pieces_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::SeatingPiecesTest;

class SeatingGridViewTest : public SeatingPiecesTest
{
protected:
    // The placeholder CLASS is replaced by the id of classA in show, so it has to stay spelled
    // exactly like this.
    static constexpr const char* grid = "SeatingGridView { anchors.fill: parent; classId: \"CLASS\" }";

    // The day's participation grade with a note, written as the grade screens write it.
    void storeNote(const QString& pupil, const QString& note)
    {
        // Storing and reading each build their own repository, so the two helpers share only the
        // fixture's database and encryption.
        DailyEntryRepositoryImpl entries(db, encryption);
        sorvantik::test::waitFor(entries.mutate(pupil, test::seatingToday, [&](const DailyEntry& entry) {
            return entry.withParticipation(note, Decimal(2));
        }));
    }
    std::optional<QString> storedNote(const QString& pupil)
    {
        DailyEntryRepositoryImpl entries(db, encryption);
        // Reads through mutate by handing the entry back unchanged. The callback writes to this
        // local by reference, so waitFor has to finish before the method returns; an entry without
        // a note leaves it empty.
        std::optional<QString> seen;
        sorvantik::test::waitFor(entries.mutate(pupil, test::seatingToday, [&](const DailyEntry& entry) {
            seen = entry.note();
            return entry;
        }));
        return seen;
    }
};

TEST_F(SeatingGridViewTest, WithoutPlacedSeatsTheGridShowsItsEmptyState)
{
    // No position is given, so the pupil belongs to the class but has no seat, and even the
    // board's label stays away.
    addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"));
    show(grid, QSize(400, 600), 1);
    ASSERT_TRUE(test::waitUntil([&] { return shows("seatingGridEmpty"); }));
    EXPECT_EQ(item("seatingGridEmpty")->property("title").toString(), QStringLiteral("Noch keine Plätze vergeben"));
    EXPECT_TRUE(all("seatGridCell").isEmpty());
    EXPECT_TRUE(all("seatingGridBoardLabel").isEmpty());
}

TEST_F(SeatingGridViewTest, ACellOpensTheDailyEntrySheetAndAStoredNoteSurvivesFertig)
{
    const QString anna = addStudent(classA, QStringLiteral("Anna"), QStringLiteral("Adler"), XyPos(200, 200));
    storeNote(anna, QStringLiteral("hat vorgetragen"));
    show(grid, QSize(400, 700), 1);
    ASSERT_TRUE(test::waitUntil([&] { return all("seatGridCell").size() == 1; }));
    // Taken only after the wait above has found one cell, since first() needs a list that is not
    // empty.
    QQuickItem* cell = all("seatGridCell").first();
    // The day's grade in the class's participation scale, and its note.
    ASSERT_TRUE(test::waitUntil([&] { return !cell->property("look").value<SeatTileLook>().dayGrade.isEmpty(); }));
    const SeatTileLook look = cell->property("look").value<SeatTileLook>();
    // The grade text depends on the class's scale, so it is taken from the look itself; what is
    // tested is its place between the name and the note.
    EXPECT_EQ(look.accessibleLabel,
              QStringLiteral("Anna Adler, Tagesnote ") + look.dayGrade + QStringLiteral(", Notiz"));
    EXPECT_EQ(all("seatingGridBoardLabel").size(), 1) << "the seeded board stands on a wall";

    test::click(cell);
    // The sheet appears some time after the click, so the button is looked up again on each poll
    // and checked for null before it is asked whether it is enabled.
    ASSERT_TRUE(test::waitUntil([&] { return item("dailyEntryDone") && item("dailyEntryDone")->isEnabled(); }));
    test::click(item("dailyEntryDone"));
    ASSERT_TRUE(test::waitUntil([&] { return !shows("dailyEntryDone"); }));
    // Nothing was edited in the sheet, so confirming it must write the old note back and not clear
    // it.
    EXPECT_EQ(storedNote(anna), QStringLiteral("hat vorgetragen"));
}

TEST_F(SeatingGridViewTest, APupilNamedLikeMarkupIsShownAsTyped)
{
    addStudent(classA, QStringLiteral("<i>x</i>"), QString(), XyPos(200, 200));
    show(grid, QSize(400, 600), 1);
    ASSERT_TRUE(test::waitUntil([&] { return all("seatCellName").size() == 1; }));
    QQuickItem* name = all("seatCellName").first();
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("<i>x</i>"));
    // The value 0 is Text.PlainText. Under Qt's default, AutoText, this name would be taken for
    // markup and drawn as an italic x.
    EXPECT_EQ(name->property("textFormat").toInt(), 0) << "plain text";
}

class SeatingViewOptionsViewTest : public SeatingPiecesTest
{
protected:
    static constexpr const char* options = "SeatingViewOptions { width: 450; height: 900; classId: \"CLASS\" }";

    // Sends a key to the focused combo box; Down by default, which moves one entry on from the
    // current one. The item is not checked for null, so wait for it before calling.
    void choose(const char* combo, int key = Qt::Key_Down)
    {
        item(combo)->forceActiveFocus();
        test::key(view->view(), key);
    }
    QQuickItem* chip(const QString& label)
    {
        for (QQuickItem* each : all("choiceChip")) {
            if (each->property("text").toString() == label) {
                return each;
            }
        }
        return nullptr;
    }
    // Works only in the wide panel. In the narrow one the chips have no text, so chip finds no
    // Hoch and returns nullptr.
    bool portraitChosen() { return chip(QStringLiteral("Hoch"))->property("selected").toBool(); }
};

TEST_F(SeatingViewOptionsViewTest, EveryChoiceReachesThePlan)
{
    show(options, QSize(500, 1000));
    ASSERT_TRUE(test::waitUntil([&] { return shows("sizeChoice"); }));
    EXPECT_EQ(item("roomHint")->property("text").toString(),
              QStringLiteral("%1 × %2").arg(std::lround(state().room.width())).arg(std::lround(state().room.height())));
    // The period row matters only for a metric and has to appear once one is chosen below.
    EXPECT_FALSE(shows("periodRow"));

    choose("nameFormatChoice");
    ASSERT_TRUE(test::waitUntil([&] { return state().nameFormat == NameFormat::lastFirst; }));
    choose("metricChoice");
    ASSERT_TRUE(test::waitUntil([&] { return state().metricToShow == SeatMetric::avgParticipation; }));
    EXPECT_TRUE(test::waitUntil([&] { return shows("periodRow"); }));

    choose("sizeChoice");
    ASSERT_TRUE(test::waitUntil([&] { return state().room == SeatingRoom::byPresetCode(QStringLiteral("L")); }));
    // A second room write while the first runs is refused; wait until it is stored.
    ASSERT_TRUE(test::waitUntil(
        [&] { return sorvantik::test::waitFor(classes->getClass(classA)).roomSize == QStringLiteral("L"); }));
    test::click(chip(QStringLiteral("Hoch")));
    // Changing the orientation keeps the size: L becomes LH, its upright form, and does not fall
    // back to the size set at the start.
    ASSERT_TRUE(test::waitUntil([&] { return state().room == SeatingRoom::byPresetCode(QStringLiteral("LH")); }));
    EXPECT_TRUE(portraitChosen());
    const SeatingRoom tall = SeatingRoom::byPresetCode(QStringLiteral("LH"));
    EXPECT_EQ(item("roomHint")->property("text").toString(),
              QStringLiteral("%1 × %2").arg(std::lround(tall.width())).arg(std::lround(tall.height())));
    // Stored with the class once the write lands (the plan shows the choice at once).
    EXPECT_TRUE(test::waitUntil(
        [&] { return sorvantik::test::waitFor(classes->getClass(classA)).roomSize == QStringLiteral("LH"); }));
}

TEST_F(SeatingViewOptionsViewTest, AFailingRoomWriteShowsItsTextAndTheChoicesReturnToTheStoredRoom)
{
    show(options, QSize(500, 1000));
    ASSERT_TRUE(test::waitUntil([&] { return shows("sizeChoice"); }));
    const SeatingRoom stored = state().room;
    // Set after the panel is up, so opening the session is not affected and only the choices below
    // fail.
    failWrites(QStringLiteral("school_classes"));

    choose("sizeChoice");
    EXPECT_TRUE(toastShows(SeatingViewOptionsModel::sizeFailed));
    // Index 1 is the stored size. The key moves the box away from it, so it has to be set back
    // once the write has failed.
    EXPECT_TRUE(test::waitUntil([&] { return item("sizeChoice")->property("currentIndex").toInt() == 1; }));
    EXPECT_EQ(state().room, stored);

    // Clears the first message, so the next wait starts without a toast.
    ToastController::instance().dismiss();
    test::click(chip(QStringLiteral("Hoch")));
    EXPECT_TRUE(toastShows(SeatingViewOptionsModel::orientationFailed));
    EXPECT_TRUE(test::waitUntil([&] { return !portraitChosen(); }));
    EXPECT_EQ(state().room, stored);
}

TEST_F(SeatingViewOptionsViewTest, NarrowOptionsStackTheirFieldsAndShowOrientationIcons)
{
    // The window stays 500 wide, so it is the panel's own width of 180 that has to trigger both
    // narrow forms.
    show("SeatingViewOptions { width: 180; height: 600; classId: \"CLASS\" }", QSize(500, 700));
    ASSERT_TRUE(test::waitUntil([&] { return shows("sizeChoice"); }));
    EXPECT_TRUE(chip(QStringLiteral("")) != nullptr) << "icon-only chips below 190";
    EXPECT_EQ(chip(QStringLiteral("Hoch")), nullptr);
    QQuickItem* names = item("nameFormatChoice");
    QQuickItem* metric = item("metricChoice");
    // Both points are mapped to the scene because the two fields may have different parents, which
    // would make their own y values incomparable.
    EXPECT_GT(metric->mapToScene(QPointF()).y(), names->mapToScene(QPointF()).y()) << "stacked below 400";
}

}  // namespace
}  // namespace sorvantik
