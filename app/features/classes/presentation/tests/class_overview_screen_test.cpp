/*
 * Drives the overview screen in a test window and checks what a user would see: card order, the
 * wide and the compact layout, the empty states, the add dialog over the placeholder, the sliced
 * creation of the first cards and a screen at rest. A test stores its classes first, then opens
 * the screen and waits until the model reports the expected state, because data and items arrive
 * asynchronously. Only then does it look up items by object name or read the model directly. The
 * viewed year is 24/25 unless a test switches it, since the fixture fixes today's date.
 */
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/features/classes/presentation/screens/class_overview_screen.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "tests/support/manual_incubation.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

class ClassOverviewScreenTest : public test::ClassScreensTest
{
protected:
    // The default size gives the wide layout with the floating button; the compact test passes a
    // width of 420 instead.
    void openScreen(QSize size = QSize(1000, 800)) { open("ClassOverviewScreen { anchors.fill: parent }", {}, size); }
    // Found by type and object name below the loaded root, so this is null until the screen has
    // been created: call it only after openScreen().
    ClassOverviewModel* overview() const
    {
        return qml->root()->findChild<ClassOverviewModel*>(QStringLiteral("classOverviewModel"));
    }
    // Names in the model's row order, so one comparison covers both the selection and the sorting,
    // independent of which cards the view has created.
    QStringList cardNames() const
    {
        QStringList names;
        const ClassCardsModel* cards = overview()->cardsModel();
        for (int row = 0; row < cards->rowCount(); ++row) {
            names.append(cards->data(cards->index(row), ClassCardsModel::NameRole).toString());
        }
        return names;
    }
};

TEST_F(ClassOverviewScreenTest, CardsOfTheViewedYearInGermanOrderShowNamesAsPlainText)
{
    // Stored out of order on purpose. Comparing character codes would give 10a, 5a, <b>x</b>, A,
    // b; the expected order puts the sign first, reads 5 and 10 as numbers and sorts A next to b
    // regardless of case.
    for (const char* name : {"b", "A", "10a", "5a", "<b>x</b>"}) {
        addClass(QString::fromLatin1(name), QStringLiteral("24/25"), QStringLiteral("Mathe"));
    }
    // A class of another year, which must be missing from the five expected names.
    addClass(QStringLiteral("9z"), QStringLiteral("23/24"));
    openScreen();
    ASSERT_TRUE(test::waitUntil([&] { return overview()->state() == ClassOverviewModel::State::Data; }));
    EXPECT_EQ(cardNames(), (QStringList{"<b>x</b>", "5a", "10a", "A", "b"}));
    // The model reaches Data before the view has made its cards, so the items need a wait of their
    // own.
    ASSERT_TRUE(test::waitUntil([&] { return all(QStringLiteral("classCard")).size() == 5; }));
    // Stays false when no title carries the literal markup, so a missing card fails the check just
    // as a title in another text format does.
    bool shownLiterally = false;
    for (QQuickItem* title : all(QStringLiteral("cardTitle"))) {
        if (title->property("text").toString() == QStringLiteral("<b>x</b>")) {
            shownLiterally = title->property("textFormat").toInt() == Qt::PlainText;
        }
    }
    EXPECT_TRUE(shownLiterally);
    // Wide: the floating add button, no list button; the switcher shows the viewed year.
    EXPECT_TRUE(item(QStringLiteral("addClassFab"))->isVisible());
    EXPECT_TRUE(gone(QStringLiteral("addClassListButton")));
    EXPECT_TRUE(item(QStringLiteral("yearSwitcher"))->isVisible());
    EXPECT_EQ(overview()->viewedYear(), QStringLiteral("24/25"));

    // The year menu opens over its chip, inside the window: its first entry covers the chip.
    QQuickItem* chip = item(QStringLiteral("yearSwitcher"));
    test::click(chip);
    ASSERT_FALSE(overview()->years().isEmpty());
    const QString firstEntry = QStringLiteral("yearEntry_") + overview()->years().first();
    ASSERT_TRUE(shows(firstEntry));
    QQuickItem* entry = item(firstEntry);
    const QRectF chipRect = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
    const QRectF entryRect = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
    // A menu dropping below the chip would have its entry start at or under the chip's lower edge.
    // Both rectangles are in scene coordinates because the two items have different parents.
    EXPECT_LT(entryRect.top(), chipRect.bottom());
    EXPECT_NEAR(entryRect.right(), chipRect.right(), 16);
    test::key(qml->view(), Qt::Key_Escape);
}

