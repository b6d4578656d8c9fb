/*
 * Checks the geometry of the layout components by loading small QML scenes and comparing positions
 * and sizes with worked-out numbers. The equal-cells row is driven by a table whose entries are
 * turned into QML text; the other components use scenes written inline. Positions are mapped into
 * the outer component's coordinates, since the items may be nested inside it. After a property
 * change the tests render before reading, so that the new layout is in place. The safe-area insets
 * are shared by the whole process, so the test that sets them also puts them back to zero.
 */
#include "app/shared/widgets/equal_cells_row.h"
#include "app/shared/widgets/widget_rules.h"
#include "tests/support/qml_view.h"

#include <QFont>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// Refers to the registration function so that a static link keeps the module the scenes import.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

struct Child
{
    int width;
    int height;
};

// One scene for EqualCellsRow and the layout expected of it. The positions list holds one entry
// per child, in the order the children are declared.
struct RowCase
{
    const char* name;
    QList<Child> children;
    // Empty means that availableWidth is not set at all, which is the unbounded case.
    std::optional<int> available;
    bool stacked;
    // The width expected both from the row's cellWidth and from each child; with no children
    // neither is compared.
    qreal cellWidth;
    QList<QPointF> positions;
    // The implicit size the row should report, not the size of the window around it.
    QSizeF size;
};

// Writes the scene for one case. A child of 150 by 20 becomes a Rectangle with implicitWidth 150
// and implicitHeight 20, so the row is free to set the real width itself.
QByteArray rowQml(const RowCase& c)
{
    QByteArray qml = "import QtQuick\nimport Sorvantik.Widgets\nItem {\n EqualCellsRow {\n  objectName: \"row\"\n";
    // Leaves the property out when there is no value, so the row keeps its own default.
    if (c.available) {
        qml += "  availableWidth: " + QByteArray::number(*c.available) + "\n";
    }
    qml += QByteArray("  stacked: ") + (c.stacked ? "true" : "false") + "\n";
    for (const Child& child : c.children) {
        qml += "  Rectangle { implicitWidth: " + QByteArray::number(child.width)
               + "; implicitHeight: " + QByteArray::number(child.height) + " }\n";
    }
    return qml + " }\n}\n";
}

TEST(EqualCellsRowTest, PlansCellsArrangesRowsAndSizesToTheWidestRow)
{
    // The numbers follow from a gap of 8 between cells and 4 between rows, with each cell at least
    // as wide as the widest child if the row allows it. Three of 150 need 3 * 150 + 2 * 8 = 466:
    // too much for 400, so two share it at (400 - 8) / 2 = 196 and the third starts at 20 + 4 =
    // 24. In 500 all three fit. With 300 available, three of 100 would need 316, so two get 146
    // each, and the child of height 20 sits (40 - 20) / 2 = 10 down beside the one of 40.
    const RowCase cases[] = {
        {"no children", {}, 400, false, 0, {}, QSizeF(0, 0)},
        {"three of 150 in 400: two cells of 196, the third 4 lower",
         {{150, 20}, {150, 20}, {150, 20}},
         400,
         false,
         196,
         {QPointF(0, 0), QPointF(204, 0), QPointF(0, 24)},
         QSizeF(400, 44)},
        {"three fit in 500",
         {{100, 20}, {150, 20}, {80, 20}},
         500,
         false,
         (500 - 16) / 3.0,
         {QPointF(0, 0), QPointF(8 + 484 / 3.0, 0), QPointF(16 + 968 / 3.0, 0)},
         QSizeF(500, 20)},
        {"stacked: full width, 4 apart",
         {{50, 20}, {60, 30}},
         400,
         true,
         400,
         {QPointF(0, 0), QPointF(0, 24)},
         QSizeF(400, 54)},
        {"unbounded: the widest child's width, one row",
         {{100, 20}, {150, 20}, {80, 20}},
         std::nullopt,
         false,
         150,
         {QPointF(0, 0), QPointF(158, 0), QPointF(316, 0)},
         QSizeF(466, 20)},
        {"unbounded and stacked",
         {{100, 20}, {150, 10}},
         std::nullopt,
         true,
         150,
         {QPointF(0, 0), QPointF(0, 24)},
         QSizeF(150, 34)},
        {"a short child is centred; the next row starts under the tallest",
         {{100, 20}, {100, 40}, {100, 10}},
         300,
         false,
         146,
         {QPointF(0, 10), QPointF(154, 0), QPointF(0, 44)},
         QSizeF(300, 54)},
        {"one child wider than the row gets the row", {{500, 20}}, 400, false, 400, {QPointF(0, 0)}, QSizeF(400, 20)},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::QmlView qml(QSize(800, 400));
        ASSERT_TRUE(qml.load(rowQml(c)));
        auto* row = qml.find<EqualCellsRow>(QStringLiteral("row"));
        ASSERT_NE(row, nullptr);
        const QList<QQuickItem*> children = row->childItems();
        // The loop below indexes both lists with the same counter, so a different count has to end
        // the test here.
        ASSERT_EQ(children.size(), c.positions.size());
        if (!c.children.isEmpty()) {
            EXPECT_DOUBLE_EQ(row->cellWidth(), c.cellWidth);
        }
        for (qsizetype i = 0; i < children.size(); ++i) {
            EXPECT_DOUBLE_EQ(children[i]->x(), c.positions[i].x()) << i;
            EXPECT_DOUBLE_EQ(children[i]->y(), c.positions[i].y()) << i;
            // Widths are stretched or cut to the cell, while heights keep the child's implicit
            // height.
            EXPECT_DOUBLE_EQ(children[i]->width(), c.cellWidth) << i;
            EXPECT_DOUBLE_EQ(children[i]->height(), c.children[i].height) << i;
        }
        EXPECT_DOUBLE_EQ(row->implicitWidth(), c.size.width());
        EXPECT_DOUBLE_EQ(row->implicitHeight(), c.size.height());
    }
}

