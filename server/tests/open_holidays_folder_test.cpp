/*
 * Checks how a folder of CSV files becomes a HolidayCatalog, and how a faulty folder is refused. A
 * fixture writes a small valid data set into a temporary folder; the tests read it whole and
 * compare what the catalog returns for a region in 2026, flattened to strings. The failure cases
 * start from the same valid set and replace a single file before reading, so the expected reason
 * can only come from that file. The last test reads the real data set instead of the fixture.
 */
#include "server/holidays/open_holidays_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvantik::server {
namespace {

// A small data set in the published layout, written file by file.
class DataSetFolder
{
public:
    // The files differ on purpose in line endings, column order and optional columns: Tags stands
    // before Name in the public file, after Subdivisions in the BY file and is absent from the MV
    // file. Columns therefore have to be found by their header, not by position.
    DataSetFolder()
    {
        // The literal is split after the byte order mark because a hex escape takes in every hex
        // digit that follows, and the C of "Country" is one. The three districts have no IsoCode
        // and hang on BY through Parent.
        write("de/subdivisions.csv", "\xEF\xBB\xBF"
                                     "Country;Code;IsoCode;ShortName;Category;Name;OfficialLanguages;Parent;Groups\n"
                                     "DE;DE-BY;DE-BY;BY;DE Bundesland;DE Bayern,EN Bavaria;DE;;\n"
                                     "DE;DE-MV;DE-MV;MV;DE Bundesland;DE Mecklenburg-Vorpommern;DE;;\n"
                                     "DE;DE-BY-A;;BY-A;DE Bezirk;DE Oberland;DE;BY;\n"
                                     "DE;DE-BY-B;;BY-B;DE Bezirk;DE Unterland;DE;BY;\n"
                                     "DE;DE-BY-C;;BY-C;DE Bezirk;DE Mittelland;DE;BY;\n");
        write("de/groups.csv", "Country;Code;ShortName;Category;Name;OfficialLanguages\n"
                               "DE;DE-MV-ABS;MV-ABS;DE Schulart;DE Allgemeinbildende Schulen;DE\n"
                               "DE;DE-MV-BBS;MV-BBS;DE Schulart;DE Berufliche Schulen;DE\n");
        // Row 1 names no subdivision and is expected in both regions. An empty EndDate stands for
        // a single day.
        write("de/holidays/holidays.public.csv",
              "Id;Country;StartDate;EndDate;Type;RegionalScope;Tags;Name;Subdivisions\r\n"
              "1;DE;2026-10-03;;Public;National;;DE Tag der Deutschen Einheit,EN German Unity Day;\r\n"
              "2;DE;2026-01-06;;Public;Regional;;DE Heilige Drei Könige,EN Epiphany;BY\r\n"
              "3;DE;2026-08-08;;Public;Regional;;DE Friedensfest,EN Peace Festival;BY-A\r\n"
              "4;DE;2026-11-01;;Optional;Regional;;DE Allerheiligen;BY\r\n");
        // Row 5 lists the English name first, so the German one has to be picked by its language
        // code. Rows 6 and 7 share start and name and differ in end, which shows which of them was
        // kept: 2026-09-14 is expected, not 2026-09-07. A comma inside a text is written %2C,
        // since a plain comma separates the languages.
        write("de/holidays/holidays.school.by.csv",
              "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions;Tags;Comment\n"
              "5;DE;2026-05-26;2026-06-05;School;Regional;EN Pentecost,DE Pfingstferien;BY;;\n"
              "6;DE;2026-08-03;2026-09-14;School;Regional;DE Sommerferien;BY;;\n"
              "7;DE;2026-08-03;2026-09-07;School;Regional;DE Sommerferien;BY;Exception;DE Inseln%2C Halligen\n"
              "8;DE;2026-11-02;2026-11-06;School;Regional;DE Herbstferien;BY-A,BY-B;;\n"
              "9;DE;2026-11-09;2026-11-13;School;Regional;DE Herbstferien;BY-C;;DE Mittelland%2C Süd\n"
              "10;DE;2026-09-15;;BackToSchool;Regional;DE Schulbeginn;BY;;\n");
        // This file names school types in Groups and has no Subdivisions column. Rows 13 and 14
        // give the same dates in two rows, one per type, while row 15 lists both types in one
        // cell; both forms must end as one holiday without parentheses.
        write("de/holidays/holidays.school.mv.csv",
              "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Groups\n"
              "11;DE;2026-07-13;2026-08-22;School;Regional;DE Sommerferien;MV-ABS\n"
              "12;DE;2026-07-13;2026-08-29;School;Regional;DE Sommerferien;MV-BBS\n"
              "13;DE;2026-10-19;2026-10-24;School;Regional;DE Herbstferien;MV-ABS\n"
              "14;DE;2026-10-19;2026-10-24;School;Regional;DE Herbstferien;MV-BBS\n"
              "15;DE;2026-11-26;;School;Regional;DE Zusätzlicher Ferientag;MV-ABS,MV-BBS\n");
    }

