/*
 * Checks that three semester controls in one QML scene take their labels from the country and
 * their width, and that they share the filter behind `semesterFilterProvider`. `show()` builds the
 * window, then a session for that window, then hands the session to the scene's ProviderScope and
 * finally lets the controls be made. The tests look items up by object name in the visual tree,
 * read their texts or click them, and read the filter back from the session. The scene holds a
 * plain pointer to the session, so the window has to go before the session does.
 */
#include "app/core/providers/provider_scope.h"
#include "app/core/school_year/semester_filter.h"
#include "app/core/settings/settings_providers.h"
#include "app/features/grades/presentation/tests/daily_entry_sheet_fixture.h"
#include "tests/support/qml_view.h"

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

// Refers to the registration function so that a statically linked test pulls in the module behind
// `import Sorvantik.Grades`.
[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

// The three semester controls side by side in a session of the given country.
class SemesterControlsViewTest : public test::DailyEntrySheetTest
{
protected:
    // Members would be destroyed in reverse order, session before view, so both are reset by hand
    // while the base fixture is still up.
    void TearDown() override
    {
        view.reset();
        semesterSession.reset();
        DailyEntrySheetTest::TearDown();
    }

    void show(const char* country, int windowWidth, int chipsWidth, int barWidth)
    {
        // A test may call this repeatedly; the old scene must go before the session it points to.
        view.reset();
        semesterSession.reset();
        view = std::make_unique<test::QmlView>(QSize(windowWidth, 400));
        std::vector<Override> extra;
        extra.push_back(terminologyProvider.overrideWithValue(Terminology::forCountry(QString::fromUtf8(country))));
        semesterSession = makeSession(&view->view(), std::move(extra));
        const QByteArray qml =
            QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Grades\n"
                       "ProviderScope { anchors.fill: parent\n"
                       "  Loader { objectName: \"controls\"; active: false; sourceComponent: Column {\n"
                       "    SemesterChoiceChips { objectName: \"chips\"; width: ")
            + QByteArray::number(chipsWidth)
            + " }\n    ResponsiveSemesterAppBarTitle { objectName: \"bar\"; title: \"5a\"; width: "
            + QByteArray::number(barWidth) + " }\n    SemesterSegmentedButton { objectName: \"segments\" } } } }";
        ASSERT_TRUE(view->load(qml));
        qobject_cast<ProviderScope*>(view->root())->setContainer(semesterSession.get());
        // The Loader starts inactive because the controls need the session's container; turning it
        // on earlier would create them in a scope without one.
        view->find<QQuickItem>(QStringLiteral("controls"))->setProperty("active", true);
        view->render();
    }

    // Texts of the visible items with this object name below the control, in tree order. A control
    // that is not found gives an empty list, just like one without such items, which lets callers
    // poll while the scene is being built.
    QStringList texts(const char* under, const char* name)
    {
        QStringList found;
        if (QQuickItem* root = view->findInWindow(QString::fromUtf8(under))) {
            collect(root, QString::fromUtf8(name), found);
        }
        return found;
    }
    static void collect(QQuickItem* from, const QString& name, QStringList& found)
    {
        for (QQuickItem* child : from->childItems()) {
            // `isVisible()` also takes hidden ancestors into account, so labels inside a hidden
            // parent are left out.
            if (child->objectName() == name && child->isVisible()) {
                found.append(child->property("text").toString());
            }
            collect(child, name, found);
        }
    }
    // Unlike `texts()`, this includes hidden segments and needs the named control to be in the
    // window already.
    QList<QQuickItem*> segments(const char* under)
    {
        QList<QQuickItem*> found;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* from) {
            for (QQuickItem* child : from->childItems()) {
                if (child->objectName() == u"semesterSegment") {
                    found.append(child);
                }
                walk(child);
            }
        };
        walk(view->findInWindow(QString::fromUtf8(under)));
        return found;
    }

    std::unique_ptr<test::QmlView> view;
    std::unique_ptr<Container> semesterSession;
};

TEST_F(SemesterControlsViewTest, LabelsFollowTheCountryAndTurnCompactAtTheirWidths)
{
    struct Case
    {
        const char* country;
        int chipsWidth;
        int barWidth;
        QStringList chips;
        QStringList bar;
    };
    const QStringList deFull{"1. Halbjahr", "2. Halbjahr", "Schuljahr"};
    const QStringList deShort{"1. HJ", "2. HJ", "Jahr"};
    const QStringList atFull{"1. Semester", "2. Semester", "Schuljahr"};
    const QStringList atShort{"1. Sem.", "2. Sem.", "Jahr"};
    // The limits are tested from both sides: chips turn to full labels at 380 and the bar at 450.
    // The CH row mixes 380 with 449, so full chips stand beside a compact bar, which shows that
    // each control goes by its own width.
    const Case cases[] = {
        {"DE", 379, 449, deShort, deShort}, {"DE", 380, 450, deFull, deFull},  {"AT", 379, 449, atShort, atShort},
        {"AT", 380, 450, atFull, atFull},   {"CH", 380, 449, atFull, atShort},
    };
    for (const Case& c : cases) {
        show(c.country, 800, c.chipsWidth, c.barWidth);
        ASSERT_TRUE(test::waitUntil([&] { return texts("chips", "choiceChipLabel").size() == 3; })) << c.country;
        EXPECT_EQ(texts("chips", "choiceChipLabel"), c.chips) << c.country << " " << c.chipsWidth;
        EXPECT_EQ(texts("bar", "semesterSegmentLabel"), c.bar) << c.country << " " << c.barWidth;
        EXPECT_EQ(texts("bar", "semesterAppBarTitleText"), QStringList{QStringLiteral("5a")});
    }
}

TEST_F(SemesterControlsViewTest, OnAPhoneSizedWindowTheBarShowsOnlyTheTitle)
{
    // 560 would be wide enough for full labels in the 800 window, so here it is the window's 599
    // that removes the segments.
    show("DE", 599, 380, 560);
    EXPECT_EQ(texts("bar", "semesterSegmentLabel"), QStringList());
    EXPECT_EQ(texts("bar", "semesterAppBarTitleText"), QStringList{QStringLiteral("5a")});
}

TEST_F(SemesterControlsViewTest, ChoosingASegmentSetsTheFilterAndEveryControlFollows)
{
    show("DE", 800, 400, 600);
    const QList<QQuickItem*> wholeYear = segments("segments");
    ASSERT_EQ(wholeYear.size(), 3);
    test::click(wholeYear[2]);
    // Segments stand in the order first half, second half, whole year, while the filter holds 0
    // for the whole year: index 2 gives 0 and index 0 gives 1.
    ASSERT_TRUE(test::waitUntil([&] { return semesterSession->read(semesterFilterProvider) == 0; }));
    for (const char* control : {"segments", "bar"}) {
        const QList<QQuickItem*> shown = segments(control);
        ASSERT_EQ(shown.size(), 3) << control;
        EXPECT_FALSE(shown[0]->property("selected").toBool()) << control;
        EXPECT_TRUE(shown[2]->property("selected").toBool()) << control;
    }
    // The second click goes through the bar, so the filter is shown to work in both directions
    // between the two controls.
    test::click(segments("bar")[0]);
    ASSERT_TRUE(test::waitUntil([&] { return semesterSession->read(semesterFilterProvider) == 1; }));
    EXPECT_TRUE(segments("segments")[0]->property("selected").toBool());
}

}  // namespace
}  // namespace sorvantik