TEST(EqualCellsRowTest, LaysOutAgainWhenAChildsSizeOrASettingChanges)
{
    test::QmlView qml(QSize(800, 400));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Item {
    EqualCellsRow {
        objectName: "row"
        availableWidth: 400
        Text { objectName: "a"; text: "kurz" }
        Text { objectName: "b"; text: "kurz" }
    }
}
)")));
    auto* row = qml.find<EqualCellsRow>(QStringLiteral("row"));
    auto* b = qml.find(QStringLiteral("b"));
    EXPECT_EQ(row->cellsPerRow(), 2);
    EXPECT_DOUBLE_EQ(row->cellWidth(), 196);
    // With both short texts side by side this is the height of a single line, the measure for
    // where a second row starts later on.
    const qreal oneRow = row->implicitHeight();

    b->setProperty("text", QString(40, u'W'));  // wider than half the row
    // Lets the row lay itself out again before its numbers are read. The long text no longer fits
    // a cell of 196, so there is one cell per row, 400 wide.
    qml.render();
    EXPECT_EQ(row->cellsPerRow(), 1);
    EXPECT_DOUBLE_EQ(row->cellWidth(), 400);
    EXPECT_DOUBLE_EQ(b->y(), oneRow + 4);

    b->setProperty("text", QStringLiteral("kurz"));
    qml.render();
    EXPECT_EQ(row->cellsPerRow(), 2);
    QSignalSpy spacing(row, &EqualCellsRow::spacingChanged);
    // 8 is the spacing the row already has, so setting it must not emit the signal; the change to
    // 20 below emits it once.
    row->setSpacing(8);
    EXPECT_EQ(spacing.count(), 0);
    row->setSpacing(20);
    qml.render();
    EXPECT_EQ(spacing.count(), 1);
    // (400 - 20) / 2 = 190.
    EXPECT_DOUBLE_EQ(row->cellWidth(), 190);
    row->setStacked(true);
    qml.render();
    // Stacked rows stay 4 apart although the spacing is now 20: spacing applies between cells in a
    // row, not between rows.
    EXPECT_DOUBLE_EQ(b->y(), oneRow + 4);
}

TEST(WidgetRulesTest, BoundariesOfTheResponsiveComponents)
{
    // A width equal to the breakpoint counts as wide enough in each of these rules; one unit less
    // switches to the narrow form. For the banner, compact is the narrow form, so the expected
    // values are the other way round.
    EXPECT_TRUE(WidgetRules::fieldPairSideBySide(400, 400));
    EXPECT_FALSE(WidgetRules::fieldPairSideBySide(399, 400));
    EXPECT_TRUE(WidgetRules::deleteButtonLabelled(400));
    EXPECT_FALSE(WidgetRules::deleteButtonLabelled(399));
    EXPECT_FALSE(WidgetRules::bannerBarCompact(600));
    EXPECT_TRUE(WidgetRules::bannerBarCompact(599));
}

