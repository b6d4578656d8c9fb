/*
 * Sends keys and clicks to a 40 by 60 grid in a real QML window and checks which cell has the
 * focus, which one is current, whether the ring shows and whether the cell is in view. Each test
 * calls load(), which builds the scene around the test's geometry and model, and then enterGrid(),
 * which presses Tab from the item before the grid. Keys mostly go through scene.press(), which
 * also runs a frame, so work waiting for the frame's end is done before the focus is read.
 */
#include "app/core/presentation/keyboard/focus_highlight.h"
#include "app/core/presentation/keyboard/grid_focus_cell.h"
#include "app/core/presentation/keyboard/grid_focus_scope.h"
#include "app/core/presentation/keyboard/tests/keyboard_scene.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <set>

void qml_register_types_Sorvantik_Keyboard();

namespace sorvantik {
namespace {

// Taking the address without calling the function gives the linker a reference to the type
// registration; from a static library it could otherwise be dropped, and the QML import would
// fail.
[[maybe_unused]] const auto linkKeyboardGridTypes = &qml_register_types_Sorvantik_Keyboard;

// 40 rows of 60 columns; column 1 never takes the focus, nor the end of row 5 from column 50,
// nor the cells the test switches off.
class TableGeometry final : public GridGeometryObject
{
public:
    QList<QVariant> rows() const override { return m_rows; }
    QList<QVariant> cols() const override { return m_cols; }
    bool activates(const GridCellKey& cell) const override
    {
        const int row = cell.row.toInt();
        const int col = cell.col.toInt();
        // In row 5 column 49 still activates and column 50 does not, which is why End there is
        // expected to stop at 5/49.
        return col != 1 && !(row == 5 && col >= 50) && !m_off.contains({row, col});
    }
    void switchOff(int row, int col)
    {
        m_off.insert({row, col});
        // Emitted after the insert, so a listener that asks activates() again already gets the new
        // answer.
        Q_EMIT changed();
    }

private:
    static QList<QVariant> upTo(int count)
    {
        QList<QVariant> keys;
        for (int i = 0; i < count; ++i) {
            keys.append(i);
        }
        return keys;
    }
    // The keys must match the model's 40 by 60, because the delegates use their table row and
    // column as rowKey and colKey.
    QList<QVariant> m_rows = upTo(40);
    QList<QVariant> m_cols = upTo(60);
    std::set<std::pair<int, int>> m_off;
};

// A button before and after the grid; cells 50 × 30 in a 400 × 300 view, so most are not built.
const QByteArray gridContent = R"(
FocusVisibility {
    id: page
    property int activations: 0
    property string lastActivated: ""
    property int notified: 0
    property int secondaryTaps: 0

    Rectangle { objectName: "before"; width: 60; height: 30; activeFocusOnTab: true }
    GridFocusScope {
        id: scope
        objectName: "scope"
        x: 0; y: 40; width: 400; height: 300
        geometry: testGeometry
        entryCell: withEntry ? ({ row: 0, col: 0 }) : null
        onEnsureRowVisible: (row) => table.positionViewAtRow(row, TableView.Contain)
        onEnsureColumnVisible: (col) => table.positionViewAtColumn(col, TableView.Contain)

        TableView {
            id: table
            objectName: "table"
            anchors.fill: parent
            clip: true
            model: tableModel
            delegate: GridFocusCell {
                id: cell
                required property int row
                required property int column
                implicitWidth: 50
                implicitHeight: 30
                rowKey: row
                colKey: column
                onIsCurrentChanged: page.notified = page.notified + 1
                GridCellSurface {
                    anchors.fill: parent
                    handle: cell
                    radius: 4
                    onActivated: { page.activations = page.activations + 1; page.lastActivated = cell.row + "/" + cell.column }
                    onSecondaryTapped: page.secondaryTaps = page.secondaryTaps + 1
                    Text { anchors.centerIn: parent; text: cell.row + "/" + cell.column }
                }
            }
        }
    }
    Rectangle { objectName: "after"; y: 350; width: 60; height: 30; activeFocusOnTab: true }
})";

class GridFocusTest : public ::testing::Test
{
protected:
    test::KeyboardScene scene{QSize(420, 400)};
    TableGeometry geometry;
    QStandardItemModel model{40, 60};
    GridFocusScope* scope = nullptr;
    QQuickItem* table = nullptr;

