/*
 * Checks how settings are decoded, compared and logged when unreadable. The problem hook is shared
 * by the whole process, so the logging test installs it midway and removes it again before its
 * last checks. The snapshot tests then read broken values without a hook and look at the results
 * alone.
 */
#include "packages/settings/settings_problem_log.h"

#include "packages/class_register/classes/settings_snapshot.h"
#include "packages/core/app_error.h"
#include "packages/observability/tests/recording_reporter.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// The fixed epoch time gives all rows the same timestamp; the test on equality changes it where
// the time matters.
AppSettingEntity row(const char* key, const char* value)
{
    return AppSettingEntity{QString::fromUtf8(key), QString::fromUtf8(value), Instant::epoch()};
}

// The full captured line: the level, the area in brackets, then the message with the key filled
// in.
const QString themeColorWarning =
    QStringLiteral("W [settings] Setting \"theme_color\" ist gespeichert, aber nicht lesbar – es gilt der "
                   "Standard. Der nächste Schreibvorgang heilt die Zeile.");

}  // namespace

TEST(SettingsProblemLogTest, EachReadOfAnUndecodableSettingLogsOneWarningAndGivesTheDefault)
{
    test::LogCapture capture;
    // One row that cannot be decoded and one that can, so the log shows that only the broken one
    // causes a warning.
    const SettingsSnapshot settings = SettingsSnapshot::of({row("theme_color", "zz"), row("timegrid_owned", "1")});
    EXPECT_EQ(settings.read(SettingKeys::themeColor), 0u);  // no hook yet: nothing logged
    EXPECT_TRUE(test::LogCapture::lines().isEmpty());

    wireSettingsProblemLog();
    // has() asks whether a row exists, not whether it can be decoded, so it is true here although
    // read() gives the default.
    EXPECT_TRUE(settings.has(SettingKeys::themeColor));
    EXPECT_EQ(settings.read(SettingKeys::themeColor), 0u);
    // The second read is deliberate: a failed decoding is reported again at each read, hence two
    // equal lines below.
    EXPECT_EQ(settings.read(SettingKeys::themeColor), 0u);
    EXPECT_TRUE(settings.read(SettingKeys::timegridOwned));
    // Removes the hook before the checks, so it does not stay installed for tests that run later
    // in the same process.
    SettingsSnapshot::setProblemHook({});

    EXPECT_EQ(test::LogCapture::lines(), (QStringList{themeColorWarning, themeColorWarning}));
    EXPECT_TRUE(capture.reporter->reports.empty());  // a warning is not reported
}

TEST(SettingsSnapshotTest, EveryKeyDecodesItsTextOrFallsBackToItsDefault)
{
    struct Case
    {
        const char* name;
        QList<AppSettingEntity> rows;
        QString country;
        quint32 themeColor;
        bool timegridOwned;
        QString retentionMode;
    };
    // Values that cannot be decoded end at the key's default without an error. "1ffffffff" has
    // nine hex digits and exceeds the largest 32-bit value, ffffffff, so the colour reads 0.
    // "00FF00AA" is accepted and gives 0x00ff00aa. An empty country is a valid text and does not
    // turn into "DE".
    const QList<Case> cases{
        {"no rows: every default", {}, "DE", 0, false, ""},
        {"stored values",
         {row("country", "CH"), row("theme_color", "ff336699"), row("timegrid_owned", "1"),
          row("retention_mode", "auto")},
         "CH",
         0xff336699u,
         true,
         "auto"},
        {"only 1 reads true", {row("timegrid_owned", "true")}, "DE", 0, false, ""},
        {"0 reads false", {row("timegrid_owned", "0")}, "DE", 0, false, ""},
        {"upper-case hex, leading zeros", {row("theme_color", "00FF00AA")}, "DE", 0x00ff00aau, false, ""},
        {"not hex", {row("theme_color", "zz")}, "DE", 0, false, ""},
        {"a prefix is not hex", {row("theme_color", "0xff")}, "DE", 0, false, ""},
        {"beyond 32 bits", {row("theme_color", "1ffffffff")}, "DE", 0, false, ""},
        {"empty text", {row("theme_color", "")}, "DE", 0, false, ""},
        {"an empty country is stored as it is", {row("country", "")}, "", 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsSnapshot settings = SettingsSnapshot::of(c.rows);
        EXPECT_EQ(settings.read(SettingKeys::country), c.country);
        EXPECT_EQ(settings.read(SettingKeys::themeColor), c.themeColor);
        EXPECT_EQ(settings.read(SettingKeys::timegridOwned), c.timegridOwned);
        EXPECT_EQ(settings.read(SettingKeys::retentionMode), c.retentionMode);
        // No case stores a region, so its plain default, an empty text, is expected throughout;
        // the country's default region is not applied at this level.
        EXPECT_EQ(settings.read(SettingKeys::region), QString());
    }
    // Encoding writes lower case and keeps the leading zeros, eight digits in all, although
    // decoding accepts upper case too.
    EXPECT_EQ(SettingKeys::encodeArgb(0x00ff00aau), QStringLiteral("00ff00aa"));
    EXPECT_EQ(SettingKeys::decodeArgb(SettingKeys::encodeArgb(0xff336699u)), 0xff336699u);
    EXPECT_EQ(SettingKeys::encodeBool(true), QStringLiteral("1"));
    EXPECT_EQ(SettingKeys::encodeBool(false), QStringLiteral("0"));
    // The exception is caught by hand because its message and source are checked as well; without
    // the explicit failure, a decoding that succeeded would pass silently.
    try {
        (void)SettingKeys::decodeArgb(QStringLiteral("zz"));
        ADD_FAILURE() << "zz decoded";
    } catch (const FormatException& error) {
        EXPECT_STREQ(error.what(), "Kein ARGB-Hex");
        EXPECT_EQ(error.source(), QStringLiteral("zz"));
    }
}

// Equality and hash go by the keys and their values, so neither the order of the rows nor their
// times may count.
TEST(SettingsSnapshotTest, EqualValuesInAnotherOrderAreEqualAndHashAlike)
{
    const SettingsSnapshot a = SettingsSnapshot::of({row("country", "AT"), row("region", "9")});
    const SettingsSnapshot b = SettingsSnapshot::of({row("region", "9"), row("country", "AT")});
    // Differs from the first snapshot in the region alone, 8 instead of 9.
    const SettingsSnapshot c = SettingsSnapshot::of({row("country", "AT"), row("region", "8")});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
    // Unequal values may share a hash in general; this check holds for these two snapshots and
    // shows that the region's value enters the hash.
    EXPECT_NE(qHash(a), qHash(c));
    EXPECT_EQ(SettingsSnapshot::of({}), SettingsSnapshot::empty());
    EXPECT_FALSE(SettingsSnapshot::empty().has(SettingKeys::country));
    // Another row's time alone changes no value.
    AppSettingEntity later = row("country", "AT");
    // Only the time differs from the first snapshot's country row, so the result must still equal
    // it.
    later.updatedAt = Instant::fromEpochMicros(99);
    EXPECT_EQ(SettingsSnapshot::of({later, row("region", "9")}), a);
}