TEST(LayoutComponentsViewTest, FieldPairAndDeleteButtonSwitchAtTheirBoundaries)
{
    struct Case
    {
        int width;
        bool sideBySide;
        bool labelled;
    };
    // One width on the boundary and one just below it, so both components switch between the two
    // runs.
    for (const Case c : {Case{400, true, true}, Case{399, false, false}}) {
        SCOPED_TRACE(c.width);
        // The window is as wide as the case; the delete button sits in a narrow column of it.
        test::QmlView qml(QSize(c.width, 400));
        ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Widgets
Item {
    SettingsFieldPair {
        objectName: "pair"
        width: parent.width
        breakpoint: 400
        first: Rectangle { objectName: "first"; implicitHeight: 30 }
        second: Rectangle { objectName: "second"; implicitHeight: 50 }
    }
    Item {
        y: 200
        width: 120
        ResponsiveDeleteButton { objectName: "delete"; label: "Klasse löschen"; icon: "x" }
    }
}
)")));
        QQuickItem* first = test::findItem(qml.root(), QStringLiteral("first"));
        QQuickItem* second = test::findItem(qml.root(), QStringLiteral("second"));
        QQuickItem* pair = qml.find(QStringLiteral("pair"));
        // The second field may sit inside other items, so its own x and y would not tell where it
        // lies in the pair.
        const QPointF secondAt = second->mapToItem(pair, QPointF(0, 0));
        if (c.sideBySide) {
            // With a gap of 12 in 400, each field gets 194 and the second starts at 206. The pair
            // is as high as the taller field, 50.
            EXPECT_DOUBLE_EQ(first->width(), (c.width - 12) / 2.0);
            EXPECT_DOUBLE_EQ(secondAt.x(), (c.width - 12) / 2.0 + 12);
            EXPECT_DOUBLE_EQ(secondAt.y(), 0);
            EXPECT_DOUBLE_EQ(pair->implicitHeight(), 50);
        } else {
            // Stacked, both fields take the full 399 and the same gap of 12 lies between them
            // vertically: the second starts at 42 and the pair is 92 high.
            EXPECT_DOUBLE_EQ(first->width(), c.width);
            EXPECT_DOUBLE_EQ(second->width(), c.width);
            EXPECT_DOUBLE_EQ(secondAt.y(), 30 + 12);
            EXPECT_DOUBLE_EQ(pair->implicitHeight(), 30 + 12 + 50);
        }
        QQuickItem* button = qml.find(QStringLiteral("delete"));
        QQuickItem* text = test::findItem(button, QStringLiteral("deleteTextButton"));
        QQuickItem* icon = test::findItem(button, QStringLiteral("deleteIconButton"));
        // The column is 120 wide in both runs, so the labelled form at 400 shows that the window's
        // width decides, not the parent's.
        EXPECT_EQ(text->isVisible(), c.labelled);
        EXPECT_EQ(icon->isVisible(), !c.labelled);
        // The tooltip carries the label only while the icon stands alone; beside the text button
        // it stays empty.
        EXPECT_EQ(button->property("tooltip").toString(), c.labelled ? QString() : QStringLiteral("Klasse löschen"));
    }
}