TEST_F(ClassOverviewScreenTest, CompactLayoutListsTheCardsWithTheAddButtonLast)
{
    addClass(QStringLiteral("7a"));
    openScreen(QSize(420, 800));
    ASSERT_TRUE(shows(QStringLiteral("addClassListButton")));
    EXPECT_FALSE(item(QStringLiteral("addClassFab"))->isVisible());
    EXPECT_EQ(item(QStringLiteral("addClassListButton"))->property("text"), QStringLiteral("Klasse hinzufügen"));
    // Full width, with its plus icon, after the last card.
    QQuickItem* button = item(QStringLiteral("addClassListButton"));
    EXPECT_EQ(button->width(), item(QStringLiteral("classList"))->width());
    EXPECT_TRUE(item(QStringLiteral("addClassListIcon"))->isVisible());
    const QQuickItem* card = item(QStringLiteral("classCard"));
    // Compares the button's top edge with the card's bottom edge in the scene. With a single class
    // stored, that card is also the last one.
    EXPECT_GT(button->mapToScene(QPointF(0, 0)).y(), card->mapToScene(QPointF(0, card->height())).y());
}

TEST_F(ClassOverviewScreenTest, TheCurrentYearWithoutClassesOffersLastYearsClassesAPastYearThePlaceholder)
{
    // Both classes belong to the year before the viewed one, so 24/25 itself is empty and has two
    // classes to offer.
    addClass(QStringLiteral("5a"), QStringLiteral("23/24"));
    addClass(QStringLiteral("5b"), QStringLiteral("23/24"));
    openScreen();
    ASSERT_TRUE(test::waitUntil([&] { return overview()->state() == ClassOverviewModel::State::Empty; }));
    ASSERT_TRUE(shows(QStringLiteral("yearStartCard")));
    EXPECT_EQ(overview()->yearStartTitle(), QStringLiteral("Klassen aus 23/24 übernehmen"));
    EXPECT_EQ(overview()->yearStartLine(), QStringLiteral("2 Klassen mit Namensliste, Einstellungen und Sitzplan"));
    EXPECT_EQ(overview()->previousClasses().size(), 2);
    EXPECT_FALSE(item(QStringLiteral("addClassPlaceholder"))->isVisible());

    // A past year without classes shows the placeholder even though the year before has classes.
    addClass(QStringLiteral("4a"), QStringLiteral("22/23"));
    ASSERT_TRUE(isWriteOk(test::waitFor(session->read(schoolYearViewCommandsProvider)
                                            ->switchViewYear(QStringLiteral("23/24"), YearChoiceReason::user))));
    ASSERT_TRUE(test::waitUntil([&] { return overview()->viewedYear() == QStringLiteral("23/24"); }));
    // Passing through a year with data matters: otherwise the next wait for Empty could be met at
    // once by the Empty left over from 24/25.
    ASSERT_TRUE(test::waitUntil([&] { return overview()->state() == ClassOverviewModel::State::Data; }));
    ASSERT_TRUE(isWriteOk(test::waitFor(session->read(schoolYearViewCommandsProvider)
                                            ->switchViewYear(QStringLiteral("21/22"), YearChoiceReason::user))));
    ASSERT_TRUE(test::waitUntil([&] { return overview()->state() == ClassOverviewModel::State::Empty; }));
    ASSERT_TRUE(shows(QStringLiteral("addClassPlaceholder")));
    EXPECT_FALSE(overview()->showYearStartCard());
    EXPECT_EQ(item(QStringLiteral("placeholderText"))->property("text"), QStringLiteral("Erste Klasse anlegen"));
}

