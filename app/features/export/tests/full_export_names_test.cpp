/*
 * Checks the names used in the export archive and which rows a choice of school years keeps.
 * classArchiveFileNames() maps the id of a class to its path, and fullExportFileName() puts the
 * chosen years and a time stamp into the archive name. FullExportService::filterByYears() is
 * called without a service object and cuts prepared data down to the years. The tests run on plain
 * values from the fixture and need no database.
 */
#include "app/features/export/full_export_names.h"
#include "app/features/export/full_export_service.h"
#include "app/features/export/tests/full_export_fixture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Reads id and year as UTF-8, since some ids below hold ü and ß. Only the class entity of the
// bundle is needed for naming.
SchoolClassEntity classOf(const char* id, const QString& name, const char* year = "24/25")
{
    return test::emptyClass(QString::fromUtf8(id), name, QString::fromUtf8(year)).schoolClass;
}

// Characters other than ASCII letters, digits and the underscore become an underscore. A class
// alone with its path gets no suffix; classes that share one get the first 8 characters of their
// id, then the whole id if those are equal, then a number if even the whole ids look alike.
TEST(FullExportNames, ClassPathsAreSafeAndDistinctAlsoForHostileIds)
{
    struct Case
    {
        const char* name;
        QList<SchoolClassEntity> classes;
        // Runs parallel to classes: entry i is the path expected for class i.
        QStringList paths;
    };
    // Some results traced: "../../x" turns into six underscores and an x, and with the separator
    // seven underscores follow 5b. Nine ü and "-1" are cut to 8 characters, not 8 bytes, which
    // gives nine underscores with the separator. For 5f the suffix id1 leads to Noten_5f_id1, the
    // very path the class named 5f_id1 would have, so that class takes its own id as well. The
    // school year "../.." becomes five underscores.
    const Case cases[] = {
        {"the only 7a of its year", {classOf("id-7a", QStringLiteral("7a"))}, {QStringLiteral("24_25/Noten_7a.xlsx")}},
        {"7-a and 7 a share a base",
         {classOf("abcdefgh-1111", QStringLiteral("7-a")), classOf("12345678-2222", QStringLiteral("7 a"))},
         {QStringLiteral("24_25/Noten_7_a_abcdefgh.xlsx"), QStringLiteral("24_25/Noten_7_a_12345678.xlsx")}},
        {"one name in two years needs no suffix",
         {classOf("x1", QStringLiteral("7a"), "24/25"), classOf("x2", QStringLiteral("7a"), "25/26")},
         {QStringLiteral("24_25/Noten_7a.xlsx"), QStringLiteral("25_26/Noten_7a.xlsx")}},
        {"ids with .. and /",
         {classOf("../../x", QStringLiteral("5b")), classOf("a/b", QStringLiteral("5b"))},
         {QStringLiteral("24_25/Noten_5b_______x.xlsx"), QStringLiteral("24_25/Noten_5b_a_b.xlsx")}},
        {"ids beyond ASCII",
         {classOf("üüüüüüüüü-1", QStringLiteral("5c")), classOf("ß-2", QStringLiteral("5c"))},
         {QStringLiteral("24_25/Noten_5c_________.xlsx"), QStringLiteral("24_25/Noten_5c___2.xlsx")}},
        {"ids sharing their first 8 characters take the whole id",
         {classOf("abcdefgh-1", QStringLiteral("5d")), classOf("abcdefgh-2", QStringLiteral("5d"))},
         {QStringLiteral("24_25/Noten_5d_abcdefgh_1.xlsx"), QStringLiteral("24_25/Noten_5d_abcdefgh_2.xlsx")}},
        {"ids alike once made safe are numbered",
         {classOf("a-b", QStringLiteral("5e")), classOf("a/b", QStringLiteral("5e"))},
         {QStringLiteral("24_25/Noten_5e_a_b.xlsx"), QStringLiteral("24_25/Noten_5e_a_b_2.xlsx")}},
        {"a suffixed path equal to another class's own",
         {classOf("id1", QStringLiteral("5f")), classOf("id2", QStringLiteral("5f")),
          classOf("id3", QStringLiteral("5f_id1"))},
         {QStringLiteral("24_25/Noten_5f_id1.xlsx"), QStringLiteral("24_25/Noten_5f_id2.xlsx"),
          QStringLiteral("24_25/Noten_5f_id1_id3.xlsx")}},
        {"a hostile school year and an empty name",
         {classOf("y1", QString(), "../..")},
         {QStringLiteral("_____/Noten_.xlsx")}},
    };
    // Allows exactly one folder and one file name. Dots are allowed in the file part for the
    // extension, which is why ".." is ruled out by a check of its own.
    const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_]+/[A-Za-z0-9_.]+$"));
    for (const Case& c : cases) {
        const QHash<QString, QString> paths = classArchiveFileNames(c.classes);
        // The result is keyed by id, so the ids within a case must differ or the sizes could not
        // match.
        ASSERT_EQ(paths.size(), c.classes.size()) << c.name;
        QSet<QString> distinct;
        for (qsizetype i = 0; i < c.classes.size(); ++i) {
            // value() gives an empty text for an id that is not in the map, and the comparison
            // then fails.
            const QString path = paths.value(c.classes[i].id);
            EXPECT_EQ(path, c.paths[i]) << c.name;
            EXPECT_TRUE(safe.match(path).hasMatch()) << c.name << ": " << path.toStdString();
            EXPECT_FALSE(path.contains(QStringLiteral(".."))) << c.name;
            distinct.insert(path);
        }
        EXPECT_EQ(distinct.size(), c.classes.size()) << c.name;
    }
}

