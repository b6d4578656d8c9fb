/*
 * Follows settings from the encrypted rows up to the providers, and from the commands down to the
 * rows and the outbox. The container gets the fixture's database, encryption service and prefs,
 * while the settings providers between them are the real ones. Since rows reach the providers
 * through a watch, the tests wait for a change to arrive before they check what derives from it.
 * Where two commands should collide, the check runs only if the first is still active.
 */
#include "app/core/settings/settings_providers.h"

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/services/theme_color_store.h"
#include "app/core/settings/settings_repository_impl.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_key_value_store.h"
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
        // settingsRepositoryProvider is not overridden: the container builds the real repository
        // from the database and the encryption service given here.
        container = std::make_unique<Container>(std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            appPrefsProvider.overrideWithValue(prefs),
        });
        // The callback does nothing. The subscription keeps the region, and with it the snapshot
        // and the row stream, listened to for the whole test.
        subscription =
            container->listen(regionSelectionProvider, [](const RegionSelection*, const RegionSelection&) {});
    }
    void TearDown() override
    {
        // Taken down from the top: the subscription before its container, and the container before
        // the database it watches.
        subscription = {};
        container.reset();
        EncryptedDatabaseTest::TearDown();
    }
    // Uses a repository of its own, so the container learns of the row only through the database.
    // On return the write is done, but the providers may not show it yet.
    void save(const char* key, const char* value)
    {
        SettingsRepositoryImpl repository(db, encryption);
        test::waitFor(repository.saveSetting(QString::fromLatin1(key), QString::fromLatin1(value)));
    }

    // Held in memory, so a colour stored by one test does not reach the next.
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    std::unique_ptr<Container> container;
    Subscription subscription;
};

TEST_F(SettingsProvidersTest, TheRegionWordingAndNumberFormatFollowTheStoredCountry)
{
    // With no rows at all the selection falls back to DE and NI, and its third member stays empty.
    EXPECT_EQ(container->read(regionSelectionProvider),
              (RegionSelection{QStringLiteral("DE"), QStringLiteral("NI"), std::nullopt}));
    EXPECT_EQ(container->read(terminologyProvider).exams, QStringLiteral("Klausuren"));
    EXPECT_EQ(container->read(decimalSeparatorProvider), DecimalSeparator::comma);

    save("country", "CH");
    ASSERT_TRUE(test::waitUntil([&] { return container->read(regionSelectionProvider).country == u"CH"; }));
    // Only the country was saved, yet the region is AG: it no longer keeps the NI of the fallback.
    // The third member now holds the stored country.
    EXPECT_EQ(container->read(regionSelectionProvider),
              (RegionSelection{QStringLiteral("CH"), QStringLiteral("AG"), QStringLiteral("CH")}));
    EXPECT_EQ(container->read(terminologyProvider).exams, QStringLiteral("Prüfungen"));
    EXPECT_EQ(container->read(decimalSeparatorProvider), DecimalSeparator::point);

    save("country", "AT");
    save("region", "9");
    // The country was saved first, so once region "9" is visible, AT is too and one wait covers
    // both rows.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(regionSelectionProvider).region == u"9"; }));
    EXPECT_EQ(container->read(terminologyProvider).period, QStringLiteral("Semester"));
    EXPECT_EQ(container->read(decimalSeparatorProvider), DecimalSeparator::comma);
}

TEST_F(SettingsProvidersTest, TheSeatingViewPrefsAreStoredOnceAndASecondWriteMeanwhileIsBusy)
{
    const std::shared_ptr<SettingsCommands> commands = container->read(settingsCommandsProvider);
    // Both reads must give the same object, or two screens would each have a busy check of their
    // own.
    EXPECT_EQ(container->read(settingsCommandsProvider), commands);
    // This local is a JSON text and hides the fixture's AppPrefs of the same name.
    const QString prefs = QStringLiteral(R"({"nameFormat":"lastFirst","metric":"oral"})");
    auto first = commands->setSeatingViewPrefs(prefs);
    // If the first write were already done, the second would succeed and replace the text that is
    // checked at the end.
    if (commands->isActive(EntrancyKey::shared())) {
        auto second = commands->setSeatingViewPrefs(QStringLiteral("{}"));
        EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(second))));
    }
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));

    // Reads the rows directly: one row with the first text shows that the refused "{}" left
    // nothing behind.
    SettingsRepositoryImpl repository(db, encryption);
    const QList<AppSettingEntity> rows = test::waitFor(repository.getSettings());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().key, QStringLiteral("seating_view_prefs"));
    EXPECT_EQ(rows.first().value, prefs);
}

