/*
 * Loads small QML scenes into a window and measures the header, the student identity and the title
 * used while grading. Each test wraps its snippet with grades, renders, looks items up by
 * objectName and compares their geometry or text. A change made after loading is rendered again
 * before the results are read. Names and classes contain markup on purpose, to show that it stays
 * literal text.
 */
#include "tests/support/qml_view.h"

#include <gtest/gtest.h>

#include <algorithm>

// Declared outside the namespace because the function is global; inside sorvantik the declaration
// would name a different symbol.
void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

// Taking the address makes this binary refer to the registration function, so a linker that picks
// objects from a static library keeps the one defining it. Nothing reads the variable, hence
// maybe_unused.
[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

// The body lands inside a root Item that fills the window. A property declared at the start of the
// body therefore belongs to that root and can be read through view.root().
QByteArray grades(const QByteArray& body)
{
    return "import QtQuick\nimport Sorvantik.Grades\nItem { anchors.fill: parent\n" + body + "\n}";
}

TEST(GradingFlowPiecesViewTest, TheHeaderGivesTheIdentityWhatTheTrailingViewLeaves)
{
    struct Case
    {
        const char* name;
        bool withIdentity;
        double identityX;
        double identityWidth;
        double trailingX;
        double trailingWidth;
        double padding;
    };
    // 500 wide: 468 inside the margins of 16; the trailing view asks for 120.
    const Case cases[] = {
        {"identity and trailing view", true, 16, 468 - 120 - 16, 16 + 468 - 120, 120, 8},
        {"trailing view alone takes the width", false, 0, 0, 16, 468, 16},
    };
    for (const Case& c : cases) {
        test::QmlView view(QSize(500, 300));
        ASSERT_TRUE(view.load(grades(
            QByteArray("GradingFlowHeader { objectName: \"header\"; width: 500\n")
            + (c.withIdentity ? "  identity: StudentIdentity { objectName: \"identity\"; name: \"Anna Berg\" }\n" : "")
            + "  trailing: Rectangle { objectName: \"trailing\"; implicitWidth: 120; implicitHeight: 40 } }")))
            << c.name;
        view.render();
        QQuickItem* header = view.findInWindow(QStringLiteral("header"));
        QQuickItem* trailing = view.findInWindow(QStringLiteral("trailing"));
        ASSERT_NE(trailing, nullptr) << c.name;
        // x and y count from the parent item, so the positions below are header positions only if
        // this holds.
        EXPECT_EQ(trailing->parentItem(), header) << c.name;
        EXPECT_DOUBLE_EQ(trailing->x(), c.trailingX) << c.name;
        EXPECT_DOUBLE_EQ(trailing->width(), c.trailingWidth) << c.name;
        EXPECT_DOUBLE_EQ(trailing->y(), c.padding) << c.name;
        if (c.withIdentity) {
            QQuickItem* identity = view.findInWindow(QStringLiteral("identity"));
            ASSERT_NE(identity, nullptr);
            EXPECT_DOUBLE_EQ(identity->x(), c.identityX);
            EXPECT_DOUBLE_EQ(identity->width(), c.identityWidth);
            // The taller of the two views sets the height, with the padding added above and below:
            // the trailing view's 40 alone makes it at least 40 + 2 * 8 = 56.
            EXPECT_DOUBLE_EQ(header->implicitHeight(),
                             std::max(identity->implicitHeight(), trailing->implicitHeight()) + 2 * c.padding);
        }
    }
}

TEST(GradingFlowPiecesViewTest, TheIdentityShowsTheNameAsTypedAndOnlyTheDaysBadges)
{
    test::QmlView view(QSize(600, 400));
    ASSERT_TRUE(view.load(grades("Column {\n"
                                 "  StudentIdentity { objectName: \"row\"; width: 400; name: \"<b>x</b> Berg\";"
                                 " homework: true; late: true }\n"
                                 "  StudentIdentity { objectName: \"column\"; compact: false; width: 300;"
                                 " name: \"Anna\"; absent: true; hasNote: true } }")));
    view.render();
    QQuickItem* row = view.findInWindow(QStringLiteral("row"));
    QQuickItem* column = view.findInWindow(QStringLiteral("column"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(column, nullptr);

    QQuickItem* name = test::findItem(row, QStringLiteral("studentIdentityName"));
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("<b>x</b> Berg"));
    // Plain text keeps the tags visible; a rich text format would turn them into a bold x.
    EXPECT_EQ(name->property("textFormat").toInt(), int(Qt::PlainText));

    // Collects badge texts in the fixed order of the list below. A badge that does not exist and
    // one that is hidden count alike as not shown.
    const auto shownBadges = [](QQuickItem* identity) {
        QStringList shown;
        for (const char* badge : {"badgeHomework", "badgeMaterial", "badgeLate", "badgeNote"}) {
            QQuickItem* item = test::findItem(identity, QString::fromUtf8(badge));
            if (item != nullptr && item->isVisible()) {
                shown.append(item->property("text").toString());
            }
        }
        return shown;
    };
    EXPECT_EQ(shownBadges(row), (QStringList{QStringLiteral("HA"), QStringLiteral("V")}));
    // The column is also absent, yet that adds no badge; it shows in the avatar's opacity instead.
    EXPECT_EQ(shownBadges(column), QStringList{QStringLiteral("N")});

    // A row: the small avatar beside the name; a column: the large avatar above it, faded while absent.
    QQuickItem* rowAvatar = test::findItem(row, QStringLiteral("quickGradingStudentAvatar"));
    QQuickItem* columnAvatar = test::findItem(column, QStringLiteral("quickGradingStudentAvatar"));
    EXPECT_DOUBLE_EQ(rowAvatar->width(), 48);
    // The avatar's 48 plus a gap of 12 puts the name at 60.
    EXPECT_DOUBLE_EQ(name->x(), 48 + 12);
    EXPECT_DOUBLE_EQ(rowAvatar->opacity(), 1);
    EXPECT_DOUBLE_EQ(columnAvatar->width(), 100);
    // Centred in the width of 300, which leaves 100 on either side.
    EXPECT_DOUBLE_EQ(columnAvatar->x(), (300 - 100) / 2.0);
    EXPECT_DOUBLE_EQ(test::findItem(column, QStringLiteral("studentIdentityName"))->y(), 100 + 24);
    EXPECT_DOUBLE_EQ(columnAvatar->opacity(), 0.4);
}

TEST(GradingFlowPiecesViewTest, TheTitleAsksForADateOnlyOnceLoaded)
{
    test::QmlView view(QSize(600, 200));
    // The counter sits on the root Item, which is the title's parent, so the handler reaches it as
    // parent.asked.
    ASSERT_TRUE(view.load(grades("property int asked: 0\n"
                                 "QuickGradingTitle { objectName: \"title\"; className: \"<i>5a</i>\";"
                                 " date: \"2024-10-07\"; loading: true; onChooseDate: parent.asked++ }")));
    view.render();
    QQuickItem* title = view.findInWindow(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    QQuickItem* text = test::findItem(title, QStringLiteral("quickGradingTitleText"));
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("<i>5a</i> · "));
    EXPECT_EQ(text->property("textFormat").toInt(), int(Qt::PlainText));
    // While loading, the title must not show the real date although it is already set.
    EXPECT_NE(test::findItem(title, QStringLiteral("quickGradingTitleDate"))->property("text").toString(),
              QStringLiteral("07.10.2024"));

    test::click(title);
    EXPECT_EQ(view.root()->property("asked").toInt(), 0);

    title->setProperty("loading", false);
    // The text and the click below are checked against the scene as it stands after loading has
    // ended.
    view.render();
    EXPECT_EQ(test::findItem(title, QStringLiteral("quickGradingTitleDate"))->property("text").toString(),
              QStringLiteral("07.10.2024"));
    test::click(title);
    // Exactly 1 also shows that the click made while loading was dropped and not kept for later.
    EXPECT_EQ(view.root()->property("asked").toInt(), 1);
}

}  // namespace
}  // namespace sorvantik
