/*
 * Checks how export data becomes the JSON data file, where buildFullExportJson() makes an ordered
 * tree and encodeFullExportJson() turns it into bytes. Two tests go all the way to bytes, one
 * against a stored file and one through Qt's parser. The other three stop at the tree and compare
 * the dumped text of single values, so the spelling of numbers and timestamps is checked apart
 * from the layout. They all start from a fresh smallExport(), and those three change just the
 * fields they look at.
 */
#include "app/features/export/full_export_json.h"
#include "app/features/export/tests/full_export_fixture.h"
#include "tests/support/golden_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Runs both steps, so its callers see the encoded bytes and not the tree.
QByteArray dataFileOf(const FullExportData& data)
{
    return encodeFullExportJson(buildFullExportJson(data));
}

// Compared with a file written by hand; SORVANTIK_UPDATE_GOLDEN=1 writes it anew for review.
TEST(FullExportJson, TheDataFileOfASmallAccountMatchesTheHandWrittenFileByteForByte)
{
    const QByteArray actual = dataFileOf(test::smallExport());
    // The macro has to expand to a plain string literal, as it is joined with the file name at
    // compile time.
    const QString path = QStringLiteral(SORVANTIK_EXPORT_GOLDEN_DIR "/daten_small.json");
    test::expectGoldenFile(path, actual);
}

TEST(FullExportJson, AnotherJsonReaderReadsTheFileBack)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(dataFileOf(test::smallExport()), &error);
    // Stops the test here, because a failed parse leaves an empty document and the checks below
    // would say nothing about the cause.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = document.object();
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(), QStringLiteral("sorvantik-export"));
    EXPECT_EQ(root.value(QStringLiteral("formatVersion")).toInt(), 3);
    EXPECT_TRUE(root.value(QStringLiteral("schuljahre")).toObject().isEmpty());
    const QJsonObject klasse = root.value(QStringLiteral("klassen")).toArray().at(0).toObject();
    EXPECT_EQ(klasse.value(QStringLiteral("schuljahr")).toString(), QStringLiteral("24/25"));
    const QJsonArray schueler = klasse.value(QStringLiteral("schueler")).toArray();
    // Anna Zorn comes before Bert Adler: the pupils keep the order of the list and are not sorted
    // by family name.
    EXPECT_EQ(schueler.at(0).toObject().value(QStringLiteral("sitzY")).toDouble(), 80.5);
    // A key that is absent reads as undefined, for which isNull() is false. This and the two null
    // checks below therefore demand that the key is written, with null as its value.
    EXPECT_TRUE(schueler.at(1).toObject().value(QStringLiteral("sitzX")).isNull());
    const QJsonArray noten = klasse.value(QStringLiteral("noten")).toArray();
    EXPECT_EQ(noten.at(0).toObject().value(QStringLiteral("wert")).toDouble(), 2.25);
    EXPECT_TRUE(noten.at(1).toObject().value(QStringLiteral("wert")).isNull());
    EXPECT_TRUE(noten.at(1).toObject().value(QStringLiteral("leistungsnachweisId")).isNull());
    EXPECT_EQ(noten.at(1).toObject().value(QStringLiteral("notiz")).toString(), QStringLiteral("Referat \"Vulkane\""));
    const QJsonArray checklisten = klasse.value(QStringLiteral("checklisten")).toArray();
    // The unticked state is exported too, hence 2 and not 1.
    EXPECT_EQ(checklisten.at(0).toObject().value(QStringLiteral("haken")).toArray().size(), 2);
    EXPECT_TRUE(checklisten.at(1).toObject().value(QStringLiteral("haken")).toArray().isEmpty());
    EXPECT_EQ(root.value(QStringLiteral("ferien")).toArray().size(), 2);
}

TEST(FullExportJson, NumbersAreWrittenExactlyWithAFractionPart)
{
    struct Case
    {
        const char* stored;
        const char* written;
    };
    const Case cases[] = {{"2", "2.0"},   {"2.25", "2.25"}, {"0.1", "0.1"},       {"15", "15.0"},
                          {"1.7", "1.7"}, {"-0.5", "-0.5"}, {"87.125", "87.125"}, {"3.33", "3.33"}};
    for (const Case& c : cases) {
        FullExportData data = test::smallExport();
        data.classes[0].lists.overrides[0].value = Decimal::parse(QString::fromLatin1(c.stored));
        data.classes[0].lists.assessments[0].weight = Decimal::parse(QString::fromLatin1(c.stored));
        const nlohmann::ordered_json json = buildFullExportJson(data);
        // On a const JSON value operator[] needs the key to exist, so a key renamed in the export
        // has to be renamed here too.
        EXPECT_EQ(json["klassen"][0]["uebersteuerungen"][0]["wert"].dump(), c.written) << c.stored;
        EXPECT_EQ(json["klassen"][0]["leistungsnachweise"][0]["gewichtung"].dump(), c.written) << c.stored;
    }
    FullExportData minutes = test::smallExport();
    // The minutes are set as a floating-point number and not as a Decimal, and keep the fraction
    // part all the same.
    minutes.classes[0].lists.statuses[0].lateMinutes = 10.0;
    EXPECT_EQ(buildFullExportJson(minutes)["klassen"][0]["tagesstatus"][0]["verspaetungMinuten"].dump(), "10.0");
}

// Whole milliseconds take three digits, so 1790747112005000 ends in .005; a rest below a
// millisecond takes six, so 1790747112000123 ends in .000123. Zero is a valid moment, the epoch,
// and not a missing one. The expected texts hold quotation marks because dump() writes a string
// with them.
TEST(FullExportJson, TimestampsAreUtcWithMillisecondsOrMicrosecondsWhenThereAreAny)
{
    struct Case
    {
        int64_t micros;
        const char* written;
    };
    const Case cases[] = {{1790747112000000, "\"2026-09-30T05:45:12.000Z\""},
                          {1790747112005000, "\"2026-09-30T05:45:12.005Z\""},
                          {1790747112000123, "\"2026-09-30T05:45:12.000123Z\""},
                          {0, "\"1970-01-01T00:00:00.000Z\""}};
    for (const Case& c : cases) {
        FullExportData data = test::smallExport();
        data.exportedAt = Instant::fromEpochMicros(c.micros);
        EXPECT_EQ(buildFullExportJson(data)["exportedAt"].dump(), c.written);
    }
}

TEST(FullExportJson, StoredBoundsAreWrittenInTheirOrderWithTheirThreeDays)
{
    FullExportData data = test::smallExport();
    // The later year goes in first, yet 24/25 is expected first, so the output follows the labels
    // and not the order of insertion. The whole text is compared, which also fixes the order
    // start, end, hj1End within a year.
    data.bounds.insert(QStringLiteral("25/26"),
                       SchoolYearConfig::defaultFor(QStringLiteral("25/26"), QStringLiteral("DE")));
    data.bounds.insert(QStringLiteral("24/25"),
                       SchoolYearConfig::defaultFor(QStringLiteral("24/25"), QStringLiteral("DE")));
    EXPECT_EQ(buildFullExportJson(data)["schuljahre"].dump(),
              "{\"24/25\":{\"start\":\"2024-08-01\",\"end\":\"2025-07-31\",\"hj1End\":\"2025-01-31\"},"
              "\"25/26\":{\"start\":\"2025-08-01\",\"end\":\"2026-07-31\",\"hj1End\":\"2026-01-31\"}}");
}

}  // namespace
}  // namespace sorvantik
