/*
 * Checks the banner widgets in two stages: first the plain functions that choose a tile's texts
 * and hand out the top inset, then the QML components on screen. The view tests share a fixture
 * that loads a QML string into a window of a given width, passes specs to the bar as variants and
 * renders, so the tiles can be looked up straight afterwards. `load` has to come before `setSpecs`
 * and `tiles`, since both reach through the view it creates.
 */
#include "app/shared/widgets/banners/banner_spec.h"
#include "app/shared/widgets/equal_cells_row.h"
#include "app/shared/widgets/widget_rules.h"
#include "tests/support/qml_view.h"

#include <QTest>

#include <gtest/gtest.h>

// Declared outside the namespace because the registration function is global; inside `sorvantik`
// this line would name a different function, and linking would fail.
void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// Taking the address makes this binary refer to the registration function, so a linker that drops
// unreferenced objects from a static library still keeps the widget types. Nothing reads the
// variable itself.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

// The regular wording comes first, the compact one second. The two differ in each of these
// constants, so a tile that picks the wrong length fails its case.
const Wording kTitle{QStringLiteral("WebUntis-Import angehalten"), QStringLiteral("Import angehalten")};
const Wording kDetail{QStringLiteral("letzter Abgleich vor 3 Tagen"), QStringLiteral("vor 3 Tagen")};
const Wording kLabel{QStringLiteral("Erneut verbinden"), QStringLiteral("Verbinden")};

// The accessible label names the action in its regular wording even on a compact tile: the button
// there reads `Verbinden`, while the label ends in `. Erneut verbinden`. A tooltip is expected
// where the compact tile shows less than the full text, and is empty otherwise.
TEST(BannerTileTextTest, ShownTextTooltipAndAccessibleLabelByKindAndLength)
{
    const BannerAction action{kLabel, [] {}};
    struct Case
    {
        const char* name;
        BannerSpec spec;
        bool compact;
        BannerTileText expected;
    };
    // Serves twice in the table: as the shown text of a regular tile with a detail, and as the
    // tooltip of the compact tile that shortens it.
    const QString full = kTitle.regular + QStringLiteral(" · ") + kDetail.regular;
    const Case cases[] = {
        {"hint, regular",
         BannerSpec::hint({}, {}, kTitle),
         false,
         {kTitle.regular, {}, kTitle.regular, {}, kTitle.regular, false, {}}},
        {"hint, compact: the full text as tooltip",
         BannerSpec::hint({}, {}, kTitle),
         true,
         {kTitle.compact, {}, kTitle.compact, kTitle.regular, kTitle.compact, false, {}}},
        {"hint, compact with one wording: no tooltip",
         BannerSpec::hint({}, {}, Wording::same(QStringLiteral("Ferien fehlen"))),
         true,
         {QStringLiteral("Ferien fehlen"),
          {},
          QStringLiteral("Ferien fehlen"),
          {},
          QStringLiteral("Ferien fehlen"),
          false,
          {}}},
        {"action with detail, regular",
         BannerSpec::withAction({}, {}, kTitle, kDetail, action),
         false,
         {kTitle.regular,
          kDetail.regular,
          full,
          {},
          full + QStringLiteral(". Erneut verbinden"),
          true,
          kLabel.regular}},
        {"action with detail, compact: the detail is left out",
         BannerSpec::withAction({}, {}, kTitle, kDetail, action),
         true,
         {kTitle.compact,
          {},
          kTitle.compact,
          full,
          kTitle.compact + QStringLiteral(". Erneut verbinden"),
          true,
          kLabel.compact}},
        {"action without detail, compact",
         BannerSpec::withAction({}, {}, kTitle, std::nullopt, action),
         true,
         {kTitle.compact,
          {},
          kTitle.compact,
          kTitle.regular,
          kTitle.compact + QStringLiteral(". Erneut verbinden"),
          true,
          kLabel.compact}},
        {"detail without action, compact: the detail stays",
         BannerSpec::withAction({}, {}, kTitle, kDetail, std::nullopt),
         true,
         {kTitle.compact,
          kDetail.compact,
          kTitle.compact + QStringLiteral(" · ") + kDetail.compact,
          full,
          kTitle.compact + QStringLiteral(" · ") + kDetail.compact,
          false,
          {}}},
        {"detail without action, regular",
         BannerSpec::withAction({}, {}, kTitle, kDetail, std::nullopt),
         false,
         {kTitle.regular, kDetail.regular, full, {}, full, false, {}}},
    };
    // Fields are compared one by one, so a failure names both the case and the text that differs.
    for (const Case& c : cases) {
        const BannerTileText shown = bannerTileText(c.spec, c.compact);
        EXPECT_EQ(shown.title, c.expected.title) << c.name;
        EXPECT_EQ(shown.detail, c.expected.detail) << c.name;
        EXPECT_EQ(shown.shownText, c.expected.shownText) << c.name;
        EXPECT_EQ(shown.tooltip, c.expected.tooltip) << c.name;
        EXPECT_EQ(shown.accessibleLabel, c.expected.accessibleLabel) << c.name;
        EXPECT_EQ(shown.isButton, c.expected.isButton) << c.name;
        EXPECT_EQ(shown.actionLabel, c.expected.actionLabel) << c.name;
    }
}

