/*
 * Checks the plain value types behind the seating plan, without a database or container. The state
 * is copied with patches, compared by content, and asked for the wall its board hangs on and for
 * the rectangles a dragged desk must avoid. The view preferences are read from a stored settings
 * row and written back as JSON. Most tests build a small state or row and compare the answer
 * exactly.
 */
#include "app/features/students/seating_plan/seating_plan_state.h"
#include "app/features/students/seating_plan/seating_view_prefs.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Puts each id into both the shape and the position map, as an element needs both to count as
// placed. The list's order becomes the map order that some tests rely on.
SeatingPlanState withElements(std::initializer_list<std::tuple<const char*, ElementShape, XyPos>> elements)
{
    SeatingPlanState state;
    for (const auto& [id, shape, pos] : elements) {
        state.elementShapes.insert(QString::fromLatin1(id), shape);
        state.elementPositions.insert(QString::fromLatin1(id), pos);
    }
    return state;
}

// The flag tells whether the element is turned by a quarter; these three are not.
const ElementShape board{QStringLiteral("board"), false};
const ElementShape teacherDesk{QStringLiteral("desk"), false};
const ElementShape door{QStringLiteral("door"), false};

TEST(SeatingPlanStateTest, CopyWithTellsClearingAnOptionalIdFromKeepingIt)
{
    SeatingPlanState state;
    state.selectedCustomColumn = QStringLiteral("liste");
    state.selectedElementId = QStringLiteral("tafel");

    // Patches that are not named leave their fields alone, so changing one flag must keep both
    // optional ids.
    const SeatingPlanState kept = state.copyWith({.isEditMode = true});
    EXPECT_TRUE(kept.isEditMode);
    EXPECT_EQ(kept.selectedCustomColumn, QStringLiteral("liste"));
    EXPECT_EQ(kept.selectedElementId, QStringLiteral("tafel"));

    // An explicit clear empties the optional, which an unset patch could not express, since that
    // already means keep.
    const SeatingPlanState cleared = state.copyWith({.selectedElementId = FieldPatch<QString>::clear()});
    EXPECT_EQ(cleared.selectedCustomColumn, QStringLiteral("liste"));
    EXPECT_FALSE(cleared.selectedElementId.has_value());

    const SeatingPlanState set =
        state.copyWith({.selectedCustomColumn = FieldPatch<QString>::set(QStringLiteral("b"))});
    EXPECT_EQ(set.selectedCustomColumn, QStringLiteral("b"));
    // An empty patch has to give back an equal state.
    EXPECT_EQ(set, set.copyWith({}));
}

TEST(SeatingPlanStateTest, StatesCompareTheirMapsByContentWhateverTheOrder)
{
    SeatingPlanState a;
    a.localPositions.insert(QStringLiteral("p1"), XyPos(20, 20));
    // A pupil with no position is still a key in the map, holding std::nullopt; this is a pupil
    // who has no desk in the room.
    a.localPositions.insert(QStringLiteral("p2"), std::nullopt);
    SeatingPlanState b;
    b.localPositions.insert(QStringLiteral("p2"), std::nullopt);
    b.localPositions.insert(QStringLiteral("p1"), XyPos(20, 20));
    EXPECT_EQ(a, b);
    // Equal states need equal hashes, so the hash must not depend on insertion order either.
    EXPECT_EQ(qHash(a), qHash(b));

    // Same keys, but p2 now sits at 0,0. That is a real place and must differ from having none.
    b.localPositions.insert(QStringLiteral("p2"), XyPos(0, 0));
    EXPECT_NE(a, b);
    EXPECT_NE(a, a.copyWith({.room = SeatingRoom::byPresetCode(QStringLiteral("MH"))}));
    EXPECT_NE(a, a.copyWith({.selectedDate = CalendarDay::of(2025, 1, 1)}));
}

