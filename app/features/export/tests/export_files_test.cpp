/*
 * Tests the export files by reading them back. Workbook tests encode the sheet of richClass, or of
 * a class with an awkward name, and compare the cells, widths and fonts found in the bytes. The
 * layout test works without a file or a font, as a simple formula stands in for text measuring.
 * The PDF tests write the checklist into a temporary folder and examine it with pdftotext,
 * pdfinfo, pdffonts and pdftoppm, which must be installed where the tests run.
 */
#include "app/features/export/checklist_layout.h"
#include "app/features/export/checklist_pdf.h"
#include "app/features/export/export_names.h"
#include "app/features/export/export_service.h"
#include "app/features/export/tests/class_sheet_fixture.h"
#include "app/features/export/tests/xlsx_reader.h"
#include "app/features/export/xlsx_encoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace sorvantik {
namespace {

// Column letters count like a number system with the digits 1 to 26 and no zero, hence the minus
// one in both the division and the remainder. Column 0 gives A and 25 gives Z. Column 26 starts
// with n = 27, which yields A and leaves n = 1, which yields another A: AA.
QString columnName(qsizetype column)
{
    QString name;
    for (qsizetype n = column + 1; n > 0; n = (n - 1) / 26) {
        name.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    }
    return name;
}

// A real program run on a file; its standard output.
QString run(const QString& program, const QStringList& arguments)
{
    // A program that does not start, takes longer than a minute or ends with an error code marks
    // the test as failed and gives an empty text. ADD_FAILURE does not end the test, so callers
    // carry on with that empty text.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Chosen so that the sheet holds texts, numbers and empty cells: Bert has an average that needs
// rounding and an absence with a marker, and Anna has a grade and a lateness on one day.
test::ClassSheetFixture richClass()
{
    test::ClassSheetFixture f;
    // The slash is replaced in the sheet's name, which becomes "5a_b Ä", but stays in the title
    // cell.
    f.config.schoolClass.name = QStringLiteral("5a/b Ä");
    f.addAssessment(QStringLiteral("a1"), QStringLiteral("Klassenarbeit Brüche"), CalendarDay::of(2024, 10, 1), 1);
    f.addAssessment(QStringLiteral("a2"), QStringLiteral("Test"), CalendarDay::of(2024, 11, 1), 1);
    f.grade(f.bert, QStringLiteral("a1"), "2");
    f.grade(f.bert, QStringLiteral("a2"), "2.7");
    f.grade(f.anna, QStringLiteral("a2"), "1");
    f.dayGrade(f.anna, CalendarDay::of(2024, 9, 3), "2");
    f.status(f.anna, CalendarDay::of(2024, 9, 3), AbsenceRegistry::late(), 7.5);
    f.status(f.bert, CalendarDay::of(2024, 9, 4), AbsenceRegistry::excused());
    f.marker(f.bert, CalendarDay::of(2024, 9, 4), StudentEventRegistry::homeworkMissing());
    return f;
}

// The rich class's sheet, and its workbook file read back.
void writeAndReadRichClass(ClassSheet& sheet, test::ReadWorkbook& read)
{
    test::ClassSheetFixture f = richClass();
    sheet = ExportService::buildClassExcel(f.config);
    const std::optional<QByteArray> bytes = encodeXlsx(sheet);
    // ASSERT leaves just this helper and requires a void function, hence the results in reference
    // parameters. The callers wrap the call in ASSERT_NO_FATAL_FAILURE so that their test ends as
    // well.
    ASSERT_TRUE(bytes.has_value());
    read = test::readWorkbook(*bytes);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
}

TEST(ExportFiles, TheWorkbookFileHoldsEveryCellOfTheSheetWithNumbersAsNumberCells)
{
    ClassSheet sheet;
    test::ReadWorkbook read;
    ASSERT_NO_FATAL_FAILURE(writeAndReadRichClass(sheet, read));
    EXPECT_EQ(read.sheetName, QStringLiteral("5a_b Ä"));
    // Counts the cells that should be in the file. Comparing the total at the end also catches
    // cells in the file that the sheet does not have.
    qsizetype cells = 0;
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
            // The file counts rows from 1 and names columns by letter, so r = 2 and c = 3 become
            // D3.
            const QString ref = columnName(c) + QString::number(r + 1);
            // The default text marks a cell that is absent from the file, so a failure names the
            // gap instead of showing an empty text.
            const test::ReadCell found = read.cells.value(ref, {QStringLiteral("<fehlt>"), false});
            const SheetCell& cell = sheet.rows[r][c];
            if (const auto* text = std::get_if<QString>(&cell); text != nullptr && text->isEmpty()) {
                // An empty text is an empty cell: a day without an entry.
                EXPECT_FALSE(read.cells.contains(ref)) << ref.toStdString();
                continue;
            }
            if (const auto* text = std::get_if<QString>(&cell)) {
                EXPECT_EQ(found.text, *text) << ref.toStdString();
                EXPECT_FALSE(found.number) << ref.toStdString();
            } else {
                // A number is stored with a decimal point, 2.4, whereas grades written as text use
                // a comma.
                EXPECT_EQ(found.text, std::get<Decimal>(cell).toString()) << ref.toStdString();
                EXPECT_TRUE(found.number) << ref.toStdString();
            }
            ++cells;
        }
    }
    EXPECT_EQ(read.cells.size(), cells);
    // The title keeps the full name; Bert's written average 2.35 is the number 2.4.
    EXPECT_EQ(read.cells.value(QStringLiteral("A1")).text, QStringLiteral("Klasse 5a/b Ä – Gesamtjahr"));
    // The third row of the file is the first pupil after title and header, and D is the column of
    // the written average.
    EXPECT_EQ(read.cells.value(QStringLiteral("A3")).text, QStringLiteral("Adler, Bert"));
    EXPECT_EQ(read.cells.value(QStringLiteral("D3")).text, QStringLiteral("2.4"));
    EXPECT_TRUE(read.cells.value(QStringLiteral("D3")).number);
}