// For {false, true, false} the expected flags are {true, true, false}: a hidden bar before the
// first visible one is flagged too, and the bars after it lose the inset. The last value belongs
// to the page, which gets the inset when no bar is visible, also when the list is empty.
TEST(BannerInsetsTest, OnlyTheFirstVisibleBarOrElseThePageKeepsTheTopInset)
{
    struct Case
    {
        QList<bool> visible;
        BannerInsets expected;
    };
    const Case cases[] = {
        {{false, true, false}, {{true, true, false}, false}},
        {{false, false, false}, {{true, true, true}, true}},
        {{true, true, true}, {{true, false, false}, false}},
        {{}, {{}, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bannerInsetsFor(c.visible), c.expected) << c.visible.size();
    }
}

// A bar of specs handed in from C++, as a view-model would.
class BannerViewTest : public ::testing::Test
{
protected:
    // Replaces the former view, so one test can go through several widths. Item pointers fetched
    // from the earlier view must be fetched again after this call.
    bool load(int width, const QByteArray& qml)
    {
        view = std::make_unique<test::QmlView>(QSize(width, 400));
        return view->load(qml);
    }
    // `bar` must be an object name in the loaded QML. The specs travel as a list of variants
    // because the property is set by name through the meta-object; the render at the end lets the
    // bar build and place its tiles before the caller measures them.
    void setSpecs(const char* bar, const QList<BannerSpec>& specs)
    {
        QVariantList values;
        for (const BannerSpec& spec : specs) {
            values.append(QVariant::fromValue(spec));
        }
        view->find(QString::fromLatin1(bar))->setProperty("specs", values);
        view->render();
    }
    // Gives the tiles in child order, which the tests rely on to match them with their specs by
    // index. The search runs from the root by the name `bannerCells`, so it suits a scene with one
    // bar.
    QList<QQuickItem*> tiles(const char* bar)
    {
        QList<QQuickItem*> found;
        for (QQuickItem* item : test::findItem(view->root(), QStringLiteral("bannerCells"))->childItems()) {
            // A Repeater is itself an item and sits among the children it creates, so it has to be
            // left out. It is recognised by class name because its C++ class is not part of Qt's
            // public headers.
            if (!item->inherits("QQuickRepeater")) {
                found.append(item);
            }
        }
        (void)bar;
        return found;
    }

    std::unique_ptr<test::QmlView> view;
    // Starts at zero in each test, as GoogleTest builds a new fixture object for each one.
    int presses = 0;
};

// The bar takes its parent's width, so the window width given to `load` decides between the
// regular and the compact form.
const QByteArray kBar = R"(
import QtQuick
import Sorvantik.Widgets
Item {
    BannerBar { objectName: "bar"; width: parent.width }
}
)";

// No specs are set here. The implicit height is checked besides the visibility because an
// invisible item still reports its implicit size to whatever is bound to it.
TEST_F(BannerViewTest, AnEmptyBarTakesNoSpace)
{
    ASSERT_TRUE(load(800, kBar));
    QQuickItem* bar = view->find(QStringLiteral("bar"));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_DOUBLE_EQ(bar->implicitHeight(), 0);
}

