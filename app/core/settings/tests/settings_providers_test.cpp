#include "app/core/settings/settings_providers.h"

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/providers/core_providers.h"
#include "app/core/settings/settings_repository_impl.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The providers over the real settings repository: a saved setting reaches them through the watch.
class SettingsProvidersTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        container = std::make_unique<Container>(std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
        });
        subscription =
            container->listen(regionSelectionProvider, [](const RegionSelection*, const RegionSelection&) {});
    }
    void TearDown() override
    {
        subscription = {};
        container.reset();
        EncryptedDatabaseTest::TearDown();
    }
    void save(const char* key, const char* value)
    {
        SettingsRepositoryImpl repository(db, encryption);
        test::waitFor(repository.saveSetting(QString::fromLatin1(key), QString::fromLatin1(value)));
    }

    std::unique_ptr<Container> container;
    Subscription subscription;
};

TEST_F(SettingsProvidersTest, TheRegionWordingAndNumberFormatFollowTheStoredCountry)
{
    EXPECT_EQ(container->read(regionSelectionProvider),
              (RegionSelection{QStringLiteral("DE"), QStringLiteral("NI"), std::nullopt}));
    EXPECT_EQ(container->read(terminologyProvider).exams, QStringLiteral("Klausuren"));
    EXPECT_EQ(container->read(decimalSeparatorProvider), DecimalSeparator::comma);

    save("country", "CH");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(regionSelectionProvider).country == u"CH"; }));
    EXPECT_EQ(container->read(regionSelectionProvider),
              (RegionSelection{QStringLiteral("CH"), QStringLiteral("AG"), QStringLiteral("CH")}));
    EXPECT_EQ(container->read(terminologyProvider).exams, QStringLiteral("Prüfungen"));
    EXPECT_EQ(container->read(decimalSeparatorProvider), DecimalSeparator::point);

    save("country", "AT");
    save("region", "9");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(regionSelectionProvider).region == u"9"; }));
    EXPECT_EQ(container->read(terminologyProvider).period, QStringLiteral("Semester"));
    EXPECT_EQ(container->read(decimalSeparatorProvider), DecimalSeparator::comma);
}

TEST_F(SettingsProvidersTest, TheSeatingViewPrefsAreStoredOnceAndASecondWriteMeanwhileIsBusy)
{
    const std::shared_ptr<SettingsCommands> commands = container->read(settingsCommandsProvider);
    EXPECT_EQ(container->read(settingsCommandsProvider), commands);
    const QString prefs = QStringLiteral(R"({"nameFormat":"lastFirst","metric":"oral"})");
    auto first = commands->setSeatingViewPrefs(prefs);
    auto second = commands->setSeatingViewPrefs(QStringLiteral("{}"));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(second))));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));

    SettingsRepositoryImpl repository(db, encryption);
    const QList<AppSettingEntity> rows = test::waitFor(repository.getSettings());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().key, QStringLiteral("seating_view_prefs"));
    EXPECT_EQ(rows.first().value, prefs);
}

}  // namespace
}  // namespace sorvantik