TEST(LayoutComponentsViewTest, SettingsGroupGapsDividerAndTheWorkSurfaceInsets)
{
    // Left 5, top 30, right 7, bottom 20: four different values, so a mixed-up side shows in the
    // sums below. They are set before the scene loads.
    SafeAreaInsets::instance()->set(QMarginsF(5, 30, 7, 20));
    test::QmlView qml(QSize(600, 600));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Item {
    SettingsGroup {
        objectName: "plain"
        width: 300
        title: "Darstellung"
        Rectangle { objectName: "only"; width: 100; height: 40 }
    }
    SettingsGroup {
        objectName: "divided"
        y: 200
        width: 300
        title: "Konto"
        divider: true
        Rectangle { objectName: "one"; width: 100; height: 40 }
        Rectangle { objectName: "two"; width: 100; height: 40 }
    }
    WorkSurfaceBody {
        objectName: "surface"
        y: 300; width: 200; height: 100
        Rectangle { objectName: "surfaceChild"; anchors.fill: parent }
    }
    WorkSurfaceBody {
        objectName: "surfaceBottom"
        y: 450; width: 200; height: 100
        bottomInset: true
        Rectangle { objectName: "surfaceBottomChild"; anchors.fill: parent }
    }
    ResponsiveMaxWidthLayout {
        objectName: "maxWidth"
        visible: false
        width: 1000; height: 500
        Rectangle { objectName: "limited"; anchors.fill: parent }
    }
}
)")));
    // Gives the top left corner of one named item in the coordinates of another, so nesting in
    // between does not matter.
    auto at = [&](const char* name, const char* in) {
        return test::findItem(qml.root(), QString::fromLatin1(name))
            ->mapToItem(qml.find(QString::fromLatin1(in)), QPointF(0, 0));
    };
    QQuickItem* plain = qml.find(QStringLiteral("plain"));
    QQuickItem* title = test::findItem(plain, QStringLiteral("settingsGroupTitle"));
    EXPECT_DOUBLE_EQ(title->mapToItem(plain, QPointF(0, 0)).y(), 0);  // starts with the title
    EXPECT_FALSE(test::findItem(plain, QStringLiteral("settingsGroupDivider"))->isVisible());
    EXPECT_DOUBLE_EQ(at("only", "plain").y(), title->height() + 12);
    EXPECT_DOUBLE_EQ(plain->height(), title->height() + 12 + 40);  // nothing after the last row
    EXPECT_NEAR(title->property("font").value<QFont>().letterSpacing(), 0.8, 0.01);

    QQuickItem* divided = qml.find(QStringLiteral("divided"));
    // With the divider on, the title starts 32 down instead of at 0, and the total height below
    // grows by the same 32.
    EXPECT_DOUBLE_EQ(test::findItem(divided, QStringLiteral("settingsGroupTitle"))->mapToItem(divided, {0, 0}).y(), 32);
    EXPECT_DOUBLE_EQ(at("two", "divided").y() - at("one", "divided").y(), 40 + 12);
    EXPECT_DOUBLE_EQ(divided->height(), 32 + title->height() + 12 + 40 + 12 + 40);

    // Never the top inset; the bottom one only when asked.
    QQuickItem* child = test::findItem(qml.root(), QStringLiteral("surfaceChild"));
    // The child loses 5 on the left and 7 on the right, 188 of 200, and keeps the full height. In
    // the second surface the bottom inset takes 20 more, leaving 80.
    EXPECT_EQ(child->mapRectToItem(qml.find(QStringLiteral("surface")), QRectF(0, 0, child->width(), child->height())),
              QRectF(5, 0, 200 - 12, 100));
    QQuickItem* bottomChild = test::findItem(qml.root(), QStringLiteral("surfaceBottomChild"));
    EXPECT_EQ(bottomChild->mapRectToItem(qml.find(QStringLiteral("surfaceBottom")),
                                         QRectF(0, 0, bottomChild->width(), bottomChild->height())),
              QRectF(5, 0, 200 - 12, 100 - 20));
    QQuickItem* limited = test::findItem(qml.root(), QStringLiteral("limited"));
    // The content is limited to 600 with 24 of padding on each side, which leaves 552.
    EXPECT_DOUBLE_EQ(limited->width(), 600 - 48);
    // The side insets leave 988 of 1000. The block of 600 is centred in that, 194 in, so the child
    // starts at 5 + 194 + 24 = 223.
    EXPECT_DOUBLE_EQ(at("limited", "maxWidth").x(), 5 + (1000 - 12 - 600) / 2.0 + 24);
    // The insets would otherwise stay set for tests that run later in this process.
    SafeAreaInsets::instance()->set(QMarginsF());
}

TEST(LayoutComponentsViewTest, DividerAndInfoTooltip)
{
    test::QmlView qml(QSize(400, 400));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Widgets
Row {
    InlineValueDivider { objectName: "divider"; height: 14; margin: 6; color: "red" }
    InfoTooltip {
        objectName: "info"
        message: "Eine lange Erklärung, die deutlich breiter wäre als dreihundertzwanzig Einheiten, wenn sie nicht umbräche."
        Rectangle { width: 40; height: 20 }
    }
}
)")));
    QQuickItem* divider = qml.find(QStringLiteral("divider"));
    // A line of 1 with a margin of 6 on each side.
    EXPECT_DOUBLE_EQ(divider->implicitWidth(), 13);
    QQuickItem* line = divider->childItems().front();
    EXPECT_DOUBLE_EQ(line->x(), 6);
    EXPECT_DOUBLE_EQ(line->width(), 1);
    EXPECT_DOUBLE_EQ(line->height(), 14);
    // The scene asks for opaque red, so the component lowers the alpha itself. The tolerance
    // allows for rounding in the stored colour.
    EXPECT_NEAR(line->property("color").value<QColor>().alphaF(), 0.35, 0.001);

    QQuickItem* info = qml.find(QStringLiteral("info"));
    EXPECT_DOUBLE_EQ(info->implicitWidth(), 40);
    auto* tip = info->property("tip").value<QObject*>();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->property("delay").toInt(), 400);
    // Points at the middle of the 40 by 20 child. The tip opens only after its delay of 400 ms, so
    // the next line polls for up to 3 seconds.
    QTest::mouseMove(&qml.view(), info->mapToScene(QPointF(20, 10)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tip->property("visible").toBool(); }, 3000));
    // Between the two bounds the message has wrapped at the limit of 320 without shrinking to a
    // narrow column.
    EXPECT_LE(tip->property("width").toReal(), 320);
    EXPECT_GT(tip->property("width").toReal(), 200);
}

}  // namespace
}  // namespace sorvantik