TEST_F(BannerViewTest, RegularFromSixHundredCompactAndStackedBelow)
{
    const BannerAction action{kLabel, [this] { ++presses; }};
    const QList<BannerSpec> specs{
        BannerSpec::hint({}, {}, Wording::same(QStringLiteral("Kurz"))),
        BannerSpec::hint({}, {}, Wording::same(QStringLiteral("Auch kurz"))),
        BannerSpec::withAction({}, {}, kTitle, kDetail, action),
    };
    struct Case
    {
        int width;
        bool compact;
    };
    // The two widths sit on either side of the limit: 600 is still regular, 599 is already
    // compact.
    for (const Case c : {Case{600, false}, Case{599, true}}) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(load(c.width, kBar));
        setSpecs("bar", specs);
        QQuickItem* bar = view->find(QStringLiteral("bar"));
        EXPECT_EQ(bar->property("compact").toBool(), c.compact);
        const QList<QQuickItem*> shown = tiles("bar");
        ASSERT_EQ(shown.size(), 3);
        auto* cells = qobject_cast<EqualCellsRow*>(test::findItem(view->root(), QStringLiteral("bannerCells")));
        // The tile's model is read as a plain QObject through its properties, so the test needs no
        // header for its type.
        QObject* longTile = shown[2]->property("model").value<QObject*>();
        if (c.compact) {
            EXPECT_EQ(cells->cellsPerRow(), 1);
            EXPECT_DOUBLE_EQ(shown[0]->width(), 599);
            EXPECT_EQ(longTile->property("shownText").toString(), kTitle.compact);
        } else {
            // Every tile as wide as the long one needs; as many per row as fit.
            EXPECT_DOUBLE_EQ(shown[0]->width(), shown[2]->width());
            // A lower bound, since the long tile sets what the shared width must at least be, not
            // what it is exactly.
            EXPECT_GE(shown[0]->width(), shown[2]->implicitWidth());
            EXPECT_EQ(longTile->property("shownText").toString(),
                      kTitle.regular + QStringLiteral(" · ") + kDetail.regular);
        }
        // Holds in both rounds: the compact form shortens the texts, not the tile.
        EXPECT_EQ(shown[2]->height(), 44);
        // Tapping the tile presses the action as the button does.
        test::click(shown[2]);
        EXPECT_EQ(presses, 1);
        // The counter belongs to the fixture, not to the view, so it would carry over into the
        // next width.
        presses = 0;
    }
}

// A tile cuts its text only when its box is full, and then shows the whole text as its tooltip;
// with room beside it (the holiday banner beside the empty-week banner) the text stands whole.
TEST_F(BannerViewTest, ATileCutsItsTextOnlyWhenFullAndThenTellsItWhole)
{
    // One wording serves both lengths, so the tooltip expected at the end cannot come from a
    // shortened wording; it has to come from the cut text.
    const Wording holiday = Wording::same(QStringLiteral("Weihnachtsferien in 5 Tagen · 23.12.2026 - 09.01.2027"));
    const QList<BannerSpec> specs{
        BannerSpec::hint({}, {}, holiday),
        BannerSpec::withAction({}, {}, Wording::same(QStringLiteral("Noch kein Stundenplan")),
                               Wording::same(QStringLiteral("Freien Platz antippen")),
                               BannerAction{Wording::same(QStringLiteral("Synchronisieren")), [] {}}),
    };
    // These widths are all above 600, where the tiles are regular and may share a row.
    for (const int width : {1100, 1300, 1001}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(load(width, kBar));
        setSpecs("bar", specs);
        const QList<QQuickItem*> shown = tiles("bar");
        ASSERT_EQ(shown.size(), 2);
        QQuickItem* title = test::findItem(shown[0], QStringLiteral("bannerTitle"));
        EXPECT_FALSE(title->property("truncated").toBool());
        EXPECT_TRUE(shown[0]->property("model").value<QObject*>()->property("tooltip").toString().isEmpty());
    }
    // At 260 the bar is compact and the holiday text no longer fits in its tile.
    ASSERT_TRUE(load(260, kBar));
    setSpecs("bar", specs);
    QQuickItem* narrow = tiles("bar")[0];
    EXPECT_TRUE(test::findItem(narrow, QStringLiteral("bannerTitle"))->property("truncated").toBool());
    EXPECT_EQ(narrow->property("model").value<QObject*>()->property("tooltip").toString(), holiday.regular);
}

