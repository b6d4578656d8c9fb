/*
 * Checks three text helpers against fixed inputs and exact outputs: a sheet name limited to 31
 * characters, an ASCII form that replaces unit by unit, and a date stamp for file names. Lengths
 * are QString sizes, which count UTF-16 units, so an emoji takes two places in all the cases here.
 */
#include "app/features/export/export_names.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

struct SheetNameCase
{
    const char* name;
    QString className;
    QString expected;
};

TEST(ExportNames, SheetNamesAreAlwaysOnesTheWorkbookFormatAccepts)
{
    const QString forty = QStringLiteral("Klasse mit einem sehr langen Namen 12345");
    // 30 letters, then an emoji across positions 31 and 32: the cut moves before it.
    const QString emojiAcross = QString(30, u'a') + QStringLiteral("😀b");
    // The last case fixes the order of steps: 30 letters plus "'bc" are 33 units, and the cut
    // leaves the apostrophe at position 31. It becomes "_" although it was not at the end of the
    // input, so edges are judged after cutting.
    const SheetNameCase cases[] = {
        {"forbidden characters", QStringLiteral("5a/b Ä"), QStringLiteral("5a_b Ä")},
        {"all seven forbidden", QStringLiteral("\\/*?:[]"), QStringLiteral("_______")},
        {"forty characters cut to 31", forty, forty.left(31)},
        {"leading apostrophe", QStringLiteral("'5a"), QStringLiteral("_5a")},
        {"trailing apostrophe", QStringLiteral("5a'"), QStringLiteral("5a_")},
        {"apostrophe inside stays", QStringLiteral("O'Neil"), QStringLiteral("O'Neil")},
        {"only an apostrophe", QStringLiteral("'"), QStringLiteral("_")},
        {"empty", QString(), QStringLiteral("Klasse")},
        {"emoji across the cut", emojiAcross, QString(30, u'a')},
        {"emoji ending at 31", QString(29, u'a') + QStringLiteral("😀b"), QString(29, u'a') + QStringLiteral("😀")},
        {"apostrophe at the cut", QString(30, u'a') + QStringLiteral("'bc"), QString(30, u'a') + u'_'},
    };
    for (const SheetNameCase& c : cases) {
        const QString sheet = exportSheetName(c.className);
        EXPECT_EQ(sheet, c.expected) << c.name;
        EXPECT_LE(sheet.size(), 31) << c.name;
    }
}

TEST(ExportNames, SafeNamesKeepOnlyAsciiLettersAndDigitsOneForOne)
{
    EXPECT_EQ(exportSafeName(QStringLiteral("5a/b Ä")), QStringLiteral("5a_b__"));
    EXPECT_EQ(exportSafeName(QStringLiteral("Q1 Bio-LK")), QStringLiteral("Q1_Bio_LK"));
    // One emoji is a surrogate pair of two QChars, hence two underscores.
    EXPECT_EQ(exportSafeName(QStringLiteral("😀")), QStringLiteral("__"));
    EXPECT_EQ(exportSafeName(QString()), QString());
}

TEST(ExportNames, FileStampIsLocalDateAndMinute)
{
    // Seconds are dropped, not rounded: 07:45:59 gives 0745.
    EXPECT_EQ(exportFileStamp(QDateTime(QDate(2026, 9, 30), QTime(7, 45, 59))), QStringLiteral("2026-09-30_0745"));
    EXPECT_EQ(exportFileStamp(QDateTime(QDate(2027, 1, 2), QTime(23, 5))), QStringLiteral("2027-01-02_2305"));
}

}  // namespace
}  // namespace sorvantik