// A QSet has no order, so the function has to sort the labels itself: 20/21 and 19/20 go in and
// 19_20+20_21 comes out. Without a choice of years the part is left out altogether.
TEST(FullExportNames, TheFileNameCarriesTheYearsAscendingWhenGiven)
{
    const QString stamp = QStringLiteral("2026-09-30_0745");
    EXPECT_EQ(fullExportFileName(std::nullopt, stamp), QStringLiteral("Sorvantik_Export_2026-09-30_0745.zip"));
    EXPECT_EQ(fullExportFileName(QSet<QString>{QStringLiteral("20/21"), QStringLiteral("19/20")}, stamp),
              QStringLiteral("Sorvantik_Export_19_20+20_21_2026-09-30_0745.zip"));
    EXPECT_EQ(fullExportFileName(QSet<QString>{QStringLiteral("24/25")}, stamp),
              QStringLiteral("Sorvantik_Export_24_25_2026-09-30_0745.zip"));
}

TEST(FullExportNames, FilteringByYearsKeepsTheirClassesBoundsAndHolidaysAndEverySetting)
{
    FullExportData data = test::smallExport();
    // With c1 of 24/25 from the fixture there are now three classes in three years, and their
    // order in the list is not that of the years.
    data.classes.append(test::emptyClass(QStringLiteral("c2"), QStringLiteral("6b"), QStringLiteral("19/20")));
    data.classes.append(test::emptyClass(QStringLiteral("c3"), QStringLiteral("7c"), QStringLiteral("20/21")));
    for (const char* label : {"19/20", "20/21", "24/25"}) {
        data.bounds.insert(QString::fromLatin1(label),
                           SchoolYearConfig::defaultFor(QString::fromLatin1(label), QStringLiteral("DE")));
    }
    data.holidays.append(HolidayEntity{QStringLiteral("h3"),
                                       QStringLiteral("Brückentag"),
                                       DaySpan(CalendarDay::of(2020, 5, 22), CalendarDay::of(2020, 5, 22)),
                                       QStringLiteral("19/20"),
                                       HolidaySource::manual,
                                       std::nullopt,
                                       {}});
    // Differs from the fixture's DE and from the country setting, which stays DE, so a filter that
    // filled the country in anew would be noticed.
    data.country = QStringLiteral("AT");

    struct Case
    {
        const char* name;
        QSet<QString> years;
        QStringList classes;
        QStringList bounds;
        QStringList holidays;
    };
    // In the case of two years the classes keep the order of the data, c1 of 24/25 before c3 of
    // 20/21, while the bounds come ascending by label. 20/21 has no holidays, so only h1 and h2
    // remain. A year without data is no error and leaves the three lists empty.
    const Case cases[] = {
        {"one year",
         {QStringLiteral("19/20")},
         {QStringLiteral("c2")},
         {QStringLiteral("19/20")},
         {QStringLiteral("h3")}},
        {"two years",
         {QStringLiteral("24/25"), QStringLiteral("20/21")},
         {QStringLiteral("c1"), QStringLiteral("c3")},
         {QStringLiteral("20/21"), QStringLiteral("24/25")},
         {QStringLiteral("h1"), QStringLiteral("h2")}},
        {"a year without data", {QStringLiteral("22/23")}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const FullExportData kept = FullExportService::filterByYears(data, c.years);
        QStringList classes;
        for (const ClassExportBundle& bundle : kept.classes) {
            classes.append(bundle.schoolClass.id);
        }
        QStringList holidays;
        for (const HolidayEntity& holiday : kept.holidays) {
            holidays.append(holiday.id);
        }
        EXPECT_EQ(classes, c.classes) << c.name;
        EXPECT_EQ(kept.bounds.keys(), c.bounds) << c.name;
        EXPECT_EQ(holidays, c.holidays) << c.name;
        // Settings, timegrid, country and export time belong to no school year, so they must
        // survive each case, even the one that keeps no class.
        EXPECT_EQ(kept.settings, data.settings) << c.name;
        EXPECT_EQ(kept.timegrid, data.timegrid) << c.name;
        EXPECT_EQ(kept.country, QStringLiteral("AT")) << c.name;
        EXPECT_EQ(kept.exportedAt, data.exportedAt) << c.name;
    }
}

}  // namespace
}  // namespace sorvantik