// Printed as it stands, the workbook cuts no name and no header: every column is as wide as its
// longest text below the title, the title and the header row are bold and the pupils' rows not.
TEST(ExportFiles, TheWorkbookColumnsFitTheirTextsAndTheHeaderRowIsBold)
{
    ClassSheet sheet;
    test::ReadWorkbook read;
    ASSERT_NO_FATAL_FAILURE(writeAndReadRichClass(sheet, read));
    const QList<SheetCell>& header = sheet.rows[ClassSheet::headerRow];
    for (qsizetype c = 0; c < header.size(); ++c) {
        const QString column = columnName(c);
        qsizetype longest = 0;
        for (qsizetype r = ClassSheet::headerRow; r < sheet.rows.size(); ++r) {
            // A row shorter than the header counts as empty in the columns it lacks.
            const SheetCell& cell = sheet.rows[r].value(c, QString());
            const auto* text = std::get_if<QString>(&cell);
            longest = std::max(longest, text != nullptr ? text->size() : std::get<Decimal>(cell).toString().size());
        }
        // Column widths in a workbook are measured in characters, so they can be compared with
        // text lengths. A column without a width reads as 0 and fails.
        EXPECT_GE(read.columnWidths.value(int(c)), double(longest)) << column.toStdString();
        EXPECT_TRUE(read.cells.value(column + QStringLiteral("2")).bold) << column.toStdString();
    }
    EXPECT_GE(read.columnWidths.value(0), double(QStringLiteral("Adler, Bert").size()));
    EXPECT_TRUE(read.cells.value(QStringLiteral("A1")).bold);
    EXPECT_FALSE(read.cells.value(QStringLiteral("A3")).bold);
    EXPECT_FALSE(read.cells.value(QStringLiteral("D3")).bold);
    // The title runs on into the empty cells beside it and widens no column.
    EXPECT_LT(read.columnWidths.value(0), double(std::get<QString>(sheet.rows[0][0]).size()));
}

TEST(ExportFiles, NamesTheWorkbookFormatWouldRefuseStillMakeAFile)
{
    // Workbook programs refuse empty sheet names, names over 31 characters, an apostrophe at
    // either end and characters such as brackets, colon and question mark. In the fourth name the
    // emoji takes two UTF-16 units, the 31st and 32nd, so a plain cut after 31 would split it in
    // half.
    for (const QString& name : {QStringLiteral("'"), QString(), QStringLiteral("Förderkurs 'Lesen'"),
                                QString(30, u'x') + QStringLiteral("😀 und mehr"), QStringLiteral("[Q1]: Bio?")}) {
        test::ClassSheetFixture f;
        f.config.schoolClass.name = name;
        const std::optional<QByteArray> bytes = encodeXlsx(ExportService::buildClassExcel(f.config));
        ASSERT_TRUE(bytes.has_value()) << name.toStdString();
        const test::ReadWorkbook read = test::readWorkbook(*bytes);
        // The expected name comes from exportSheetName itself. This checks that the file carries
        // that name and can be read, not how the rule forms it.
        EXPECT_EQ(read.sheetName, exportSheetName(name)) << name.toStdString();
        EXPECT_EQ(read.cells.value(QStringLiteral("A1")).text,
                  QStringLiteral("Klasse ") + name + QStringLiteral(" – Gesamtjahr"));
    }
}

