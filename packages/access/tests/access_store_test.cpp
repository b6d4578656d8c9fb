/*
 * Tests status parsing, the store and the service against in-memory callbacks. StoreWorld stands
 * in for cache, database and warning log; ServiceWorld adds a scripted fetch, a fixed consent
 * answer and the last user. The recorded database flags are the main evidence: their number shows
 * how often the flag was set, their order which step set it. The callbacks capture the world by
 * pointer, so a world is declared before the store or service built from it and destroyed after
 * them.
 */
#include "packages/access/access_enforcement_service.h"
#include "packages/access/access_status_store.h"
#include "packages/core/app_error.h"
#include "tests/support/wait_for.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

// The store's surroundings, recorded: cache, database flags and warnings.
struct StoreWorld
{
    std::optional<QString> cache;
    // One entry per successful call, oldest first; a refused call adds none.
    std::vector<bool> databaseFlags;
    QStringList warnings;
    bool refuseCache = false;
    bool refuseDatabase = false;
    // Runs once the text is stored but before the write returns, which lets a test end the session
    // in the middle of applyStatus().
    std::function<void()> duringCacheWrite;

    // The lambdas read the members at call time, so a test can change the cache or the refuse
    // switches after the store exists. The fake coroutines never suspend, so the flag call the
    // constructor does not wait for is already recorded when this returns.
    std::shared_ptr<AccessStatusStore> makeStore()
    {
        return std::make_shared<AccessStatusStore>(
            [this] { return cache; },
            [this](QString text) -> QCoro::Task<void> {
                if (refuseCache) {
                    throw StateError(QStringLiteral("Einstellungen verweigert"));
                }
                cache = text;
                if (duringCacheWrite) {
                    duringCacheWrite();
                }
                co_return;
            },
            [this](bool readonly) -> QCoro::Task<void> {
                if (refuseDatabase) {
                    throw StateError(QStringLiteral("Datenbank versiegelt"));
                }
                databaseFlags.push_back(readonly);
                co_return;
            },
            [this](const QString& message, std::exception_ptr) { warnings.append(message); });
    }
};

// Goes through fromMap(), so a map without "access" gives a read-only status here too.
AccessStatusRef statusOf(const Json& map)
{
    return std::make_shared<const AccessStatus>(AccessStatus::fromMap(map));
}

