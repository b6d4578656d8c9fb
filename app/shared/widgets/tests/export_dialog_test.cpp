/*
 * Tests the export request helpers directly and then the export dialog in a real window. The
 * fixture opens the dialog through a coroutine that stores the answer, finds items by object name,
 * and presses them by mouse or by focus and Space, depending on the test parameter. A test calls
 * open(), changes chips or columns, closes the dialog in some way, and compares what closed()
 * returns with the expected request. One window serves all the dialogs of a test, so closed() has
 * to finish before open() is called again.
 */
#include "app/shared/widgets/export/export_dialog.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QTest>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Widgets();

namespace sorvantik {
namespace {

// Keeps a reference to the registration function so that the linker does not drop the module's QML
// types.
[[maybe_unused]] const auto linkWidgetTypes = &qml_register_types_Sorvantik_Widgets;

TEST(ExportRequestTest, PeriodChipsUseTheCountrysTermAndPeriodsMapToSemesters)
{
    // Only the word for half a year depends on the country; the number in front of it and
    // "Schuljahr" are the same in all three.
    for (const auto& [country, term] :
         {std::pair{"DE", "Halbjahr"}, std::pair{"AT", "Semester"}, std::pair{"CH", "Semester"}}) {
        const Terminology& words = Terminology::forCountry(QString::fromLatin1(country));
        EXPECT_EQ(chipText(ExportPeriod::semester1, words), QStringLiteral("1. ") + QString::fromLatin1(term));
        EXPECT_EQ(chipText(ExportPeriod::semester2, words), QStringLiteral("2. ") + QString::fromLatin1(term));
        EXPECT_EQ(chipText(ExportPeriod::schoolYear, words), QStringLiteral("Schuljahr"));
    }
    EXPECT_EQ(semester(ExportPeriod::semester1), 1);
    EXPECT_EQ(semester(ExportPeriod::semester2), 2);
    // The whole year is semester 0. The way back is lenient: any number checked here other than 2,
    // such as 0 or 7, gives the school year.
    EXPECT_EQ(semester(ExportPeriod::schoolYear), 0);
    EXPECT_EQ(exportPeriodForSemester(2), ExportPeriod::semester2);
    EXPECT_EQ(exportPeriodForSemester(0), ExportPeriod::schoolYear);
    EXPECT_EQ(exportPeriodForSemester(7), ExportPeriod::schoolYear);
}

// The dialog over a real window, driven by clicks or, for the same steps, by the keyboard.
class ExportDialogTest : public ::testing::TestWithParam<bool>
{
protected:
    test::QmlView qml{QSize(800, 800)};
    // The outer optional is empty while the dialog is open; the inner one is empty when it closed
    // without a request.
    std::optional<std::optional<ExportRequest>> result;
    // Keeps the task of the latest open(). Declared after result, so it is destroyed before the
    // optional that the coroutine writes to.
    std::optional<QCoro::Task<void>> running;

    bool byKeys() const { return GetParam(); }