    // The context properties are set before the scene loads because the QML reads them while it is
    // being created. With withEntry false the entryCell is null and the grid starts without a
    // current cell. scope and table stay null until this has run.
    void load(bool withEntry = true)
    {
        QQmlContext* context = scene.qml.engine().rootContext();
        context->setContextProperty(QStringLiteral("testGeometry"), &geometry);
        context->setContextProperty(QStringLiteral("tableModel"), &model);
        context->setContextProperty(QStringLiteral("withEntry"), withEntry);
        ASSERT_TRUE(scene.load("import Sorvantik.Keyboard", gridContent));
        scope = qobject_cast<GridFocusScope*>(scene.find(QStringLiteral("scope")));
        table = scene.find(QStringLiteral("table"));
        ASSERT_NE(scope, nullptr);
        scene.frame();
    }

    // "row/col" of the focused cell, or the focused item's name.
    QString focusedCell()
    {
        QQuickItem* item = scene.focused();
        // A cell gives its keys, such as "5/49". Any other item gives its object name, such as
        // "after", so a failed comparison tells where the focus went.
        if (auto* cell = qobject_cast<GridFocusCell*>(item)) {
            return cell->rowKey().toString() + QLatin1Char('/') + cell->colKey().toString();
        }
        return item ? item->objectName() : QStringLiteral("nichts");
    }
    GridFocusCell* focusedGridCell() { return qobject_cast<GridFocusCell*>(scene.focused()); }
    // Whether the item lies wholly inside the table's viewport.
    bool shownInTable(QQuickItem* item)
    {
        // Mapping into the table takes its scroll position into account: column 59 spans 2950 to
        // 3000 in the content, and at contentX 2600 it maps to 350 to 400, which just fits the 400
        // wide view. The half pixel allows for rounding.
        const QRectF shown = item->mapRectToItem(table, item->boundingRect());
        return shown.left() >= -0.5 && shown.top() >= -0.5 && shown.right() <= table->width() + 0.5
               && shown.bottom() <= table->height() + 0.5;
    }
    void enterGrid()
    {
        // Starting from "before" makes the result independent of where the focus was.
        scene.find(QStringLiteral("before"))->forceActiveFocus();
        scene.press(Qt::Key_Tab);
    }
};

TEST_F(GridFocusTest, TabEntersOnTheCurrentCellAndTheNextTabLeaves)
{
    load();
    enterGrid();
    EXPECT_EQ(focusedCell(), QStringLiteral("0/0"));
    EXPECT_TRUE(focusedGridCell()->showRing());
    scene.press(Qt::Key_Tab);
    EXPECT_EQ(focusedCell(), QStringLiteral("after"));

    // Back in from behind, on the cell moved to last.
    enterGrid();
    // Moves from 0/0 to 0/2, so that coming back from "after" tells the remembered cell from the
    // entry cell.
    scene.press(Qt::Key_Right);
    scene.press(Qt::Key_Tab);
    // Qt reports Shift+Tab as Key_Backtab with Shift held, so the press is sent in that form.
    scene.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedCell(), QStringLiteral("0/2"));
}

TEST_F(GridFocusTest, ArrowsHomeAndEndMoveBetweenCellsThatActivate)
{
    load();
    enterGrid();
    struct Step
    {
        Qt::Key key;
        const char* expected;
    };
    // The steps form one chain: each starts on the cell the step before it reached, so none can be
    // moved or dropped alone.
    const Step steps[] = {
        {Qt::Key_Right, "0/2"},                          // over column 1
        {Qt::Key_Left, "0/0"},   {Qt::Key_Left, "0/0"},  // the edge keeps the focus in the grid
        {Qt::Key_Up, "0/0"},     {Qt::Key_End, "0/59"},  // scrolled into view
        {Qt::Key_Right, "0/59"}, {Qt::Key_Down, "1/59"}, {Qt::Key_Down, "2/59"},
        {Qt::Key_Down, "3/59"},  {Qt::Key_Down, "4/59"}, {Qt::Key_Down, "6/59"},  // over row 5's dead end
        {Qt::Key_Home, "6/0"},   {Qt::Key_Up, "5/0"},    {Qt::Key_End, "5/49"},   // the last cell of row 5 that
                                                                                  // activates
    };
    for (const Step& step : steps) {
        scene.press(step.key);
        EXPECT_EQ(focusedCell(), QString::fromLatin1(step.expected)) << step.expected;
        // If the focus is not on a cell, the comparison above has already failed, and the null
        // check keeps the test from crashing.
        if (GridFocusCell* cell = focusedGridCell()) {
            EXPECT_TRUE(shownInTable(cell)) << step.expected;
            EXPECT_TRUE(cell->showRing()) << step.expected;
        }
    }
    // From 5/49, 34 presses lead to row 39, the last one, with the table scrolling along.
    for (int i = 0; i < 34; ++i) {
        scene.press(Qt::Key_Down);
    }
    EXPECT_EQ(focusedCell(), QStringLiteral("39/49"));
    EXPECT_TRUE(shownInTable(focusedGridCell()));
    EXPECT_EQ(scope->pendingMove(), std::nullopt);
}