// Heights: 12 points per started 100 points of text width (a character is 5 points wide).
double fakeMeasure(const QString& text, double width, bool)
{
    // 200 characters are 1000 points wide; in a column of 100 points that makes 10 lines and a
    // height of 120. An empty text still counts as one line. The third parameter has no effect
    // here.
    const double textWidth = 5.0 * double(text.size());
    return 12.0 * std::max(1.0, std::ceil(textWidth / width));
}

TEST(ChecklistLayout, ColumnsSplitTheWidthAndRowsFlowOverPagesUnderTheirHeader)
{
    const ChecklistGeometry geometry;
    const QList<double> two = checklistColumnWidths(2, geometry);
    ASSERT_EQ(two.size(), 2);
    // The number column has a fixed width of 25 points, and the name column takes the rest when
    // there are no others.
    EXPECT_DOUBLE_EQ(two[0], 25);
    EXPECT_NEAR(two[1], geometry.contentWidth() - 25, 1e-9);
    const QList<double> five = checklistColumnWidths(5, geometry);
    ASSERT_EQ(five.size(), 5);
    // With more columns the name gets three times the width of the column after it, and together
    // they still fill the content width.
    EXPECT_DOUBLE_EQ(five[1], 3 * five[2]);
    EXPECT_NEAR(std::accumulate(five.begin(), five.end(), 0.0), geometry.contentWidth(), 1e-9);

    QList<QStringList> rows;
    for (int i = 1; i <= 60; ++i) {
        rows.append({QString::number(i), QStringLiteral("Name ") + QString::number(i), QString(), QString()});
    }
    rows[10][1] = QString(200, u'x');  // wraps to several lines
    const ChecklistLayout layout = layoutChecklist({"Nr.", "Name", "A", "B"}, rows, geometry, &fakeMeasure);
    ASSERT_GE(layout.pages.size(), 2);
    QList<int> placed;
    for (const QList<ChecklistRowPlacement>& page : layout.pages) {
        ASSERT_FALSE(page.isEmpty());
        // Row -1 marks the header, which opens each page at the top of the table.
        EXPECT_EQ(page.first().row, -1);
        EXPECT_DOUBLE_EQ(page.first().top, geometry.tableTop());
        // Starts behind the header, so placed collects just the pupils' rows. A row has to begin
        // exactly where the one above it ends and must not reach below the table's bottom edge;
        // the tiny allowance absorbs floating-point error.
        for (qsizetype i = 1; i < page.size(); ++i) {
            EXPECT_DOUBLE_EQ(page[i].top, page[i - 1].top + page[i - 1].height);
            EXPECT_LE(page[i].top + page[i].height, geometry.tableBottom() + 1e-9);
            placed.append(page[i].row);
        }
    }
    QList<int> all(60);
    std::iota(all.begin(), all.end(), 0);
    // Index 0 to 59 in order and once each: a row lost, doubled or swapped at a page break would
    // show here.
    EXPECT_EQ(placed, all);
    // The long name is taller than a one-line row.
    const auto heightOf = [&](int row) {
        for (const auto& page : layout.pages) {
            for (const ChecklistRowPlacement& placement : page) {
                if (placement.row == row) {
                    return placement.height;
                }
            }
        }
        // A row that was not placed has height 0, which fails the comparison with the minimum
        // height below.
        return 0.0;
    };
    EXPECT_GT(heightOf(10), heightOf(9));
    EXPECT_DOUBLE_EQ(heightOf(9), geometry.minRowHeight);

    // Without rows there is still one page, and it holds the header alone.
    const ChecklistLayout empty = layoutChecklist({"Nr.", "Name"}, {}, geometry, &fakeMeasure);
    ASSERT_EQ(empty.pages.size(), 1);
    EXPECT_EQ(empty.pages.first().size(), 1);
    EXPECT_EQ(empty.columnWidths.size(), 2);
}

// A test calls make first, which fills path, text and pages for the checks that follow. The
// temporary folder belongs to one test and is removed together with its files afterwards.
class ChecklistPdfTest : public ::testing::Test
{
protected:
    // Writes the document and reads it back with poppler's tools.
    void make(const ChecklistDocument& document)
    {
        const QByteArray bytes = paintChecklistPdf(document, ChecklistFonts{});
        path = folder.filePath(QStringLiteral("liste.pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered; the programs below would otherwise find an
        // incomplete file.
        file.close();
        // The option -layout keeps the columns side by side as on the page, so a table row can be
        // matched as one line. The dash sends the text to standard output.
        text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        const QRegularExpressionMatch pagesLine =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {path}));
        // Without a "Pages:" line the count is 0, which the tests' page checks do not accept.
        pages = pagesLine.hasMatch() ? pagesLine.captured(1).toInt() : 0;
    }