TEST(SeatingPlanStateTest, TheBoardSideIsThatOfTheFirstPlacedBoardInMapOrder)
{
    const SeatingRoom room = SeatingRoom::byPresetCode(QStringLiteral("M"));
    struct Case
    {
        const char* name;
        SeatingPlanState state;
        std::optional<WallSide> expected;
    };
    // An unturned board measures 240 by 30, so at y 20 it lies at the top wall and at y 960 it
    // ends at 990, by the bottom one. The turned board stands at x 0 on the left. With two boards
    // the first in the map decides: b1 at the bottom wins over b2 at the top. A teacher's desk
    // alone gives no side.
    const std::vector<Case> cases{
        {"no board", withElements({{"d", teacherDesk, XyPos(740, 80)}}), std::nullopt},
        {"top", withElements({{"b", board, XyPos(680, 20)}}), WallSide::top},
        {"bottom", withElements({{"b", board, XyPos(680, 960)}}), WallSide::bottom},
        {"left, turned", withElements({{"b", ElementShape{QStringLiteral("board"), true}, XyPos(0, 380)}}),
         WallSide::left},
        {"first of two", withElements({{"b1", board, XyPos(680, 960)}, {"b2", board, XyPos(680, 20)}}),
         WallSide::bottom},
    };
    for (const Case& c : cases) {
        // The static function and the state's own method have to agree on every case.
        EXPECT_EQ(SeatingPlanState::boardSideOf(c.state.elementPositions, c.state.elementShapes, room), c.expected)
            << c.name;
        EXPECT_EQ(c.state.boardSide(), c.expected) << c.name;
    }
}

TEST(SeatingPlanStateTest, OccupiedRectsAreTheOtherDesksThenTheFurnitureWithoutDoorsAndWindows)
{
    SeatingPlanState state = withElements(
        {{"tafel", board, XyPos(680, 20)}, {"tuer", door, XyPos(0, 0)}, {"pult", teacherDesk, XyPos(740, 80)}});
    // A position without a shape has no known size, so it must not add a rectangle.
    state.elementPositions.insert(QStringLiteral("ohne-form"), XyPos(5, 5));
    state.localPositions.insert(QStringLiteral("ich"), XyPos(20, 20));
    state.localPositions.insert(QStringLiteral("pool"), std::nullopt);
    state.localPositions.insert(QStringLiteral("du"), XyPos(160, 20));

    // Leaves out the asking desk "ich", the unplaced "pool", the door and the element without a
    // shape. What remains is "du" as a desk of 120 by 100, then board and teacher's desk in map
    // order.
    EXPECT_EQ(state.occupiedRects(QStringLiteral("ich")),
              (QList<SeatRect>{{160, 20, 120, 100}, {680, 20, 240, 30}, {740, 80, 120, 70}}));
    // An empty id matches no pupil, so nobody is left out: two desks and two pieces of furniture
    // make four.
    EXPECT_EQ(state.occupiedRects(QString()).size(), 4);
    // Turning shows in the size: the window is 28 wide and 160 high.
    EXPECT_EQ(SeatingPlanState::elementSize(ElementShape{QStringLiteral("window"), true}), QSizeF(28, 160));
}

TEST(SeatingViewPrefsTest, StoredPreferencesFallBackMemberByMember)
{
    struct Case
    {
        const char* name;
        QList<AppSettingEntity> rows;
        SeatingViewPrefs expected;
    };
    // Builds the settings list with the single row that holds the preferences as JSON text.
    auto row = [](const char* value) {
        return QList<AppSettingEntity>{
            AppSettingEntity{QStringLiteral("seating_view_prefs"), QString::fromUtf8(value), Instant()}};
    };
    // Text that is no JSON object gives the defaults, firstLast and none. Otherwise each member
    // falls back by itself: an unknown metric keeps the valid firstOnly beside it. Names match by
    // exact case, so "LastFirst" is unknown, and the number 7 is no metric name.
    const std::vector<Case> cases{
        {"no row", {}, {}},
        {"empty default", row(""), {}},
        {"no object", row("[1,2]"), {}},
        {"no JSON", row("{kaputt"), {}},
        {"both", row(R"({"nameFormat":"lastFirst","metric":"oral"})"), {NameFormat::lastFirst, SeatMetric::oral}},
        {"unknown metric",
         row(R"({"nameFormat":"firstOnly","metric":"Note"})"),
         {NameFormat::firstOnly, SeatMetric::none}},
        {"metric only", row(R"({"metric":"avgParticipation"})"), {NameFormat::firstLast, SeatMetric::avgParticipation}},
        {"names are exact", row(R"({"nameFormat":"LastFirst","metric":7})"), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeatingViewPrefs::fromSettings(c.rows), c.expected) << c.name;
    }
    // The written text is compared as a whole, so member order and the lack of spaces are fixed
    // too. Defaults are written out, not skipped.
    EXPECT_EQ((SeatingViewPrefs{NameFormat::lastFirst, SeatMetric::oral}.toJson()),
              QStringLiteral(R"({"nameFormat":"lastFirst","metric":"oral"})"));
    EXPECT_EQ(SeatingViewPrefs().toJson(), QStringLiteral(R"({"nameFormat":"firstLast","metric":"none"})"));
}

}  // namespace
}  // namespace sorvantik