TEST_F(GridFocusTest, AMoveNotifiesOnlyTheCellItLeavesAndTheOneItReaches)
{
    load();
    enterGrid();
    // The path is 0/0, 0/2, 0/3, 1/3, 1/2, all inside the unscrolled view.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) {
        // The counter adds up isCurrent changes over the delegates. It is reset per move because
        // building and entering the grid can count too; 2 then means one cell lost the flag and
        // one gained it.
        scene.item()->setProperty("notified", 0);
        scene.press(key);
        EXPECT_EQ(scene.item()->property("notified").toInt(), 2) << key;
    }
}

TEST_F(GridFocusTest, WhenTheFocusedCellStopsActivatingTheEntryCellIsCurrent)
{
    load();
    enterGrid();
    scene.press(Qt::Key_Down);
    scene.press(Qt::Key_Right);
    ASSERT_EQ(focusedCell(), QStringLiteral("1/2"));
    geometry.switchOff(1, 2);
    EXPECT_EQ(GridFocusScope::currentOf(focusedGridCell()), (GridCellKey{0, 0}));
    // Down now counts from the entry cell 0/0 and reaches 1/0; counted from 1/2 it would have
    // reached 2/2.
    scene.press(Qt::Key_Down);
    EXPECT_EQ(focusedCell(), QStringLiteral("1/0"));
}

TEST_F(GridFocusTest, AGridWithoutACurrentCellIgnoresMovesAndIsNoTabStop)
{
    load(false);
    enterGrid();
    EXPECT_EQ(focusedCell(), QStringLiteral("after"));
    EXPECT_FALSE(scope->anchor()->activeFocusOnTab());
    // Tab passes this grid by, so the focus is forced onto the scope to let it receive the key.
    // With no cell to start from, the move must be dropped and not left pending.
    scope->forceActiveFocus();
    scene.press(Qt::Key_Right);
    EXPECT_EQ(scope->current(), std::nullopt);
    EXPECT_EQ(scope->pendingMove(), std::nullopt);
}