TEST_F(SettingsProvidersTest, EachCommandStoresItsKeyAndTheSnapshotDecodesIt)
{
    const std::shared_ptr<SettingsCommands> commands = container->read(settingsCommandsProvider);
    EXPECT_EQ(container->read(settingsSnapshotProvider), SettingsSnapshot::empty());

    // This command writes two rows, country and region, so the five commands make six rows.
    EXPECT_TRUE(isWriteOk(test::waitFor(commands->updateRegion(QStringLiteral("AT"), QStringLiteral("9")))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands->setDefaultExamSystem(QStringLiteral("at_1_5")))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands->setDefaultParticipationSystem(QStringLiteral("plus_minus")))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands->setTimegridOwned(true))));
    EXPECT_TRUE(isWriteOk(test::waitFor(commands->setAccentValue(0xff336699u))));

    SettingsRepositoryImpl repository(db, encryption);
    QStringList stored;
    for (const AppSettingEntity& row : test::waitFor(repository.getSettings())) {
        stored.append(row.key + u'=' + row.value);
    }
    // Sorted because the repository's select promises no order.
    stored.sort();
    // Shows the stored forms: the colour as eight hex digits without a prefix, true as 1.
    EXPECT_EQ(stored,
              (QStringList{"country=AT", "default_exam_system=at_1_5", "default_participation_system=plus_minus",
                           "region=9", "theme_color=ff336699", "timegrid_owned=1"}));
    // The accent was saved last, so when it shows in the snapshot the five rows before it do too.
    ASSERT_TRUE(test::waitUntil(
        [&] { return container->read(settingsSnapshotProvider).read(SettingKeys::themeColor) == 0xff336699u; }));
    const SettingsSnapshot snapshot = container->read(settingsSnapshotProvider);
    EXPECT_TRUE(snapshot.read(SettingKeys::timegridOwned));
    EXPECT_EQ(snapshot.read(SettingKeys::region), QStringLiteral("9"));
    // The queries ask the repository itself, so no wait for the watch is needed.
    const QList<AppSettingEntity> queried = test::waitFor(container->read(settingsQueriesProvider)->getSettings());
    EXPECT_EQ(queried.size(), 6);

    // A region change while another settings write runs is refused and writes neither row.
    auto first = commands->setTimegridOwned(false);
    // On a loaded machine the worker can finish the write before the caller looks again; then
    // there is nothing to collide with.
    if (commands->isActive(EntrancyKey::shared())) {
        auto region = commands->updateRegion(QStringLiteral("CH"), QStringLiteral("ZH"));
        EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(region))));
    }
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    // Holds with or without the collision above: the region pair is unchanged and the first write
    // has landed.
    const SettingsSnapshot after = SettingsSnapshot::of(test::waitFor(repository.getSettings()));
    EXPECT_EQ(after.read(SettingKeys::country), QStringLiteral("AT"));
    EXPECT_EQ(after.read(SettingKeys::region), QStringLiteral("9"));
    EXPECT_FALSE(after.read(SettingKeys::timegridOwned));
}

TEST_F(SettingsProvidersTest, TheSyncedAccentIsNoneWithoutARowAndForARowThatDoesNotDecode)
{
    // The fixture listens to the region only, so the synced colour gets a listener of its own.
    auto colours = container->listen(syncedThemeColorProvider,
                                     [](const std::optional<quint32>*, const std::optional<quint32>&) {});
    EXPECT_EQ(container->read(syncedThemeColorProvider), std::nullopt);
    struct Case
    {
        const char* stored;
        std::optional<quint32> colour;
    };
    // An unreadable row would decode to 0, a transparent accent: it gives no colour at all.
    for (const Case& c :
         {Case{"ff5856d6", 0xff5856d6u}, Case{"kein-hex", std::nullopt}, Case{"ffd6336c", 0xffd6336cu}}) {
        // The cases overwrite one row in turn, so "kein-hex" must take the earlier colour away,
        // and the last case must bring one back.
        SCOPED_TRACE(c.stored);
        save("theme_color", c.stored);
        // Waits for the row and not for the colour, so the check below tests the decoding alone.
        ASSERT_TRUE(test::waitUntil([&] {
            return container->read(settingsSnapshotProvider)
                   == SettingsSnapshot::of(
                       {AppSettingEntity{QStringLiteral("theme_color"), QString::fromLatin1(c.stored)}});
        }));
        EXPECT_EQ(container->read(syncedThemeColorProvider), c.colour);
    }
}

TEST_F(SettingsProvidersTest, AnAccentIsAppliedAtOnceAndTheSamePresetTwiceWritesNothingMore)
{
    // The colour store is one object for the whole process; it is set to its default here and
    // again at the end, so that no other test sees these colours.
    ThemeColorStore::instance().setColor(ThemeColorStore::kDefaultColor, *prefs);
    const std::shared_ptr<ThemeColorCommands> commands = container->read(themeColorCommandsProvider);
    const qint64 before = outboxCount();

    auto first = commands->setAccent(0xffaf52deu);
    // Applied before the write waits for anything.
    EXPECT_EQ(container->read(themeColorProvider), 0xffaf52deu);
    // The local prefs hold the colour at once too, before the synchronised row is known to be
    // written.
    EXPECT_EQ(prefs->read(PrefKeys::themeColor), QStringLiteral("ffaf52de"));
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(first))));
    const qint64 afterFirst = outboxCount();
    EXPECT_GT(afterFirst, before);

    // The call reports success although nothing is written: the stored row already decrypts to
    // this colour, so the outbox does not grow.
    EXPECT_TRUE(isWriteOk(test::waitFor(commands->setAccent(0xffaf52deu))));
    EXPECT_EQ(outboxCount(), afterFirst);
    EXPECT_EQ(SettingsSnapshot::of(test::waitFor(SettingsRepositoryImpl(db, encryption).getSettings()))
                  .stored(SettingKeys::themeColor),
              0xffaf52deu);

    // A second write while one runs is busy, yet the colour is shown here all the same.
    auto running = commands->setAccent(0xff34c759u);
    if (container->read(settingsCommandsProvider)->isActive(EntrancyKey::shared())) {
        EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(commands->setAccent(0xffff3b30u))));
        // At this point ff3b30 is shown while the write still running is for 34c759; the refused
        // call changed the display and no row.
        EXPECT_EQ(container->read(themeColorProvider), 0xffff3b30u);
    }
    // Awaited so that no write is still under way when the fixture closes the database.
    EXPECT_TRUE(isWriteOk(test::waitFor(std::move(running))));
    ThemeColorStore::instance().setColor(ThemeColorStore::kDefaultColor, *prefs);
}

}  // namespace
}  // namespace sorvantik