TEST_F(BannerViewTest, KeyboardReachesTheBannerActionAndTheDeleteButtonWithTabAndPressesWithEnter)
{
    ASSERT_TRUE(load(800, R"(
import QtQuick
import Sorvantik.Widgets
Column {
    property int deletes: 0
    width: 800
    BannerBar { objectName: "bar"; width: parent.width }
    ResponsiveDeleteButton { objectName: "delete"; label: "Löschen"; icon: "x"; onPressed: deletes++ }
}
)"));
    const BannerAction action{kLabel, [this] { ++presses; }};
    setSpecs("bar", {BannerSpec::withAction({}, {}, kTitle, std::nullopt, action)});
    // Key events and active focus need an active window, so the test waits for it before the first
    // Tab.
    view->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view->view()));

    test::key(view->view(), Qt::Key_Tab);
    QQuickItem* focused = view->view().activeFocusItem();
    ASSERT_NE(focused, nullptr);
    // The action button takes the focus, not the tile around it.
    EXPECT_EQ(focused->objectName(), QStringLiteral("bannerAction"));
    test::key(view->view(), Qt::Key_Return);
    EXPECT_EQ(presses, 1);

    test::key(view->view(), Qt::Key_Tab);
    ASSERT_NE(view->view().activeFocusItem(), nullptr);
    EXPECT_EQ(view->view().activeFocusItem()->objectName(), QStringLiteral("deleteTextButton"));
    // Qt::Key_Enter is the keypad key and Qt::Key_Return the main one; the test presses one on
    // each button.
    test::key(view->view(), Qt::Key_Enter);
    EXPECT_EQ(view->root()->property("deletes").toInt(), 1);
}

TEST_F(BannerViewTest, TheInsetColumnAppliesTheTopInsetOnceAndTheScopeSwapsButtonColours)
{
    // The margins are shared through one instance for the whole process. QMarginsF takes left,
    // top, right and bottom, so this sets the top to 24.
    SafeAreaInsets::instance()->set(QMarginsF(0, 24, 0, 0));
    ASSERT_TRUE(load(600, R"(
import QtQuick
import QtQuick.Controls
import Sorvantik.Widgets
Item {
    property bool secondShown: true
    BannerInsetColumn {
        objectName: "column"
        width: 600; height: 400
        BannerEntry { objectName: "e1"; shown: false; Rectangle { width: 10; height: 30 } }
        BannerEntry { objectName: "e2"; shown: secondShown; Rectangle { width: 10; height: 30 } }
        BannerEntry { objectName: "e3"; shown: true; Rectangle { width: 10; height: 30 } }
        body: Rectangle { objectName: "page" }
    }
    BannerActionScope {
        y: 420
        background: "#112233"
        foreground: "#ddeeff"
        Button { objectName: "scoped"; highlighted: true; text: "Ansehen" }
    }
    Button { objectName: "plain"; y: 480; highlighted: true; text: "Ansehen" }
}
)"));
    auto entry = [&](const char* name) { return test::findItem(view->root(), QString::fromLatin1(name)); };
    // The hidden first entry is flagged as well, matching {false, true, true} giving {true, true,
    // false}, yet its height stays 0.
    EXPECT_TRUE(entry("e1")->property("keepsTop").toBool());
    EXPECT_TRUE(entry("e2")->property("keepsTop").toBool());
    EXPECT_FALSE(entry("e3")->property("keepsTop").toBool());
    EXPECT_DOUBLE_EQ(entry("e1")->height(), 0);
    EXPECT_DOUBLE_EQ(entry("e2")->height(), 24 + 30);
    EXPECT_DOUBLE_EQ(entry("e3")->height(), 30);
    QQuickItem* page = entry("page");
    QQuickItem* column = view->find(QStringLiteral("column"));
    // The page starts below the entries: 0 for the hidden one, 54 for the one with the inset and
    // 30 for the last, 84 together.
    EXPECT_DOUBLE_EQ(page->mapToItem(column, QPointF(0, 0)).y(), 24 + 30 + 30);

    // With the second entry hidden, the inset must move on to the third, which grows from 30 to
    // 54.
    view->root()->setProperty("secondShown", false);
    view->render();
    EXPECT_TRUE(entry("e3")->property("keepsTop").toBool());
    EXPECT_DOUBLE_EQ(entry("e3")->height(), 24 + 30);
    view->root()->setProperty("secondShown", true);

    QQuickItem* scoped = entry("scoped");
    QQuickItem* plain = entry("plain");
    // Inside the scope the highlighted button is filled with the scope's foreground and writes in
    // its background colour; the button outside keeps a fill of its own.
    EXPECT_EQ(scoped->property("fill").value<QColor>(), QColor(QStringLiteral("#ddeeff")));
    EXPECT_EQ(scoped->property("foreground").value<QColor>(), QColor(QStringLiteral("#112233")));
    EXPECT_NE(plain->property("fill").value<QColor>(), QColor(QStringLiteral("#ddeeff")));
    // Put back to zero so that tests running later in this process do not start with a top inset.
    SafeAreaInsets::instance()->set(QMarginsF());
}

}  // namespace
}  // namespace sorvantik
