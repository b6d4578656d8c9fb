/*
 * Checks three small services that keep state between calls: the onboarding flag in the
 * preferences, the app version and the license registry. The flag lives in an in-memory store made
 * for its test. The version and the registry belong to the whole process, so their tests rely on a
 * fixed order of calls or compare with the state found before.
 */
#include "app/core/platform/license_registry.h"
#include "app/core/services/app_version.h"
#include "app/core/services/holiday_data_license.h"
#include "app/core/services/onboarding_store.h"

#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

// Feeds initAppVersion() a chosen version, or makes the lookup throw a StateError when fail is
// set.
class FixedVersionInfo final : public VersionInfo
{
public:
    explicit FixedVersionInfo(QString version, bool fail = false)
        : m_version(std::move(version))
        , m_fail(fail)
    {
    }
    AppVersionInfo read() const override
    {
        if (m_fail) {
            throw StateError(QStringLiteral("keine Paketinformation"));
        }
        return {m_version, QStringLiteral("abc")};
    }

private:
    QString m_version;
    bool m_fail;
};

}  // namespace

TEST(OnboardingStoreTest, FlagIsFalseUntilSetAndGoneAfterClear)
{
    auto kv = std::make_shared<test::InMemoryKeyValueStore>();
    OnboardingStore store(std::make_shared<AppPrefs>(kv));
    EXPECT_FALSE(store.isCompleted());
    test::waitFor(store.setCompleted());
    EXPECT_TRUE(store.isCompleted());
    // Looks past the store at the raw entry, which pins the key name and the boolean type.
    EXPECT_EQ(kv->values.value("onboarding_completed"), true);
    test::waitFor(store.clear());
    EXPECT_FALSE(store.isCompleted());
    // Clearing removes the entry instead of writing false.
    EXPECT_FALSE(kv->values.contains("onboarding_completed"));
}

// One test, because the version is process-wide and set once.
TEST(AppVersionTest, FailuresLeaveTheVersionAsItWas)
{
    test::waitFor(initAppVersion(nullptr));  // no plug-in: unknown
    EXPECT_EQ(appVersion(), std::nullopt);
    test::waitFor(initAppVersion(std::make_shared<FixedVersionInfo>(QString(), true)));
    EXPECT_EQ(appVersion(), std::nullopt);

    test::waitFor(initAppVersion(std::make_shared<FixedVersionInfo>(QStringLiteral("1.4.2"))));
    EXPECT_EQ(appVersion(), QStringLiteral("1.4.2"));
    // A failure after a success must not erase the known version, which is why this call comes
    // last.
    test::waitFor(initAppVersion(std::make_shared<FixedVersionInfo>(QString(), true)));
    EXPECT_EQ(appVersion(), QStringLiteral("1.4.2"));
}

TEST(HolidayDataLicenseTest, AddsTheNoticeOfTheHolidaySource)
{
    // The registry may already hold entries of others, so the test counts from what it finds.
    const auto before = LicenseRegistry::entries().size();
    registerHolidayDataLicense();
    const auto entries = LicenseRegistry::entries();
    ASSERT_EQ(entries.size(), before + 1);
    EXPECT_EQ(entries.last().package, QStringLiteral("OpenHolidays API (Ferien- und Feiertagsdaten)"));
    EXPECT_TRUE(entries.last().text.contains(QStringLiteral("Open Database License (ODbL) 1.0")));
    EXPECT_TRUE(entries.last().text.contains(QStringLiteral("Sorvantik-Server")));
    // Four paragraphs: source, licence, how the app gets the data, how the data is updated.
    const QStringList paragraphs = entries.last().text.split(QStringLiteral("\n\n"));
    // The accesses by index below need exactly these four paragraphs, hence ASSERT.
    ASSERT_EQ(paragraphs.size(), 4);
    EXPECT_TRUE(paragraphs.at(0).endsWith(QStringLiteral(", Projekt OpenPotato).")));
    EXPECT_TRUE(paragraphs.at(1).startsWith(QStringLiteral("Dieser Datenbestand steht unter der Open Database")));
    EXPECT_TRUE(paragraphs.at(2).endsWith(QStringLiteral(" nicht selbst.")));
    EXPECT_TRUE(paragraphs.at(3).contains(QStringLiteral("sorvantik-server import-holidays")));
}
