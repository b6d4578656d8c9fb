/*
 * Checks the full account export, one zip with a workbook per class, a JSON data file and a
 * readme. Test data is built in memory, packed by buildFullExportZipBytes and opened again, partly
 * with the test readers and partly with external programs, unzip and LibreOffice. The expected
 * workbook contents are not written out here: they come from the same sheet builder that the
 * single class export uses, so both exports are held to the same cells. Order, time stamps,
 * failures and awkward class names have tests of their own.
 */
#include "app/features/export/export_service.h"
#include "app/features/export/export_names.h"
#include "app/features/export/full_export_archive.h"
#include "app/features/export/full_export_json.h"
#include "app/features/export/full_export_names.h"
#include "app/features/export/tests/full_export_fixture.h"
#include "app/features/export/tests/xlsx_reader.h"
#include "app/features/export/tests/zip_entries.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/core/school_year/school_year_config_set.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::ArchiveEntry;
using test::entriesOf;
using test::namesOf;

// Turns a zero-based column into its spreadsheet letters. There is no letter for zero, hence the
// minus one in each round: column 27 starts with n = 28, gives B, goes on with n = 1, gives A, and
// the result is "AB".
QString columnName(qsizetype column)
{
    QString name;
    for (qsizetype n = column + 1; n > 0; n = (n - 1) / 26) {
        name.prepend(QChar(u'A' + char16_t((n - 1) % 26)));
    }
    return name;
}

// The class's whole-year sheet as the class exports build it.
ClassSheet wholeYearSheet(const FullExportData& data, const ClassExportBundle& bundle)
{
    // The period limits depend on the school year, so the class's own year is looked up in the
    // validated set. The comma must match the separator given to the archive builder, or texts
    // with decimals would differ.
    const SchoolYearConfigSet years = SchoolYearConfigSet::validated(data.bounds, data.country);
    return ExportService::buildClassExcel(
        periodBuildConfig(bundle.schoolClass, bundle.lists, 0, years.of(bundle.schoolClass.schoolYear).config,
                          DecimalSeparator::comma, Terminology::forCountry(data.country)));
}

// Compares in both directions: each expected cell is looked up in the workbook, and the final
// count catches cells the sheet does not have. A fatal assertion in here ends this helper, not the
// calling test.
void expectWorkbookHoldsSheet(const QByteArray& bytes, const ClassSheet& sheet, const QString& what)
{
    const test::ReadWorkbook read = test::readWorkbook(bytes);
    ASSERT_TRUE(read.error.isEmpty()) << what.toStdString() << ": " << read.error.toStdString();
    EXPECT_EQ(read.sheetName, sheet.name) << what.toStdString();
    qsizetype cells = 0;
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
            // Rows are counted from 1 in a cell reference, so r = 0 and c = 0 give "A1".
            const QString ref = columnName(c) + QString::number(r + 1);
            const test::ReadCell cell = read.cells.value(ref);
            if (const auto* text = std::get_if<QString>(&sheet.rows[r][c]); text != nullptr && text->isEmpty()) {
                // An empty text is an empty cell: a day without an entry.
                EXPECT_FALSE(read.cells.contains(ref)) << what.toStdString() << " " << ref.toStdString();
                continue;
            }
            ++cells;
            if (const auto* text = std::get_if<QString>(&sheet.rows[r][c])) {
                EXPECT_EQ(cell.text, *text) << what.toStdString() << " " << ref.toStdString();
            } else {
                EXPECT_TRUE(cell.number) << what.toStdString() << " " << ref.toStdString();
                // Numbers are compared by value, because the same number can be written in
                // different ways in the file.
                EXPECT_DOUBLE_EQ(cell.text.toDouble(), std::get<Decimal>(sheet.rows[r][c]).toDouble())
                    << what.toStdString() << " " << ref.toStdString();
            }
        }
    }
    EXPECT_EQ(read.cells.size(), cells) << what.toStdString();
}

