#include "app/core/settings/settings_providers.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/features/settings/school_year/region_picker.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Settings();

namespace sorvantik {
namespace {

// The picker over a real session: its settings store and class table on the test database.
class RegionPickerTest : public test::ClassScreensTest
{
protected:
    void SetUp() override
    {
        ClassScreensTest::SetUp();
        (void)&qml_register_types_Sorvantik_Settings;
        // The row that opens the picker: a control, which keeps how it got the focus.
        open("Item { objectName: \"page\"; anchors.fill: parent; Component.onCompleted: Qt.createQmlObject("
             "'import QtQuick.Controls; Button { objectName: \"opener\"; text: \"Land & Region\" }', this) }",
             {}, QSize(1000, 1100));
    }

    void openPicker()
    {
        running = showRegionPicker(item(QStringLiteral("page")), *session);
        ASSERT_TRUE(appears(QStringLiteral("countryChoice")));
        ASSERT_EQ(all(QStringLiteral("regionPicker")).size(), 1);
        model = qobject_cast<RegionPickerModel*>(
            visible(QStringLiteral("regionPicker"))->property("model").value<QObject*>());
        ASSERT_NE(model, nullptr);
    }
    void store(const char* country, const char* region)
    {
        const WriteOutcome<> outcome =
            test::waitFor(session->read(settingsCommandsProvider)
                              ->updateRegion(QString::fromLatin1(country), QString::fromLatin1(region)));
        ASSERT_TRUE(isWriteOk(outcome));
        ASSERT_TRUE(test::waitUntil([&] { return stored() == QString::fromLatin1(country) + u' ' + region; }));
    }
    QString stored() const
    {
        const RegionSelection selection = session->read(regionSelectionProvider);
        return selection.country + u' ' + selection.region;
    }
    // The codes whose check mark shows.
    QStringList checkedRows() const
    {
        QStringList codes;
        for (int row = 0; row < model->regions()->rowCount(); ++row) {
            const QString code = model->regions()->codeAt(row);
            if (visible(QStringLiteral("regionCheck_") + code) != nullptr) {
                codes.append(code);
            }
        }
        return codes;
    }
    // Only shown items count: a closed dialog's items stay until it is deleted, and a later
    // dialog's would be found behind them.
    QQuickItem* visible(const QString& name) const
    {
        const QList<QQuickItem*> found = all(name);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Shown, and where it stays: a dialog's items move while it opens, and a click then misses.
    bool appears(const QString& name) const
    {
        QPointF last(-1, -1);
        return test::waitUntil([&] {
            QQuickItem* found = visible(name);
            if (found == nullptr || found->width() <= 0) {
                return false;
            }
            qml->render();
            const QPointF at = found->mapToScene(QPointF(0, 0));
            return std::exchange(last, at) == at;
        });
    }
    bool absent(const QString& name) const
    {
        return test::waitUntil([&] { return all(name).isEmpty(); }, 5000);
    }
    void showCountry(int index)
    {
        model->chooseCountry(index);
        qml->render();
    }
    void tap(const QString& code)
    {
        ASSERT_TRUE(appears(QStringLiteral("regionRow_") + code));
        test::click(visible(QStringLiteral("regionRow_") + code));
    }

    std::optional<QCoro::Task<void>> running;
    RegionPickerModel* model = nullptr;
};

TEST_F(RegionPickerTest, TheDropDownShowsTheStoredCountryAndOnlyItsRegionIsChecked)
{
    openPicker();
    EXPECT_EQ(visible(QStringLiteral("countryChoice"))->property("model").toStringList(),
              (QStringList{"Deutschland", "Österreich", "Schweiz"}));
    // No rows yet: Germany and Lower Saxony.
    EXPECT_EQ(visible(QStringLiteral("countryChoice"))->property("currentIndex"), 0);
    EXPECT_EQ(model->regions()->rowCount(), 16);
    EXPECT_EQ(checkedRows(), QStringList{QStringLiteral("NI")});

    showCountry(2);
    EXPECT_EQ(model->regions()->rowCount(), 26);
    EXPECT_EQ(model->regions()->data(model->regions()->index(0), RegionRowsModel::NameRole), QStringLiteral("Aargau"));
    EXPECT_TRUE(checkedRows().isEmpty()) << "another country shows no check mark";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM app_settings")), 0) << "the drop-down stores nothing";

    showCountry(0);
    EXPECT_EQ(checkedRows(), QStringList{QStringLiteral("NI")});
    test::click(visible(QStringLiteral("pickerCancel")));
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM app_settings")), 0);
}

// A region stored elsewhere (another device, the settings) while the picker is open moves the check
// mark between two rows; the rows stay, and with them the keyboard focus.
TEST_F(RegionPickerTest, ARegionStoredMeanwhileMovesTheCheckMarkAndKeepsTheRows)
{
    openPicker();
    ASSERT_TRUE(appears(QStringLiteral("regionRow_BY")));
    const QPointer<QQuickItem> row = visible(QStringLiteral("regionRow_BY"));
    QSignalSpy reset(model->regions(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(model->regions(), &QAbstractItemModel::dataChanged);
    store("DE", "BY");
    ASSERT_TRUE(test::waitUntil([&] { return checkedRows() == QStringList{QStringLiteral("BY")}; }));
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(changed.size(), 2) << "the row that had the mark and the row that has it";
    EXPECT_FALSE(row.isNull());
    test::click(visible(QStringLiteral("pickerCancel")));
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
}

TEST_F(RegionPickerTest, ATapStoresCountryAndRegionAndAsksOnlyWhenTheBoundaryMovesOverClasses)
{
    store("DE", "NI");
    addClass(QStringLiteral("7a"));

    // Germany to Switzerland keeps the boundary: no question.
    openPicker();
    showCountry(2);
    tap(QStringLiteral("AG"));
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
    EXPECT_TRUE(all(QStringLiteral("dialogConfirm")).isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return stored() == QStringLiteral("CH AG"); }));

    // To Austria with a class: asked; cancelling keeps the picker open and the rows unchanged.
    openPicker();
    EXPECT_EQ(checkedRows(), QStringList{QStringLiteral("AG")});
    showCountry(1);
    tap(QStringLiteral("1"));
    ASSERT_TRUE(appears(QStringLiteral("dialogConfirm")));
    bool titled = false;
    for (QQuickItem* title : all(QStringLiteral("dialogTitle"))) {
        titled = titled || title->property("text").toString() == QStringLiteral("Schuljahresgrenze ändert sich");
    }
    EXPECT_TRUE(titled);
    EXPECT_EQ(visible(QStringLiteral("dialogConfirm"))->property("text"), QStringLiteral("Land wechseln"));
    test::click(visible(QStringLiteral("dialogCancel")));
    ASSERT_TRUE(absent(QStringLiteral("dialogConfirm")));
    EXPECT_NE(visible(QStringLiteral("regionPicker")), nullptr);
    EXPECT_EQ(stored(), QStringLiteral("CH AG"));

    tap(QStringLiteral("1"));
    ASSERT_TRUE(appears(QStringLiteral("dialogConfirm")));
    test::click(visible(QStringLiteral("dialogConfirm")));
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
    EXPECT_TRUE(test::waitUntil([&] { return stored() == QStringLiteral("AT 1"); }));
}

TEST_F(RegionPickerTest, WithoutClassesAustriaIsNotAskedForAndTheStoredRegionWritesNothing)
{
    store("DE", "NI");
    clearOutbox();

    // The stored region again: the picker closes and nothing is written.
    openPicker();
    tap(QStringLiteral("NI"));
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_mutations_log")), 0);

    openPicker();
    showCountry(1);
    tap(QStringLiteral("9"));
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
    EXPECT_TRUE(all(QStringLiteral("dialogConfirm")).isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return stored() == QStringLiteral("AT 9"); }));
}

// Without a pointer: Tab reaches every row, the list scrolls along, Enter chooses, and the row
// that opened the picker shows its focus again after Enter as after Escape.
TEST_F(RegionPickerTest, TheKeyboardAloneReachesAndChoosesARegionAndGetsTheFocusBack)
{
    QQuickView& view = qml->view();
    view.resize(1000, 600);  // the sixteen German regions no longer fit
    QQuickItem* opener = visible(QStringLiteral("opener"));
    const auto focusShownOn = [&](QQuickItem* shown) {
        return test::waitUntil(
            [&] { return view.activeFocusItem() == shown && shown->property("visualFocus").toBool(); });
    };

    opener->forceActiveFocus(Qt::TabFocusReason);
    openPicker();
    test::key(view, Qt::Key_Escape);
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
    EXPECT_TRUE(focusShownOn(opener)) << "after Escape";

    openPicker();
    ASSERT_TRUE(appears(QStringLiteral("regionRow_BW")));
    QQuickItem* scroller = visible(QStringLiteral("dialogContentScroller"));
    EXPECT_EQ(scroller->property("contentY").toReal(), 0) << "the drop-down shows when the picker opens";
    QQuickItem* row = nullptr;
    for (int tabs = 0; tabs < 3 && row == nullptr; ++tabs) {
        test::key(view, Qt::Key_Tab);
        row = view.activeFocusItem() == visible(QStringLiteral("regionRow_BW")) ? view.activeFocusItem() : nullptr;
    }
    ASSERT_NE(row, nullptr) << "Tab reaches the first region";
    EXPECT_TRUE(row->property("visualFocus").toBool());

    // Down to Thuringia, the last of the sixteen, which lies below the dialog's fold.
    for (int tabs = 0; tabs < 15; ++tabs) {
        test::key(view, Qt::Key_Tab);
    }
    QQuickItem* last = visible(QStringLiteral("regionRow_TH"));
    ASSERT_TRUE(focusShownOn(last));
    const QRectF inView = last->mapRectToItem(scroller, QRectF(0, 0, last->width(), last->height()));
    EXPECT_GE(inView.top(), 0);
    EXPECT_LE(inView.bottom(), scroller->height() + 0.5) << "the focused row is scrolled into sight";

    test::key(view, Qt::Key_Return);
    ASSERT_TRUE(absent(QStringLiteral("regionPicker")));
    EXPECT_TRUE(test::waitUntil([&] { return stored() == QStringLiteral("DE TH"); }));
    EXPECT_TRUE(focusShownOn(opener)) << "after choosing";
}

TEST(RegionChangeConfirmationTest, OnlyABoundaryShiftOverClassesNeedsTheQuestion)
{
    // Answered without a dialog: no context is needed.
    EXPECT_TRUE(test::waitFor(confirmRegionChange(nullptr, NoBoundaryShift{})));
    EXPECT_TRUE(test::waitFor(confirmRegionChange(nullptr, BoundaryShift{false})));
}

}  // namespace
}  // namespace sorvantik