// A tap on a colour swatch of the add dialog stays in the dialog: the placeholder card below it
// opens no second dialog.
TEST_F(ClassOverviewScreenTest, ASwatchTapOverThePlaceholderOpensNoSecondDialog)
{
    // No class is stored for either year, so the empty screen has nothing to take over and shows
    // the placeholder.
    openScreen();
    ASSERT_TRUE(test::waitUntil([&] { return overview()->state() == ClassOverviewModel::State::Empty; }));
    ASSERT_TRUE(shows(QStringLiteral("addClassPlaceholder")));
    QQuickItem* placeholder = item(QStringLiteral("addClassPlaceholder"));
    test::click(placeholder);
    ASSERT_TRUE(shows(QStringLiteral("classColorPicker")));
    ASSERT_EQ(all(QStringLiteral("classForm")).size(), 1);

    const QRectF cardRect = placeholder->mapRectToScene(QRectF(0, 0, placeholder->width(), placeholder->height()));
    QQuickItem* over = nullptr;
    // Looks for a swatch whose centre, where the click lands, lies over the card. A selected one
    // is skipped, as its state could not show that the tap arrived.
    for (QQuickItem* swatch : all(QStringLiteral("colorSwatch"))) {
        if (!swatch->property("selected").toBool()
            && cardRect.contains(swatch->mapToScene(QPointF(swatch->width() / 2, swatch->height() / 2)))) {
            over = swatch;
            break;
        }
    }
    // Without such an overlap the tap would say nothing about the card underneath, so the test
    // stops here.
    ASSERT_NE(over, nullptr) << "no swatch lies over the placeholder card";
    test::click(over);
    ASSERT_TRUE(test::waitUntil([&] { return over->property("selected").toBool(); }));
    qml->render();
    // Gives a second dialog time to appear before the forms are counted; counting at once could
    // miss one that opens late.
    QTest::qWait(300);
    EXPECT_EQ(all(QStringLiteral("classForm")).size(), 1);
    test::key(qml->view(), Qt::Key_Escape);
}

// The first classes' cards are not made inside the event that brings them: the card views and the
// cards they show are made in slices between frames, behind the first load's placeholders, and
// fade in once all of them are complete.
TEST_F(ClassOverviewScreenTest, TheFirstCardsAreMadeBetweenFramesBehindThePlaceholders)
{
    for (const char* name : {"5a", "5b", "6a", "6b", "7a"}) {
        addClass(QString::fromLatin1(name));
    }
    // The loader starts inactive so that the screen is not created by open() itself, but only
    // after the manual incubation is in place.
    open("Loader { objectName: \"host\"; anchors.fill: parent; active: false\n"
         "         sourceComponent: ClassOverviewScreen {} }");
    test::ManualIncubation incubation(qml->engine());
    item(QStringLiteral("host"))->setProperty("active", true);
    ASSERT_TRUE(test::waitUntil([&] { return overview()->state() == ClassOverviewModel::State::Data; }));
    qml->render();
    qml->render();
    // Counts cards whether visible or not. The fixture's all() would skip cards already made
    // inside the still hidden container and so report 0 in any case.
    const auto made = [&] {
        int cards = 0;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            cards += at->objectName() == QStringLiteral("classCard") ? 1 : 0;
            for (QQuickItem* child : at->childItems()) {
                walk(child);
            }
        };
        walk(qml->view().contentItem());
        return cards;
    };
    QQuickItem* cards = item(QStringLiteral("classCards"));
    EXPECT_EQ(made(), 0);
    EXPECT_TRUE(item(QStringLiteral("classSkeletons"))->isVisible());
    EXPECT_FALSE(cards->isVisible());

    int slices = 0;
    // Each turn lets a small slice of the pending creation run; the cards must still be hidden
    // before every slice, including the last.
    while (incubation.pending()) {
        EXPECT_FALSE(cards->isVisible());
        incubation.incubateFor(1);
        ++slices;
    }
    // A single slice would mean that all cards were made in one go.
    EXPECT_GT(slices, 1);
    // Complete means with every card the grid shows.
    EXPECT_EQ(cards->property("status").toInt(), 1);
    EXPECT_EQ(made(), 5);
    ASSERT_TRUE(test::waitUntil([&] { return cards->opacity() == 1.0; }));
    EXPECT_FALSE(item(QStringLiteral("classSkeletons"))->isVisible());
    EXPECT_EQ(all(QStringLiteral("classCard")).size(), 5);
}

// Once the cards are in and their fade has ended the screen draws nothing more: a second of the
// event loop without a single frame (the first load's placeholders stay behind, hidden).
TEST_F(ClassOverviewScreenTest, TheLoadedOverviewDrawsNoFrameWhileNothingChanges)
{
    addClass(QStringLiteral("5a"));
    addClass(QStringLiteral("6b"));
    openScreen();
    ASSERT_TRUE(test::waitUntil([&] { return overview()->state() == ClassOverviewModel::State::Data; }));
    // Frames of a fade still running would be counted below, so the full opacity is awaited first.
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("classCards"))->opacity() == 1.0; }));
    ASSERT_TRUE(test::waitUntil([&] { return all(QStringLiteral("classCard")).size() == 2; }));
    // Draws whatever is still outstanding, so that the measured second starts from a settled
    // scene.
    qml->render();
    EXPECT_EQ(qml->framesDuring(std::chrono::seconds(1)), 0);
}

}  // namespace
}  // namespace sorvantik