// 5a of the small account, and 6b (24/25) with a pupil and a grade of its own.
FullExportData twoClasses()
{
    // The tests rely on the order: 5a is at index 0, 6b is appended at index 1.
    FullExportData data = test::smallExport();
    ClassExportBundle sixB = test::emptyClass(QStringLiteral("c2"), QStringLiteral("6b"), QStringLiteral("24/25"));
    sixB.lists.students = {StudentEntity{QStringLiteral("s-cleo"),
                                         QStringLiteral("c2"),
                                         QStringLiteral("Cleo"),
                                         QStringLiteral("Anders"),
                                         std::nullopt,
                                         {}}};
    GradeEntity dayGrade;
    dayGrade.id = QStringLiteral("g9");
    dayGrade.studentId = QStringLiteral("s-cleo");
    dayGrade.date = CalendarDay::of(2025, 3, 4);
    dayGrade.value = Decimal::parse(u"1.5");
    sixB.lists.grades = {dayGrade};
    data.classes.append(sixB);
    return data;
}

// Returns the path even after a failure, so the call can stand inside an argument list; the
// failure is recorded and the test continues. The file is closed when the function returns, before
// another program opens it.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
    return path;
}

// The fields of one CSV line: "," between fields, '"' around a field that holds either.
QStringList csvFields(const QString& line)
{
    // Starts with one empty field, to which characters are added until a comma outside quotes
    // opens the next. A doubled quote inside quotes is one literal quote, so the line "a""b",c
    // gives the fields a"b and c.
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            fields.last() += u'"';
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    // Drops empty fields at the end, because a short row such as the title is filled up with
    // commas to the width of the table: Titel,,, becomes one field. At least one field is kept,
    // even for an empty line.
    while (fields.size() > 1 && fields.last().isEmpty()) {
        fields.removeLast();
    }
    return fields;
}

// An exit code of -1 stands for a program that did not start, ran too long or crashed, so a
// comparison with 0 covers these cases too.
struct Ran
{
    int exitCode = -1;
    QString output;
};