// Unknown words and missing keys lower the rights, wrong types of "access" or a flag throw, and an
// unreadable deletion date is dropped. The row with full access and a pending consent shows that
// fromMap() keeps both values as sent; combining them is left to the store's cache reading.
TEST(AccessStatusTest, ServerAnswersAreReadStrictlyWhereTypesAreWrong)
{
    const struct
    {
        const char* json;
        bool fullAccess;
        bool needsConsent;
        std::optional<QString> deletion;
        // When set, only the exception is checked and the expected values of the row are not
        // looked at.
        bool fails;
    } cases[] = {
        {R"({})", false, false, std::nullopt, false},
        {R"({"access":"full"})", true, false, std::nullopt, false},
        {R"({"access":"readonly"})", false, false, std::nullopt, false},
        {R"({"access":"FULL"})", false, false, std::nullopt, false},
        {R"({"access":null,"consent_required":null})", false, false, std::nullopt, false},
        {R"({"access":1})", false, false, std::nullopt, true},
        {R"({"access":"full","consent_required":"ja"})", false, false, std::nullopt, true},
        {R"({"access":"full","consent_required":true})", true, true, std::nullopt, false},
        {R"({"access":"full","deletion_scheduled_for":"2026-05-01"})", true, false,
         QStringLiteral("2026-05-01T00:00:00.000Z"), false},
        {R"({"access":"full","deletion_scheduled_for":"2026-05-01T10:00:00+02:00"})", true, false,
         QStringLiteral("2026-05-01T08:00:00.000Z"), false},
        {R"({"access":"full","deletion_scheduled_for":"bald"})", true, false, std::nullopt, false},
        {R"({"access":"full","deletion_scheduled_for":5})", true, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        const Json json = Json::parse(c.json);
        if (c.fails) {
            EXPECT_THROW(AccessStatus::fromMap(json), FormatException) << c.json;
            continue;
        }
        const AccessStatus status = AccessStatus::fromMap(json);
        EXPECT_EQ(status.fullAccess(), c.fullAccess) << c.json;
        EXPECT_EQ(status.needsConsent(), c.needsConsent) << c.json;
        const auto deletion = status.deletionScheduledAt();
        // Compared as UTC text: 10:00 at +02:00 becomes 08:00, and a bare day becomes its
        // midnight.
        EXPECT_EQ(deletion ? std::optional(deletion->toIso()) : std::nullopt, c.deletion) << c.json;
    }
}

// "kaputt" fails in the JSON parser, while "[1]" parses and is refused by fromMap() as no object.
// Both leave the full-access default, a warning and no database call; a missing cache does the
// same without the warning.
TEST(AccessStatusStoreTest, TheCacheDecidesTheStartAndAPendingConsentMeansReadOnly)
{
    const struct
    {
        std::optional<QString> cache;
        bool readonly;
        std::vector<bool> flags;
        bool warned;
    } cases[] = {
        {std::nullopt, false, {}, false},
        {QStringLiteral(R"({"access":"full","consent_required":false})"), false, {false}, false},
        {QStringLiteral(R"({"access":"full","consent_required":true})"), true, {true}, false},
        {QStringLiteral(R"({"access":"readonly"})"), true, {true}, false},
        {QStringLiteral("kaputt"), false, {}, true},
        {QStringLiteral("[1]"), false, {}, true},
    };
    for (const auto& c : cases) {
        StoreWorld world;
        // Has to be set before makeStore(), since the constructor reads the cache.
        world.cache = c.cache;
        const auto store = world.makeStore();
        EXPECT_EQ(store->isReadonly(), c.readonly) << c.cache.value_or("none").toStdString();
        EXPECT_EQ(world.databaseFlags, c.flags) << c.cache.value_or("none").toStdString();
        EXPECT_EQ(world.warnings.contains(QStringLiteral("Access-Cache unlesbar")), c.warned);
    }
}

TEST(AccessStatusStoreTest, AnUnreadableCacheReloadsAsFullAccessWithAWritableDatabase)
{
    StoreWorld world;
    world.cache = QStringLiteral(R"({"access":"readonly"})");
    const auto store = world.makeStore();
    world.cache = QStringLiteral("{kaputt");
    test::waitFor(store->reloadFromCache());
    EXPECT_FALSE(store->isReadonly());
    // True comes from the constructor and the read-only cache, false from the reload. Without the
    // second call the database would stay read-only while isReadonly() says false.
    EXPECT_EQ(world.databaseFlags, (std::vector<bool>{true, false}));
}

TEST(AccessStatusStoreTest, FullAccessMakesTheDatabaseWritableBeforeListenersHear)
{
    StoreWorld world;
    world.cache = QStringLiteral(R"({"access":"readonly"})");
    const auto store = world.makeStore();
    std::vector<bool> flagsWhenHeard;
    // Copies the flag list at the moment of the notification. Had the value been published first,
    // the copy would be {true}; {true, false} proves that the flag was cleared earlier.
    const auto listener = AccessStatusStore::makeListener([&] { flagsWhenHeard = world.databaseFlags; });
    store->addListener(listener);
    const auto life = std::make_shared<SessionLife>();
    EXPECT_TRUE(test::waitFor(store->applyStatus(statusOf({{"access", "full"}}), life)));
    EXPECT_FALSE(store->isReadonly());
    EXPECT_EQ(flagsWhenHeard, (std::vector<bool>{true, false}));
    EXPECT_EQ(Json::parse(world.cache->toStdString())["access"], "full");
}

TEST(AccessStatusStoreTest, ASessionEndingMidApplyWritesNothingMore)
{
    StoreWorld world;
    const auto store = world.makeStore();
    const auto life = std::make_shared<SessionLife>();
    // The check before the write passes and the one right after it fails, so the apply stops
    // between cache and database.
    world.duringCacheWrite = [&] { life->end(); };
    const AccessStatusRef before = store->value();
    EXPECT_FALSE(test::waitFor(store->applyStatus(statusOf({{"access", "readonly"}}), life)));
    // Without a cache the constructor makes no database call, so an entry here could come only
    // from applyStatus().
    EXPECT_TRUE(world.databaseFlags.empty());
    // Compares pointers: the very same status object is still published.
    EXPECT_EQ(store->value(), before);
    EXPECT_TRUE(world.cache.has_value()) << "the cache written stays for the next load";

    // Now the first check already fails, before the cache write.
    EXPECT_FALSE(test::waitFor(store->applyStatus(statusOf({{"access", "readonly"}}), life)));
}

// A failed cache write reaches the caller as StateError and stops the apply before flag and value.
// A failed flag is caught in applyToDatabase(), leaves a warning, and the read-only status is
// published all the same.
TEST(AccessStatusStoreTest, ARefusedCacheChangesNothingAndARefusedFlagStillPublishes)
{
    StoreWorld world;
    const auto store = world.makeStore();
    const auto life = std::make_shared<SessionLife>();
    world.refuseCache = true;
    EXPECT_THROW(test::waitFor(store->applyStatus(statusOf({{"access", "readonly"}}), life)), StateError);
    EXPECT_FALSE(store->isReadonly());
    EXPECT_TRUE(world.databaseFlags.empty());

    world.refuseCache = false;
    world.refuseDatabase = true;
    EXPECT_TRUE(test::waitFor(store->applyStatus(statusOf({{"access", "readonly"}}), life)));
    EXPECT_TRUE(store->isReadonly());
    EXPECT_TRUE(world.warnings.contains(QStringLiteral("Readonly-DB-Flag setzen fehlgeschlagen")));
}

// The read-only cache makes the constructor record true, so a last entry of false can come only
// from the reset.
TEST(AccessStatusStoreTest, AnAccountSwitchMakesTheDatabaseWritable)
{
    StoreWorld world;
    world.cache = QStringLiteral(R"({"access":"readonly"})");
    const auto store = world.makeStore();
    test::waitFor(store->resetForAccountSwitch());
    EXPECT_FALSE(store->isReadonly());
    EXPECT_EQ(world.databaseFlags.back(), false);
}

// The service with a scripted fetch and a recorded last user.
struct ServiceWorld : StoreWorld
{
    // Differs from the address in the consent answer, so that a rewrite shows.
    std::optional<QString> lastUser = QStringLiteral("alt@schule.de");
    // Can be replaced between calls, since the fetch lambda calls whatever function is stored at
    // that moment. The default result leaves the store untouched.
    std::function<AccessFetchResult()> fetch = [] { return AccessNotApplicable{}; };
    int fetches = 0;

    std::shared_ptr<IAccessEnforcement> makeService(const std::shared_ptr<AccessStatusStore>& store,
                                                    std::shared_ptr<SessionLife> life)
    {
        return buildAccessEnforcement(
            store, std::move(life), [this] { return lastUser; },
            [this](QString email) -> QCoro::Task<void> {
                lastUser = email;
                co_return;
            },
            [this]() -> QCoro::Task<AccessFetchResult> {
                ++fetches;
                co_return fetch();
            },
            [](std::optional<QString>, std::optional<QString>) -> QCoro::Task<Json> {
                // The same answer whatever versions are sent: a status and a new address, so both
                // halves of applyServerStatus() run.
                co_return Json{{"access", "full"}, {"email", "neu@schule.de"}};
            },
            [this](const QString& message, std::exception_ptr) { warnings.append(message); });
    }
};

// The steps build on each other: the cache starts the store read-only, the offline refresh keeps
// that, the payload lifts it, and the consent answer changes the last user.
TEST(AccessEnforcementServiceTest, RefreshAppliesWhatTheServerSaysAndKeepsTheStatusWhenOffline)
{
    ServiceWorld world;
    world.cache = QStringLiteral(R"({"access":"readonly"})");
    const auto store = world.makeStore();
    const auto service = world.makeService(store, std::make_shared<SessionLife>());

    world.fetch = [] { return AccessUnreachable{std::make_exception_ptr(StateError(QStringLiteral("offline")))}; };
    test::waitFor(service->refresh());
    EXPECT_TRUE(store->isReadonly());
    // The single entry is the constructor's; the offline refresh added none.
    EXPECT_EQ(world.databaseFlags, (std::vector<bool>{true}));
    EXPECT_TRUE(world.warnings.contains(QStringLiteral("Access-Refresh fehlgeschlagen (offline?)")));

    // The address is present but empty, so it is the isEmpty() check that holds back the write,
    // not the missing optional.
    world.fetch = [] { return AccessPayload{statusOf({{"access", "full"}}), QString()}; };
    test::waitFor(service->refresh());
    EXPECT_FALSE(store->isReadonly());
    EXPECT_EQ(world.lastUser, QStringLiteral("alt@schule.de")) << "an empty address changes nothing";

    test::waitFor(service->acceptConsent(QStringLiteral("2026-01-01"), std::nullopt));
    EXPECT_EQ(world.lastUser, QStringLiteral("neu@schule.de"));
}

// The null life makes this the root's instance. Zero fetches show that refresh() returns before
// the callback, and the store keeps its full-access default although a read-only status was
// offered.
TEST(AccessEnforcementServiceTest, TheRootsInstanceFetchesAndAppliesNothing)
{
    ServiceWorld world;
    const auto store = world.makeStore();
    const auto service = world.makeService(store, nullptr);
    test::waitFor(service->refresh());
    EXPECT_EQ(world.fetches, 0);
    EXPECT_FALSE(test::waitFor(service->applyServerStatus(statusOf({{"access", "readonly"}}), std::nullopt)));
    EXPECT_FALSE(store->isReadonly());
    // The whole list is compared, so each call must warn exactly once and in this order.
    EXPECT_EQ(world.warnings, (QStringList{QStringLiteral("Access-Refresh an der Wurzel: nichts abgerufen"),
                                           QStringLiteral("Server-Status an der Wurzel verworfen")}));
}

}  // namespace
}  // namespace sorvantik