    void open(const char* country = "DE", ExportPeriod initial = ExportPeriod::semester2)
    {
        // The page is loaded only by the first open() of a test; later calls put a new dialog over
        // the same one. The window is made active first because the keyboard runs depend on item
        // focus.
        if (qml.root() == nullptr) {
            ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nItem { objectName: \"page\" }\n")));
            qml.view().requestActivate();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&qml.view()));
        }
        result.reset();
        // Context, period and country go in as parameters, since they stay in the coroutine's
        // frame while the dialog is open; captures would vanish with the temporary lambda.
        running = [](QObject* context, ExportPeriod period, QString country,
                     std::optional<std::optional<ExportRequest>>* out) -> QCoro::Task<void> {
            auto shown = showExportDialog(context, QStringLiteral("5a"), period, Terminology::forCountry(country));
            *out = co_await shown;
        }(qml.root(), initial, QString::fromLatin1(country), &result);
        // The dialog is ready once its format row is visible and has been given a width; before
        // that, a click could miss.
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* row = qml.findInWindow(QStringLiteral("export-format"));
            return row != nullptr && row->isVisible() && row->width() > 0;
        }));
        qml.render();
    }
    QQuickItem* find(const char* name) { return qml.findInWindow(QString::fromLatin1(name)); }
    QList<QQuickItem*> all(QQuickItem* from, const char* name)
    {
        QList<QQuickItem*> found;
        // A std::function because the lambda calls itself by name. It visits a parent before its
        // children, so the result follows the item tree and an index such as chips(row)[1] means
        // the second chip. Hidden items are left out, but their children are still visited.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName() == QLatin1String(name) && item->isVisible()) {
                found.append(item);
            }
            for (QQuickItem* child : item->childItems()) {
                walk(child);
            }
        };
        walk(from);
        return found;
    }
    QList<QQuickItem*> chips(const char* row) { return all(find(row), "choiceChip"); }
    // A press of a button or chip: a click, or the focus and Space.
    void press(QQuickItem* item)
    {
        // Lookups return null for a missing item, so this stops before the item is used.
        ASSERT_NE(item, nullptr);
        if (byKeys()) {
            item->forceActiveFocus(Qt::TabFocusReason);
            // Without this check, Space would go to another item and the test would fail later
            // with a misleading message.
            ASSERT_TRUE(item->hasActiveFocus()) << item->objectName().toStdString();
            test::key(qml.view(), Qt::Key_Space);
        } else {
            test::click(item);
        }
        // Lets the view catch up with the press before the test looks up items or reads properties
        // again.
        qml.render();
    }
    void type(QQuickItem* field, const QString& text)
    {
        if (byKeys()) {
            field->forceActiveFocus(Qt::TabFocusReason);
        } else {
            test::click(field);
        }
        // One key click for each character, sent to the window and so to the focused field.
        // toLatin1 limits the text to Latin-1 characters.
        for (const QChar character : text) {
            QTest::keyClick(&qml.view(), character.toLatin1());
        }
    }
    std::optional<ExportRequest> closed()
    {
        // Waits for the answer and then for the items to disappear, so that open() can follow at
        // once. A dialog that never answers also yields nullopt below; this expectation is what
        // tells it from a cancel.
        EXPECT_TRUE(test::waitUntil([&] { return result.has_value(); }));
        EXPECT_TRUE(test::waitUntil([&] { return find("export-format") == nullptr; }));
        return result.value_or(std::nullopt);
    }
    QStringList chipTexts(const char* row)
    {
        QStringList texts;
        for (QQuickItem* chip : chips(row)) {
            texts.append(chip->property("text").toString());
        }
        return texts;
    }
};

TEST_P(ExportDialogTest, TheChecklistStartsWithThreeEmptyHeadings)
{
    open();
    EXPECT_EQ(find("dialogTitle")->property("text").toString(), QStringLiteral("5a exportieren"));
    EXPECT_EQ(chipTexts("export-format"), QStringList({"Tabelle", "PDF-Checkliste"}));
    EXPECT_EQ(find("exportFormatSentence")->property("text").toString(),
              QStringLiteral("Noten, Mitarbeit, Fehlzeiten als XLSX-Datei"));
    press(chips("export-format")[1]);
    EXPECT_EQ(find("exportFormatSentence")->property("text").toString(),
              QStringLiteral("Namensliste mit eigenen Spalten zum Drucken"));
    // The period row is hidden for the checklist but still in the window, so find() returns it and
    // isVisible() can be asked.
    EXPECT_FALSE(find("export-zeitraum")->isVisible());
    EXPECT_EQ(find("exportCreate")->property("text").toString(), QStringLiteral("PDF erstellen"));
    press(find("exportCreate"));
    EXPECT_EQ(closed(), std::optional<ExportRequest>(PdfChecklistExport{{"", "", ""}}));
}