// Runs a program to its end and returns its exit code with standard output and error in one text,
// which the tests print when a check fails.
Ran run(const QString& program, const QStringList& arguments, const QString& home = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!home.isEmpty()) {
        // Starts from the full system environment and replaces HOME alone, so that the program
        // still finds its search path and libraries.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    // Waits for up to three minutes. After that the process is killed and waited for once more, so
    // that it has ended before its QProcess object is destroyed.
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

TEST(FullExportArchive, TheArchiveHoldsEachWorkbookThenTheDataFileThenTheReadme)
{
    const FullExportData data = twoClasses();
    const QList<ArchiveEntry> entries = entriesOf(buildFullExportZipBytes(data, DecimalSeparator::comma));
    // Fatal, because the checks below pick entries by index. The names also show the replacement
    // of special characters: 24/25 becomes the folder 24_25.
    ASSERT_EQ(namesOf(entries),
              (QStringList{QStringLiteral("24_25/Noten_5a_Mathe.xlsx"), QStringLiteral("24_25/Noten_6b.xlsx"),
                           QStringLiteral("daten.json"), QStringLiteral("README.txt")}));
    expectWorkbookHoldsSheet(entries[0].bytes, wholeYearSheet(data, data.classes[0]), QStringLiteral("5a"));
    expectWorkbookHoldsSheet(entries[1].bytes, wholeYearSheet(data, data.classes[1]), QStringLiteral("6b"));
    EXPECT_EQ(entries[2].bytes, encodeFullExportJson(buildFullExportJson(data)));

    const QString readme = QString::fromUtf8(entries[3].bytes);
    // The readme is pinned by its length in UTF-16 units and by the hash of its UTF-8 bytes. Any
    // change to its wording, even a single space, needs both values renewed.
    EXPECT_EQ(readme.size(), 1576);
    EXPECT_EQ(QCryptographicHash::hash(entries[3].bytes, QCryptographicHash::Sha256).toHex(),
              QByteArray("ae7d90bd75f66600151f876f87efd2da0a34c3549c499fa305279f86e1d0519b"));
}

TEST(FullExportArchive, AnAccountWithoutClassesHoldsOnlyTheDataFileAndTheReadme)
{
    FullExportData data = test::smallExport();
    data.classes.clear();
    const QList<ArchiveEntry> entries = entriesOf(buildFullExportZipBytes(data, DecimalSeparator::comma));
    EXPECT_EQ(namesOf(entries), (QStringList{QStringLiteral("daten.json"), QStringLiteral("README.txt")}));
}

TEST(FullExportArchive, AClassTheWriterMakesNothingOfHasNoWorkbookButStaysInTheDataFile)
{
    const FullExportData data = twoClasses();
    // Stands in for the workbook writer and returns nothing for one sheet. It compares the sheet
    // name, which includes the subject, while the data file below holds the class name as plain
    // "5a".
    const DatedWorkbookEncoder skipFiveA = [](const ClassSheet& sheet, Instant) -> std::optional<QByteArray> {
        if (sheet.name == u"5a Mathe") {
            return std::nullopt;
        }
        return QByteArray("xlsx");
    };
    const QList<ArchiveEntry> entries = entriesOf(buildFullExportZipBytes(data, DecimalSeparator::comma, skipFiveA));
    ASSERT_EQ(namesOf(entries), (QStringList{QStringLiteral("24_25/Noten_6b.xlsx"), QStringLiteral("daten.json"),
                                             QStringLiteral("README.txt")}));
    EXPECT_TRUE(entries[1].bytes.contains("\"name\": \"5a\""));
}

// A bad label is treated more strictly than a writer without a result: the builder throws, and the
// caller gets no archive, although the first class is in order.
TEST(FullExportArchive, AClassWhoseSchoolYearIsNotALabelFailsTheWholeArchive)
{
    FullExportData data = twoClasses();
    data.classes[1].schoolClass.schoolYear = QStringLiteral("2024");
    EXPECT_ANY_THROW(buildFullExportZipBytes(data, DecimalSeparator::comma));
}

TEST(FullExportArchive, TwoBuildsOfTheSameDataAreByteIdenticalAndDatedAtTheExport)
{
    const FullExportData data = twoClasses();
    const QByteArray first = buildFullExportZipBytes(data, DecimalSeparator::comma);
    const QByteArray second = buildFullExportZipBytes(data, DecimalSeparator::comma);
    EXPECT_EQ(first, second);

    // Entry times are compared in whole seconds, so any fraction of the export time is left out.
    const std::time_t exported = std::time_t(data.exportedAt.epochSeconds());
    const std::time_t now = std::time(nullptr);
    for (const ArchiveEntry& entry : entriesOf(first)) {
        EXPECT_EQ(entry.modified, exported) << entry.name.toStdString();
        if (!entry.name.endsWith(QStringLiteral(".xlsx"))) {
            continue;
        }
        // Inside a workbook nothing carries the time of the build.
        for (const ArchiveEntry& part : entriesOf(entry.bytes)) {
            // A part stamped with the build time would be at most moments old; requiring more than
            // 86400 seconds, one day, rules that out on any run. The core properties carry the
            // export time in UTC instead, 05:45:12Z for 07:45:12 in German summer time.
            EXPECT_LT(part.modified, now - 86400) << part.name.toStdString();
            if (part.name == u"docProps/core.xml") {
                EXPECT_TRUE(part.bytes.contains("2026-09-30T05:45:12Z")) << part.bytes.toStdString();
            }
        }
    }
}

// Classes whose ids came from another device: dots, slashes, umlauts, and ids alike in their
// first eight characters.
FullExportData hostileClasses()
{
    FullExportData data = test::smallExport();
    // The names collide once special characters become underscores: 7-a, 7 a and 7/a all turn into
    // 7_a, and 8a appears twice. The ids that could tell the classes apart are awkward themselves.
    data.classes = {test::emptyClass(QStringLiteral("../../x"), QStringLiteral("7-a"), QStringLiteral("24/25")),
                    test::emptyClass(QStringLiteral("a/b"), QStringLiteral("7 a"), QStringLiteral("24/25")),
                    test::emptyClass(QStringLiteral("üüüüüüüüü"), QStringLiteral("7/a"), QStringLiteral("24/25")),
                    test::emptyClass(QStringLiteral("abcdefgh-1"), QStringLiteral("8a"), QStringLiteral("24/25")),
                    test::emptyClass(QStringLiteral("abcdefgh-2"), QStringLiteral("8a"), QStringLiteral("24/25")),
                    test::emptyClass(QStringLiteral("/etc/x"), QStringLiteral("../.."), QStringLiteral("24/25"))};
    return data;
}

TEST(FullExportArchive, UnzipFindsNoErrorsAndUnpacksEveryFileInsideItsFolder)
{
    const struct
    {
        const char* name;
        FullExportData data;
        // Workbooks plus the data file and the readme: 2 + 2 = 4 and 6 + 2 = 8.
        int files;
    } cases[] = {{"two classes", twoClasses(), 4}, {"hostile ids", hostileClasses(), 8}};
    for (const auto& c : cases) {
        QTemporaryDir root;
        const QString zip = writeFile(root.filePath(QStringLiteral("export.zip")),
                                      buildFullExportZipBytes(c.data, DecimalSeparator::comma));
        // The -t option makes unzip test the stored entries against their checksums without
        // writing them.
        const Ran tested = run(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
        EXPECT_EQ(tested.exitCode, 0) << c.name << tested.output.toStdString();
        EXPECT_TRUE(tested.output.contains(QStringLiteral("No errors detected"))) << c.name;

        const QString into = root.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(into));
        const Ran unpacked = run(QStringLiteral("unzip"), {QStringLiteral("-q"), zip, QStringLiteral("-d"), into});
        EXPECT_EQ(unpacked.exitCode, 0) << c.name << unpacked.output.toStdString();
        int inside = 0;
        // Searches the whole temporary folder, not just the target, so a file that landed one
        // level too high is found and fails the path check. One that went further up, or that
        // overwrote another, is missing from the count.
        for (QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = QFileInfo(it.next()).canonicalFilePath();
            if (path == QFileInfo(zip).canonicalFilePath()) {
                continue;
            }
            // Canonical paths are used on both sides because the temporary folder may itself be
            // reached through a link. The added slash stops a sibling such as "out2" from passing
            // as "out".
            EXPECT_TRUE(path.startsWith(QFileInfo(into).canonicalFilePath() + u'/')) << c.name << path.toStdString();
            ++inside;
        }
        EXPECT_EQ(inside, c.files) << c.name;
    }
}

// LibreOffice reads each workbook as the class's whole-year sheet (skipped without LibreOffice).
TEST(FullExportArchive, LibreOfficeReadsEachWorkbookAsTheClassesWholeYearSheet)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    const FullExportData data = twoClasses();
    QTemporaryDir root;
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                          root.filePath(QStringLiteral("csv"))};
    for (const ArchiveEntry& entry : entriesOf(buildFullExportZipBytes(data, DecimalSeparator::comma))) {
        if (entry.name.endsWith(QStringLiteral(".xlsx"))) {
            // The folder of the entry is dropped and all workbooks lie side by side, which works
            // because the two classes have different file names.
            arguments.append(writeFile(root.filePath(QFileInfo(entry.name).fileName()), entry.bytes));
        }
    }
    // LibreOffice gets an empty home of its own, so it creates its profile there and leaves the
    // user's settings out of the result.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("home"))));
    const Ran converted = run(soffice, arguments, root.filePath(QStringLiteral("home")));
    ASSERT_EQ(converted.exitCode, 0) << converted.output.toStdString();

    for (const ClassExportBundle& bundle : data.classes) {
        const ClassSheet sheet = wholeYearSheet(data, bundle);
        // The converter keeps the base name of the workbook, so the class 5a Mathe is expected as
        // Noten_5a_Mathe.csv.
        QFile csv(root.filePath(QStringLiteral("csv/Noten_") + exportSafeName(classTitle(bundle.schoolClass))
                                + QStringLiteral(".csv")));
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << csv.fileName().toStdString() << converted.output.toStdString();
        // Skipping empty parts removes the piece after the last line break, which would otherwise
        // count as an extra row.
        const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), sheet.rows.size()) << bundle.schoolClass.name.toStdString();
        for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
            const QStringList fields = csvFields(lines[r].trimmed());
            // Fatal, since the loop below uses the same index for the fields and for the cells of
            // the row.
            ASSERT_EQ(fields.size(), sheet.rows[r].size()) << lines[r].toStdString();
            for (qsizetype c = 0; c < fields.size(); ++c) {
                if (const auto* text = std::get_if<QString>(&sheet.rows[r][c])) {
                    EXPECT_EQ(fields[c], *text) << lines[r].toStdString();
                } else {
                    // The number as the profile's locale writes it, with "." or ",".
                    EXPECT_DOUBLE_EQ(QString(fields[c]).replace(u',', u'.').toDouble(),
                                     std::get<Decimal>(sheet.rows[r][c]).toDouble())
                        << lines[r].toStdString();
                }
            }
        }
    }
}

}  // namespace
}  // namespace sorvantik