    QString path() const { return m_dir.path(); }

    // Creates the parent folders first, since opening a QFile does not. Truncate lets a later call
    // replace a file the constructor wrote, which the bad-row cases rely on. The return type has
    // to stay void for ASSERT_TRUE, and a failed open ends only this call, not the caller.
    void write(const QString& relative, const QByteArray& content) const
    {
        const QString file = QDir(m_dir.path()).filePath(relative);
        QDir().mkpath(QFileInfo(file).path());
        // The local QFile closes on return, which flushes the content before a test reads the
        // folder.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    }

private:
    // Deletes the folder and its files on destruction, so the fixture must live until the read is
    // done.
    QTemporaryDir m_dir;
};

// A catalog row reduced to the compared values, with dates as ISO text so that expectations can be
// written as literals.
struct Served
{
    QString start;
    QString end;
    QString type;
    QString name;
    bool operator==(const Served&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print rows when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const Served& row)
{
    return out << row.start.toStdString() << ".." << row.end.toStdString() << ' ' << row.type.toStdString() << ' '
               << row.name.toStdString();
}

// Keeps the order in which the catalog returns the rows, so the comparisons check the order as
// well as the content.
std::vector<Served> served(const HolidayCatalog& catalog, const char* country, const char* subdivision)
{
    std::vector<Served> rows;
    for (const HolidayRow& row : catalog.overlapping(QString::fromLatin1(country), QString::fromLatin1(subdivision),
                                                     QDate(2026, 1, 1), QDate(2026, 12, 31))) {
        rows.push_back({row.start.toString(Qt::ISODate), row.end.toString(Qt::ISODate), row.type, row.name});
    }
    return rows;
}

TEST(OpenHolidaysFolderTest, RegionsGetTheirOwnAndTheCountrysHolidaysWithPartsNamed)
{
    // Row 9 shows both additions at once: one district of three gives "Mittelland", and its
    // comment "Mittelland%2C Süd" follows after a semicolon with the comma decoded.
    const DataSetFolder data;
    const HolidayCatalog catalog = OpenHolidaysFolder::read(data.path());
    EXPECT_EQ(catalog.attribution(), OpenHolidaysFolder::attribution());
    // Pinned as a literal, because the comparison above would still hold if the text itself lost
    // the licence name.
    EXPECT_TRUE(catalog.attribution().contains(QStringLiteral("ODbL")));

    // German names; a one-day holiday ends on its start; Optional, BackToSchool and the rows tagged
    // Exception are left out; the public holiday of one district is not the region's; districts
    // named are the region's in parentheses (two of three as "ohne" the third).
    EXPECT_EQ(served(catalog, "DE", "DE-BY"),
              (std::vector<Served>{
                  {"2026-01-06", "2026-01-06", "public", "Heilige Drei Könige"},
                  {"2026-05-26", "2026-06-05", "school", "Pfingstferien"},
                  {"2026-08-03", "2026-09-14", "school", "Sommerferien"},
                  {"2026-10-03", "2026-10-03", "public", "Tag der Deutschen Einheit"},
                  {"2026-11-02", "2026-11-06", "school", "Herbstferien (ohne Mittelland)"},
                  {"2026-11-09", "2026-11-13", "school", "Herbstferien (Mittelland; Mittelland, Süd)"},
              }));
    // School types: a part of them is named, all of them are not; the same dates for every type
    // are served once.
    EXPECT_EQ(served(catalog, "DE", "DE-MV"),
              (std::vector<Served>{
                  {"2026-07-13", "2026-08-22", "school", "Sommerferien (Allgemeinbildende Schulen)"},
                  {"2026-07-13", "2026-08-29", "school", "Sommerferien (Berufliche Schulen)"},
                  {"2026-10-03", "2026-10-03", "public", "Tag der Deutschen Einheit"},
                  {"2026-10-19", "2026-10-24", "school", "Herbstferien"},
                  {"2026-11-26", "2026-11-26", "school", "Zusätzlicher Ferientag"},
              }));

    // What `import-holidays` stores reads back as the same catalog.
    const HolidayCatalog again = HolidayCatalog::parse(catalog.toJson());
    // Compared through the same query on both sides; the attribution is not part of the rows and
    // needs its own check.
    EXPECT_EQ(served(again, "DE", "DE-BY"), served(catalog, "DE", "DE-BY"));
    EXPECT_EQ(served(again, "DE", "DE-MV"), served(catalog, "DE", "DE-MV"));
    EXPECT_EQ(again.attribution(), catalog.attribution());
}

TEST(OpenHolidaysFolderTest, ABadRowIsNamedWithFileAndLineAndNothingIsTaken)
{
    const struct
    {
        const char* what;
        const char* file;
        QByteArray content;
        // A part of the expected message, not the whole: some cases leave out the file and give
        // only the line.
        const char* reason;
    } cases[] = {
        {"a field short", "de/holidays/holidays.school.by.csv",
         "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\n"
         "1;DE;2026-05-26;2026-06-05;School;Regional;DE Pfingstferien;BY\n"
         "2;DE;2026-08-03;2026-09-14;School;Regional;DE Sommerferien\n",
         "de/holidays/holidays.school.by.csv, Zeile 3: 7 Felder statt 8"},
        {"no date", "de/holidays/holidays.school.by.csv",
         "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\r\n"
         "\r\n"
         "1;DE;2026-02-30;2026-06-05;School;Regional;DE Pfingstferien;BY\r\n",
         "de/holidays/holidays.school.by.csv, Zeile 3: StartDate ist kein Datum"},
        {"reversed", "de/holidays/holidays.public.csv",
         "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\n"
         "1;DE;2026-06-05;2026-05-26;Public;Regional;DE Tag;\n",
         "de/holidays/holidays.public.csv, Zeile 2: StartDate liegt nach EndDate"},
        {"an unknown region", "de/holidays/holidays.school.by.csv",
         "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\n"
         "1;DE;2026-05-26;2026-06-05;School;Regional;DE Pfingstferien;XY\n",
         "Zeile 2: unbekanntes Gebiet \"XY\""},
        {"another country", "de/holidays/holidays.school.by.csv",
         "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\n"
         "1;AT;2026-05-26;2026-06-05;School;Regional;DE Pfingstferien;BY\n",
         "Zeile 2: Country ist \"AT\" statt DE"},
        {"no name", "de/holidays/holidays.school.by.csv",
         "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\n"
         "1;DE;2026-05-26;2026-06-05;School;Regional;;BY\n",
         "Zeile 2: Name ist leer"},
        {"a column missing", "de/holidays/holidays.school.by.csv",
         "Id;Country;StartDate;Type;Name\n1;DE;2026-05-26;School;DE Pfingstferien\n",
         "de/holidays/holidays.school.by.csv, Zeile 1: die Spalte EndDate fehlt"},
        {"not UTF-8", "de/holidays/holidays.school.by.csv",
         "Id;Country;StartDate;EndDate;Type;RegionalScope;Name;Subdivisions\n"
         "1;DE;2026-05-26;2026-06-05;School;Regional;DE Pfingstferien\xFF;BY\n",
         "Zeile 2: kein gültiges UTF-8"},
        {"a region code of another country", "de/subdivisions.csv",
         "Country;Code;IsoCode;ShortName;Category;Name;OfficialLanguages;Parent;Groups\n"
         "DE;DE-BY;AT-1;BY;DE Bundesland;DE Bayern;DE;;\n",
         "de/subdivisions.csv, Zeile 2: IsoCode \"AT-1\""},
        {"too large", "de/holidays/holidays.school.by.csv", QByteArray(OpenHolidaysFolder::kMaxFileBytes + 1, 'x'),
         "größer als 4 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new valid folder for each case, so one case's broken file cannot affect the next.
        const DataSetFolder data;
        data.write(QString::fromLatin1(c.file), c.content);
        try {
            OpenHolidaysFolder::read(data.path());
            // Reached only if the read returns. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "taken";
        } catch (const HolidayDataError& error) {
            // The reason is decoded as UTF-8 because some of the messages contain umlauts.
            EXPECT_TRUE(error.reason().contains(QString::fromUtf8(c.reason))) << error.reason().toStdString();
        }
    }
    // An empty folder can be asked about without an exception, but reading it must throw rather
    // than give an empty catalog.
    const QTemporaryDir empty;
    EXPECT_FALSE(OpenHolidaysFolder::isDataSet(empty.path()));
    EXPECT_THROW(OpenHolidaysFolder::read(empty.path()), HolidayDataError);
}

// The data set shipped with the server, as published.
TEST(OpenHolidaysFolderTest, TheShippedDataSetReadsWhole)
{
    // The macro has to expand to a string literal, as QStringLiteral takes nothing else.
    const HolidayCatalog catalog = OpenHolidaysFolder::read(QStringLiteral(SORVANTIK_HOLIDAY_DATA_DIR));
    // 51 regions and 3 countries.
    EXPECT_EQ(catalog.regionCount(), 54);
    // A lower bound, so the data may gain or lose rows without breaking the test as long as more
    // than 4000 remain.
    EXPECT_GT(catalog.rowCount(), 4000);
}

}  // namespace
}  // namespace sorvantik::server