TEST_F(GridFocusTest, TabIntoAGridWhoseCurrentCellIsScrolledAwayRevealsItThroughTheAnchor)
{
    load();
    enterGrid();
    scene.press(Qt::Key_Tab);
    ASSERT_EQ(focusedCell(), QStringLiteral("after"));
    // 600 is 20 rows down and 1200 is 24 columns across, so cell 0/0 is far outside the view.
    table->setProperty("contentY", 600);
    table->setProperty("contentX", 1200);
    // The view lets the cell go at one of its next frames; the built flag settles after it.
    const auto viewHoldsFirstCell = [this] {
        QQuickItem* item = nullptr;
        // Called by name because TableView has no public C++ class. The point holds the column as
        // x and the row as y, and the item is null once the cell is no longer loaded.
        QMetaObject::invokeMethod(table, "itemAtCell", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(QPoint, QPoint(0, 0)));
        return item != nullptr;
    };
    // The limit turns a view that never lets go of the cell into a failed assertion and not an
    // endless loop.
    for (int i = 0; i < 20 && viewHoldsFirstCell(); ++i) {
        scene.frame();
    }
    ASSERT_FALSE(viewHoldsFirstCell());
    scene.frame();
    // Only gathers details for the failure message: it walks the window's items and lists those
    // still keyed 0/0.
    if (scope->currentBuilt()) {
        std::string seen;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (auto* cell = qobject_cast<GridFocusCell*>(item); cell && cell->key() == GridCellKey{0, 0}) {
                seen += " cell visible=" + std::to_string(cell->isVisible()) + " x=" + std::to_string(cell->x())
                        + " y=" + std::to_string(cell->y()) + " current=" + std::to_string(cell->isCurrent());
            }
            for (QQuickItem* child : item->childItems()) {
                walk(child);
            }
        };
        walk(scene.qml.view().contentItem());
        ADD_FAILURE() << "still built:" << seen << " pending frames " << scene.frames->pending();
    }
    ASSERT_FALSE(scope->currentBuilt());
    // While the current cell has no item, the anchor is the tab stop in its place; the last check
    // shows it giving that up once the cell is back.
    EXPECT_TRUE(scope->anchor()->activeFocusOnTab());

    scene.find(QStringLiteral("before"))->forceActiveFocus();
    // Sent without scene.press(), whose frame could already pass the focus on from the anchor to
    // the cell.
    test::key(scene.qml.view(), Qt::Key_Tab);
    EXPECT_EQ(scene.focused(), scope->anchor());
    for (int i = 0; i < 10 && focusedGridCell() == nullptr; ++i) {
        scene.frame();
    }
    EXPECT_EQ(focusedCell(), QStringLiteral("0/0"));
    EXPECT_TRUE(shownInTable(focusedGridCell()));
    EXPECT_FALSE(scope->anchor()->activeFocusOnTab());
}

TEST_F(GridFocusTest, AFocusedCellScrolledAwayLeavesTheKeysWithTheGrid)
{
    load();
    enterGrid();
    scene.press(Qt::Key_Right);
    ASSERT_EQ(focusedCell(), QStringLiteral("0/2"));
    table->setProperty("contentY", 600);
    scene.frame();
    // The focus stays inside the grid (on the scope, or the view Qt handed it to), not on a cell.
    EXPECT_TRUE(scene.focused() == scope || scope->isAncestorOf(scene.focused()));
    EXPECT_EQ(focusedGridCell(), nullptr);
    // The current cell is still 0/2 although no item stands for it, so Right leads to 0/3 and
    // scrolls it back into view.
    scene.press(Qt::Key_Right);
    EXPECT_EQ(focusedCell(), QStringLiteral("0/3"));
    EXPECT_TRUE(shownInTable(focusedGridCell()));
}

TEST_F(GridFocusTest, AClickFocusesTheCellBeforeItsActionAndTheRingWaitsForAKey)
{
    load();
    enterGrid();
    // Row 2, column 3 of the view.
    const QPoint cellCentre(3 * 50 + 25, 40 + 2 * 30 + 15);
    // The point is x 175, three columns and a half cell, and y 115, the grid's offset of 40 plus
    // two rows and a half cell. It hits 2/3 only while the table is unscrolled.
    QTest::mouseClick(&scene.qml.view(), Qt::LeftButton, Qt::NoModifier, cellCentre);
    scene.frame();
    EXPECT_EQ(focusedCell(), QStringLiteral("2/3"));
    EXPECT_EQ(scene.item()->property("lastActivated").toString(), QStringLiteral("2/3"));
    EXPECT_FALSE(focusedGridCell()->showRing());
    EXPECT_EQ(scope->current(), (GridCellKey{2, 3}));

    // Control neither moves nor activates, so it shows that a key press alone brings up the ring.
    scene.press(Qt::Key_Control);
    EXPECT_TRUE(focusedGridCell()->showRing());

    // The click has already activated a cell, so the two keys are measured against the count so
    // far.
    const int before = scene.item()->property("activations").toInt();
    scene.press(Qt::Key_Return);
    scene.press(Qt::Key_Space);
    EXPECT_EQ(scene.item()->property("activations").toInt(), before + 2);

    QTest::mouseClick(&scene.qml.view(), Qt::RightButton, Qt::NoModifier, cellCentre);
    EXPECT_EQ(scene.item()->property("secondaryTaps").toInt(), 1);
}

}  // namespace
}  // namespace sorvantik