TEST_P(ExportDialogTest, ATemplateReplacesTypedColumnsAndRemovingAllGivesNoColumns)
{
    open();
    press(chips("export-format")[1]);
    QList<QQuickItem*> fields = all(find("exportColumnEditor"), "exportColumnField");
    ASSERT_EQ(fields.size(), 3);
    type(fields[0], QStringLiteral("Unterschrift"));
    type(fields[2], QStringLiteral("Notiz"));
    press(chips("export-vorlage")[1]);  // "Anwesenheit"
    // The fields are looked up again because the template changes their number from three to five;
    // the old pointers may no longer be valid.
    fields = all(find("exportColumnEditor"), "exportColumnField");
    QStringList texts;
    for (QQuickItem* field : fields) {
        texts.append(field->property("text").toString());
    }
    EXPECT_EQ(texts, QStringList({"Mo", "Di", "Mi", "Do", "Fr"}));

    // Typing is kept; an added column is empty; then every column goes.
    type(fields[4], QStringLiteral("!"));
    press(find("exportColumnAdd"));
    EXPECT_EQ(all(find("exportColumnEditor"), "exportColumnField").size(), 6);
    // Looks up the buttons anew before each press, since every removal changes the list. Five
    // template columns and the added one take six presses, and the request then has no columns at
    // all, unlike the three of an untouched checklist.
    while (!all(find("exportColumnEditor"), "exportColumnRemove").isEmpty()) {
        press(all(find("exportColumnEditor"), "exportColumnRemove").front());
    }
    press(find("exportCreate"));
    EXPECT_EQ(closed(), std::optional<ExportRequest>(PdfChecklistExport{}));
}

TEST_P(ExportDialogTest, BackToTheTableKeepsThePeriodChosenBefore)
{
    open("DE", ExportPeriod::semester2);
    EXPECT_EQ(chipTexts("export-zeitraum"), QStringList({"1. Halbjahr", "2. Halbjahr", "Schuljahr"}));
    EXPECT_TRUE(chips("export-zeitraum")[1]->property("selected").toBool());
    QQuickItem* wholeYear = chips("export-zeitraum")[2];
    press(wholeYear);
    // The chip must be the same item after the press. If the row rebuilt its chips on selection,
    // the focus would be lost for keyboard users.
    EXPECT_EQ(chips("export-zeitraum")[2], wholeYear);
    EXPECT_TRUE(wholeYear->property("selected").toBool());
    EXPECT_TRUE(wholeYear->hasActiveFocus());
    // Going to the checklist and back hides and shows the period row. The request must then carry
    // the school year picked above, not the second semester the dialog opened with.
    press(chips("export-format")[1]);
    press(chips("export-format")[0]);
    EXPECT_EQ(find("exportCreate")->property("text").toString(), QStringLiteral("Tabelle erstellen"));
    press(find("exportCreate"));
    EXPECT_EQ(closed(), std::optional<ExportRequest>(ExcelExport{ExportPeriod::schoolYear}));
}

TEST_P(ExportDialogTest, EveryOtherWayOfClosingGivesNoAnswer)
{
    enum class Way { cancel, escape, tapOutside };
    for (const Way way : {Way::cancel, Way::escape, Way::tapOutside}) {
        open();
        // Changes the format first, so each way out has to discard a choice already made.
        press(chips("export-format")[1]);
        switch (way) {
        case Way::cancel:
            press(find("exportCancel"));
            break;
        case Way::escape:
            // Escape and the tap outside are sent the same way in both parameter runs; only the
            // presses through press() differ.
            test::key(qml.view(), Qt::Key_Escape);
            break;
        case Way::tapOutside:
            // The point lies in the corner of the 800 by 800 window, away from the dialog.
            QTest::mouseClick(&qml.view(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
            break;
        }
        EXPECT_EQ(closed(), std::nullopt) << int(way);
        qml.render();
    }
}

TEST_P(ExportDialogTest, AustrianAndSwissPeriodsAreSemesters)
{
    for (const char* country : {"AT", "CH"}) {
        open(country, ExportPeriod::semester1);
        EXPECT_EQ(chipTexts("export-zeitraum"), QStringList({"1. Semester", "2. Semester", "Schuljahr"})) << country;
        // Moves from the first semester to the second, so the request proves that the chip was
        // used and not just the initial period.
        press(chips("export-zeitraum")[1]);
        press(find("exportCreate"));
        EXPECT_EQ(closed(), std::optional<ExportRequest>(ExcelExport{ExportPeriod::semester2}));
        qml.render();
    }
}

// Runs every TEST_P above twice, with byKeys() false and then true. The names replace the default
// index in the test name and have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(ClicksAndKeys, ExportDialogTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Keys") : std::string("Clicks");
                         });

}  // namespace
}  // namespace sorvantik
