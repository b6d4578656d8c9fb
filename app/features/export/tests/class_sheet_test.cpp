/*
 * Tests what the class sheet shows, first the text of a single day cell, then whole sheets built
 * from a fixture. A typical test fills the config, chooses a half-year, lets keepPeriod cut the
 * config to it, builds the sheet and looks cells up by pupil and title. Expected values are
 * SheetCells, so a comparison covers the kind of a cell, text or number, along with its content.
 */
#include "app/features/export/export_service.h"
#include "app/features/export/tests/class_sheet_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::ClassSheetFixture;

CalendarDay sheetDay(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

// Puts the kind in front of the value, since a text 2.4 and a number 2.4 would look alike in a
// failure message.
std::string show(const SheetCell& cell)
{
    if (const auto* text = std::get_if<QString>(&cell)) {
        return "text " + text->toStdString();
    }
    return "number " + std::get<Decimal>(cell).toString().toStdString();
}

// One row of the table below. The grade is the finished label, such as "1-", and is absent on a
// day without a grade; name is used just for the failure message.
struct DayCase
{
    const char* name;
    StudentDayReadModel day;
    std::optional<QString> grade;
    QString expected;
};

// An absence hides the rest: excused with grade 2 and both markers is a bare E. On other days
// lateness, grade and markers follow in this order with a middle dot between them. Minutes are
// rounded for display, 7.5 to 8 and 2.4 to 2, and both missing and zero minutes leave V without
// brackets.
TEST(ClassSheet, DayCellsShowAbsenceAloneElseLatenessGradeAndMarkers)
{
    const QList<StudentEventType> both{StudentEventRegistry::homeworkMissing(),
                                       StudentEventRegistry::materialMissing()};
    const DayCase cases[] = {
        {"excused with homework missing",
         {AbsenceRegistry::excused(), std::nullopt, both, false},
         QStringLiteral("2"),
         QStringLiteral("E")},
        {"unexcused", {AbsenceRegistry::unexcused(), std::nullopt, {}, false}, std::nullopt, QStringLiteral("U")},
        {"late 7.5 minutes rounds away from zero",
         {AbsenceRegistry::late(), 7.5, {}, false},
         std::nullopt,
         QStringLiteral("V (8 Min.)")},
        {"late 2.4 minutes", {AbsenceRegistry::late(), 2.4, {}, false}, std::nullopt, QStringLiteral("V (2 Min.)")},
        {"late without minutes", {AbsenceRegistry::late(), std::nullopt, {}, false}, std::nullopt, QStringLiteral("V")},
        {"late zero minutes", {AbsenceRegistry::late(), 0.0, {}, false}, std::nullopt, QStringLiteral("V")},
        {"late with grade and markers",
         {AbsenceRegistry::late(), 3.0, both, false},
         QStringLiteral("2"),
         QStringLiteral("V (3 Min.) · 2 · HA · MA")},
        {"grade only", {}, QStringLiteral("1-"), QStringLiteral("1-")},
        {"material only",
         {std::nullopt, std::nullopt, {StudentEventRegistry::materialMissing()}, false},
         std::nullopt,
         QStringLiteral("MA")},
        {"nothing stays empty", {}, std::nullopt, QString()},
    };
    for (const DayCase& c : cases) {
        EXPECT_EQ(dayCellText(c.day, c.grade), c.expected) << c.name;
    }
    // Day and month stand without leading zeros, and the year is left out.
    EXPECT_EQ(dayColumnTitle(sheetDay(2024, 9, 3)), QStringLiteral("3.9."));
    EXPECT_EQ(dayColumnTitle(sheetDay(2024, 12, 24)), QStringLiteral("24.12."));
}

TEST(ClassSheet, TitleHeaderAndPupilsInLastNameFirstOrder)
{
    ClassSheetFixture f;
    f.addAssessment(QStringLiteral("a2"), QStringLiteral("KA 2"), sheetDay(2025, 3, 3), 2);
    f.addAssessment(QStringLiteral("a1"), QStringLiteral("KA 1"), sheetDay(2024, 10, 1), 1);
    // KA 1 was added second but is the earlier one. The sort puts it first before the builder
    // runs, so the header order checked below does not show whether the builder would sort by
    // itself.
    std::stable_sort(f.config.assessments.begin(), f.config.assessments.end(),
                     [](const AssessmentEntity& a, const AssessmentEntity& b) { return a.date < b.date; });
    f.dayGrade(f.anna, sheetDay(2024, 9, 3), "2");
    // keepPeriod is not called in this test. That is why the title names the second half-year
    // while the header still has a column for 3 September.
    f.config.period = 2;
    // The word for the period depends on the country: "Semester" for AT, where DE has "Halbjahr",
    // as the last line of this test checks.
    f.config.terminology = Terminology::forCountry(QStringLiteral("AT"));
    const ClassSheet sheet = ExportService::buildClassExcel(f.config);

    EXPECT_EQ(sheet.name, QStringLiteral("5a"));
    // Title, header and two pupils.
    ASSERT_EQ(sheet.rows.size(), 4);
    EXPECT_EQ(sheet.rows[0], QList<SheetCell>{QStringLiteral("Klasse 5a – 2. Semester")});
    // Averages and tallies stand around the assessments, and day columns come last. Anna's single
    // entry is enough to give 3 September a column for the whole class.
    const QStringList header{QStringLiteral("Name"),        QStringLiteral("Ø Gesamt"),
                             QStringLiteral("Ø Mündlich"),  QStringLiteral("Ø Schriftlich"),
                             QStringLiteral("KA 1"),        QStringLiteral("KA 2"),
                             QStringLiteral("Ø Mitarbeit"), QStringLiteral("U"),
                             QStringLiteral("E"),           QStringLiteral("V"),
                             QStringLiteral("V-Min."),      QStringLiteral("HA"),
                             QStringLiteral("MA"),          QStringLiteral("3.9.")};
    QList<SheetCell> expected;
    for (const QString& title : header) {
        expected.append(title);
    }
    EXPECT_EQ(sheet.rows[1], expected);
    EXPECT_EQ(sheet.rows[2].first(), SheetCell(QStringLiteral("Adler, Bert")));
    EXPECT_EQ(sheet.rows[3].first(), SheetCell(QStringLiteral("Zorn, Anna")));
    // Every row as wide as the header.
    EXPECT_EQ(sheet.rows[2].size(), header.size());
    // Period 0 stands for the whole year.
    EXPECT_EQ(workbookPeriodLabel(0, f.config.terminology), QStringLiteral("Gesamtjahr"));
    EXPECT_EQ(workbookPeriodLabel(1, Terminology::forCountry(QStringLiteral("DE"))), QStringLiteral("1. Halbjahr"));
}

TEST(ClassSheet, SecondHalfYearShowsDashForFirstHalfYearAssessments)
{
    ClassSheetFixture f;
    f.addAssessment(QStringLiteral("a1"), QStringLiteral("KA 1"), sheetDay(2024, 10, 1), 1);
    f.addAssessment(QStringLiteral("a2"), QStringLiteral("KA 2"), sheetDay(2025, 3, 3), 2);
    f.grade(f.bert, QStringLiteral("a1"), "1");
    f.grade(f.bert, QStringLiteral("a2"), "3");
    f.config.period = 2;
    // Cuts the config to the period set above; the column of KA 1 survives this, and just its
    // cells lose their grades.
    keepPeriod(f.config);
    const ClassSheet sheet = ExportService::buildClassExcel(f.config);
    const QList<SheetCell> bert = f.rowOf(sheet, QStringLiteral("Adler, Bert"));
    EXPECT_EQ(ClassSheetFixture::cell(sheet, bert, QStringLiteral("KA 1")), SheetCell(QStringLiteral("-")));
    EXPECT_EQ(ClassSheetFixture::cell(sheet, bert, QStringLiteral("KA 2")), SheetCell(QStringLiteral("3")));
    // The average is 3, from KA 2 alone. With the 1 from the first half-year it would be 2.
    EXPECT_EQ(ClassSheetFixture::cell(sheet, bert, QStringLiteral("Ø Schriftlich")), SheetCell(Decimal(3)));
    const QList<SheetCell> anna = f.rowOf(sheet, QStringLiteral("Zorn, Anna"));
    // Anna has no grades at all, and an average of nothing is a dash rather than a zero.
    EXPECT_EQ(ClassSheetFixture::cell(sheet, anna, QStringLiteral("Ø Gesamt")), SheetCell(QStringLiteral("-")));
}

TEST(ClassSheet, NumericAveragesAreNumbersRoundedFromTheExactValue)
{
    ClassSheetFixture f;
    f.addAssessment(QStringLiteral("a1"), QStringLiteral("KA 1"), sheetDay(2024, 10, 1), 1);
    f.addAssessment(QStringLiteral("a2"), QStringLiteral("KA 2"), sheetDay(2024, 11, 1), 1);
    f.grade(f.bert, QStringLiteral("a1"), "2");
    // 2 and 2.7 add up to 4.7, and half of that lies exactly between 2.3 and 2.4, where the
    // smallest error decides the rounding.
    f.grade(f.bert, QStringLiteral("a2"), "2.7");
    f.config.period = 1;
    keepPeriod(f.config);
    const ClassSheet sheet = ExportService::buildClassExcel(f.config);
    const QList<SheetCell> bert = f.rowOf(sheet, QStringLiteral("Adler, Bert"));
    // 2.35 exactly: a double would hold 2.3499… and round down.
    const SheetCell written = ClassSheetFixture::cell(sheet, bert, QStringLiteral("Ø Schriftlich"));
    EXPECT_EQ(written, SheetCell(Decimal::parse(u"2.4"))) << show(written);
    // A single grade is a text with a decimal comma and two places, while the average computed
    // from it is a number cell.
    EXPECT_EQ(ClassSheetFixture::cell(sheet, bert, QStringLiteral("KA 2")), SheetCell(QStringLiteral("2,70")));
    EXPECT_EQ(ClassSheetFixture::cell(sheet, bert, QStringLiteral("Ø Mitarbeit")), SheetCell(QStringLiteral("-")));
}

TEST(ClassSheet, SymbolScalesGiveTextAveragesAndTheParticipationSymbol)
{
    ClassSheetFixture f;
    // On this scale the value 2 has the label "+", so even an average of one grade has to come out
    // as text and not as the number 2.
    f.config.schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));
    f.addAssessment(QStringLiteral("a1"), QStringLiteral("KA 1"), sheetDay(2024, 10, 1), 1);
    f.grade(f.bert, QStringLiteral("a1"), "2");
    const ClassSheet symbolExam = ExportService::buildClassExcel(f.config);
    const SheetCell total = ClassSheetFixture::cell(symbolExam, f.rowOf(symbolExam, QStringLiteral("Adler, Bert")),
                                                    QStringLiteral("Ø Gesamt"));
    EXPECT_EQ(total, SheetCell(QStringLiteral("+"))) << show(total);

    ClassSheetFixture p;
    // Now the other way round: the exams keep their numeric scale and participation gets the
    // symbols.
    p.config.schoolClass.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("fuenf_stufen"));
    p.dayGrade(p.bert, sheetDay(2024, 9, 3), "1");
    p.dayGrade(p.bert, sheetDay(2024, 9, 4), "2");
    const ClassSheet sheet = ExportService::buildClassExcel(p.config);
    const QList<SheetCell> bert = p.rowOf(sheet, QStringLiteral("Adler, Bert"));
    const SheetCell summary = ClassSheetFixture::cell(sheet, bert, QStringLiteral("Ø Mitarbeit"));
    // Stops here if the cell is a number, since std::get in the next check would throw on it.
    ASSERT_TRUE(std::holds_alternative<QString>(summary)) << show(summary);
    // Fixes the form and not the digits: a figure with a decimal comma, a bar and the symbol. The
    // grades 1 and 2 together are expected to show "+", the symbol of 2.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d,\\d \\| \\+$")).match(std::get<QString>(summary)).hasMatch())
        << show(summary);
    // Day grades keep their own scale's labels.
    EXPECT_EQ(ClassSheetFixture::cell(sheet, bert, QStringLiteral("3.9.")), SheetCell(QStringLiteral("++")));
}