    QTemporaryDir folder;
    QString path;
    QString text;
    int pages = 0;
};

TEST_F(ChecklistPdfTest, SixtyPupilsFlowOverPagesEachWithTheHeaderAndTheTableTitles)
{
    ChecklistDocument document{QStringLiteral("5a"),
                               QStringLiteral("30.09.2026"),
                               {QStringLiteral("HA erledigt"), QStringLiteral("Unterschrift")},
                               {}};
    for (int i = 1; i <= 60; ++i) {
        // The number is padded to two digits, so the first pupil is Schüler01. That keeps it
        // distinct from the plain row number 1 in front of it.
        document.names.append(QStringLiteral("Schüler%1, Vorname").arg(i, 2, 10, QChar(u'0')));
    }
    // Too long for one line of the name column, so the last row has to wrap.
    document.names[59] =
        QStringLiteral("Sehr-Langer-Doppelname-Mit-Vielen-Teilen-Und-Noch-Mehr-Teilen, Maximiliane-Alexandra");
    make(document);
    ASSERT_GE(pages, 2);
    // pdftotext ends a page with a form feed; skipping empty parts drops the empty piece after the
    // last one.
    const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    for (const QString& page : pageTexts) {
        EXPECT_TRUE(page.contains(QStringLiteral("Klassenliste: 5a")));
        EXPECT_TRUE(page.contains(QStringLiteral("Stand: 30.09.2026")));
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("Nr\\.\\s+Name\\s+HA erledigt\\s+Unterschrift")).match(page).hasMatch())
            << page.left(400).toStdString();
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b1\\s+Schüler01, Vorname")).match(text).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b60\\b")).match(text).hasMatch());
    EXPECT_TRUE(text.contains(QStringLiteral("Sehr-Langer")));
    // Wrapped inside its cell: the end of the long name is on the page too.
    EXPECT_TRUE(text.contains(QStringLiteral("Alexandra")));

    const QString fonts = run(QStringLiteral("pdffonts"), {path});
    // pdffonts prints one font per line with yes or no columns after the name; a Roboto line must
    // contain a yes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Roboto\\S*\\s.*\\byes\\b")).match(fonts).hasMatch())
        << fonts.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Roboto-?Bold")).match(fonts).hasMatch()) << fonts.toStdString();

    // Every page renders, and its 32-point margins stay blank.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), path,
                                     folder.filePath(QStringLiteral("seite"))});
    const QStringList images = QDir(folder.path()).entryList({QStringLiteral("seite*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(images.size(), pages);
    for (const QString& name : images) {
        const QImage image(folder.filePath(name));
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // At 72 dots per inch a pixel is one point, so 595 is the width of an A4 page and the
        // limits below can be read as points.
        EXPECT_NEAR(image.width(), 595, 1);
        int inked = 0;
        int marginInk = 0;
        int rightBorderInk = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Near-white pixels count as blank, so faint smoothing at the edge of a glyph or
                // line is not taken for ink.
                if (qGray(image.pixel(x, y)) < 250) {
                    // On an image 595 pixels wide this looks at the columns 561 to 563, around the
                    // right edge of the table 32 points from the paper's edge.
                    ++inked;
                    // Dark, as the other borders: half a line cut away by a clip only shades it.
                    rightBorderInk +=
                        x >= image.width() - 34 && x < image.width() - 31 && qGray(image.pixel(x, y)) < 128;
                    // Uses 31 instead of 32, which leaves one pixel for a border line that is
                    // drawn on the edge of the margin and spreads to both sides of it.
                    const bool inMargin = x < 31 || y < 31 || x >= image.width() - 31 || y >= image.height() - 31;
                    marginInk += inMargin ? 1 : 0;
                }
            }
        }
        // Shows that the page was really drawn, since a blank image would pass the margin check as
        // well.
        EXPECT_GT(inked, 1000) << name.toStdString();
        EXPECT_EQ(marginInk, 0) << name.toStdString();
        // The table's right border runs down the rows (a clip on the edge once cut it away).
        EXPECT_GT(rightBorderInk, 100) << name.toStdString();
    }
}

TEST_F(ChecklistPdfTest, NoPupilsAndNoExtraColumnGiveOnePageWithNrAndNameOnly)
{
    // The two empty lists are the extra columns and the names.
    make(ChecklistDocument{QStringLiteral("Förderkurs"), QStringLiteral("01.02.2027"), {}, {}});
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Klassenliste: Förderkurs")));
    // Nothing but white space may follow "Name" on its line, so a title of a further column would
    // fail the match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Nr\\.\\s+Name\\s*\\n")).match(text).hasMatch())
        << text.toStdString();
}

}  // namespace
}  // namespace sorvantik