TEST(ClassSheet, TalliesCountMarkersOnlyOnPresentDaysAndSumExactMinutes)
{
    ClassSheetFixture f;
    const CalendarDay absent = sheetDay(2024, 9, 10);
    f.status(f.bert, absent, AbsenceRegistry::excused());
    // Set on a day when Bert is excused, so it must appear neither in the HA tally nor in the cell
    // of 10 September.
    f.marker(f.bert, absent, StudentEventRegistry::homeworkMissing());
    f.status(f.bert, sheetDay(2024, 9, 11), AbsenceRegistry::late(), 2.5);
    f.status(f.bert, sheetDay(2024, 9, 12), AbsenceRegistry::late(), 2.5);
    f.marker(f.bert, sheetDay(2024, 9, 12), StudentEventRegistry::materialMissing());
    // Lies in the second half-year and must vanish once the config is cut to period 1.
    f.status(f.anna, sheetDay(2025, 3, 3), AbsenceRegistry::unexcused());
    f.config.period = 1;
    keepPeriod(f.config);
    const ClassSheet sheet = ExportService::buildClassExcel(f.config);
    const QList<SheetCell> bert = f.rowOf(sheet, QStringLiteral("Adler, Bert"));
    const auto at = [&](const char* title) { return ClassSheetFixture::cell(sheet, bert, QString::fromUtf8(title)); };
    EXPECT_EQ(at("E"), SheetCell(Decimal(1)));
    // A tally without entries is the number 0, unlike an average without grades, which is a dash.
    EXPECT_EQ(at("HA"), SheetCell(Decimal(0)));
    EXPECT_EQ(at("V"), SheetCell(Decimal(2)));
    // 2.5 + 2.5 = 5, not 3 + 3.
    EXPECT_EQ(at("V-Min."), SheetCell(Decimal(5)));
    EXPECT_EQ(at("MA"), SheetCell(Decimal(1)));
    EXPECT_EQ(at("10.9."), SheetCell(QStringLiteral("E")));
    // The day cell rounds its own 2.5 minutes up to 3, although the tally adds the unrounded
    // values.
    EXPECT_EQ(at("12.9."), SheetCell(QStringLiteral("V (3 Min.) · MA")));
    // Anna's second half-year absence is not in the first half-year's workbook.
    const QList<SheetCell> anna = f.rowOf(sheet, QStringLiteral("Zorn, Anna"));
    EXPECT_EQ(ClassSheetFixture::cell(sheet, anna, QStringLiteral("U")), SheetCell(Decimal(0)));
    // No pupil has an entry on 3 March any more, so the day has no column either.
    EXPECT_EQ(sheet.rows[1].indexOf(SheetCell(QStringLiteral("3.3."))), -1);
    // The column exists because of Bert's lateness. Anna has nothing on that day, and her cell is
    // an empty text and not a dash.
    EXPECT_EQ(ClassSheetFixture::cell(sheet, anna, QStringLiteral("11.9.")), SheetCell(QString()));
}

}  // namespace
}  // namespace sorvantik
