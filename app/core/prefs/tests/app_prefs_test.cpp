/*
 * Checks AppPrefs against stores held in memory: what a read returns, what reaches the store, and
 * what is left in both after a refusal. Values put into a store before an AppPrefs is built over
 * it stand for an earlier run of the app. Stores derived from the plain one answer late, refuse
 * chosen calls or count them, which makes overlapping and failing changes repeatable. Where it
 * matters, a test looks at memory through read and at the store's own map separately, since the
 * two must agree once the changes have finished.
 */
#include "app/core/prefs/app_prefs.h"

#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace sorvantik;
using sorvantik::test::InMemoryKeyValueStore;
using namespace std::chrono_literals;

namespace {

struct Fixture
{
    std::shared_ptr<InMemoryKeyValueStore> store = std::make_shared<InMemoryKeyValueStore>();
    std::unique_ptr<AppPrefs> prefs;

    // Builds a new AppPrefs over the same store, which is how a restart is played. The previous
    // instance is destroyed, so a reference from an earlier call must not be used after this one.
    AppPrefs& load()
    {
        prefs = std::make_unique<AppPrefs>(store);
        return *prefs;
    }
};

// Answers a little later, and refuses the values it is told to.
class SlowStore final : public InMemoryKeyValueStore
{
public:
    QVariantList refusedValues;

    // The answer is decided only after the pause, and an accepted value enters the map only then.
    // Until that moment a test can read memory or start a second change while the first is still
    // on its way.
    QCoro::Task<bool> set(QString key, QVariant value) override
    {
        auto pause = QCoro::sleepFor(20ms);
        co_await std::move(pause);
        if (refusedValues.contains(value)) {
            co_return false;
        }
        values.insert(key, value);
        co_return true;
    }
};

}  // namespace

TEST(PrefKeyTest, ListHasNineteenKeysWithTheirTextForms)
{
    ASSERT_EQ(PrefKeys::all.size(), 19u);
    EXPECT_EQ(PrefKeys::all.front().storageKey(), "sync_client_id");
    EXPECT_EQ(PrefKeys::all.back().storageKey(), "screenshots_blocked");
    EXPECT_EQ(PrefKeys::lockGraceSeconds.toString(), "PrefKey(lock_grace_seconds, account)");
    EXPECT_EQ(toString(PrefScope::vault), "PrefScope.vault");
    int device = 0;
    for (const auto& info : PrefKeys::all) {
        device += info.scope == PrefScope::device ? 1 : 0;
    }
    // The other eight are six account keys and the two vault keys.
    EXPECT_EQ(device, 11);  // nine identity/session keys plus the two screen-protection choices
}

TEST(AppPrefsTest, TypedRoundTripsSurviveAReload)
{
    Fixture f;
    AppPrefs& prefs = f.load();
    EXPECT_FALSE(prefs.read(PrefKeys::themeColor).has_value());

    test::waitFor(prefs.write(PrefKeys::themeColor, QStringLiteral("FF336699")));
    // False and 0 are chosen because they are easily taken for "nothing stored". They have to come
    // back as values, not as nullopt.
    test::waitFor(prefs.write(PrefKeys::onboardingCompleted, false));
    test::waitFor(prefs.write(PrefKeys::lockGraceSeconds, qint64(0)));

    AppPrefs& reloaded = f.load();
    // An empty optional equals no value, so each comparison also proves that the key is present.
    EXPECT_EQ(reloaded.read(PrefKeys::themeColor), QStringLiteral("FF336699"));
    EXPECT_EQ(reloaded.read(PrefKeys::onboardingCompleted), false);
    EXPECT_EQ(reloaded.read(PrefKeys::lockGraceSeconds), 0);  // 0, not the reader's default 60

    test::waitFor(reloaded.remove(PrefKeys::themeColor));
    EXPECT_FALSE(reloaded.read(PrefKeys::themeColor).has_value());
    EXPECT_FALSE(f.store->values.contains("theme_color"));
}

TEST(AppPrefsTest, AValueOfAnotherTypeIsATypeError)
{
    Fixture f;
    // A text under a key declared as bool. The read compares the stored type with the key's and
    // throws; it neither converts the text nor reports the key as missing.
    f.store->values.insert("lock_enabled", QStringLiteral("ja"));
    AppPrefs& prefs = f.load();
    EXPECT_THROW((void)prefs.read(PrefKeys::lockEnabled), StateError);
}

TEST(AppPrefsTest, RefusedWritesAndRemovalsLeaveMemoryAsTheStore)
{
    Fixture f;
    AppPrefs& prefs = f.load();
    // This accepted write makes "dark" the value the store holds, and both refusals below have to
    // lead back to it.
    test::waitFor(prefs.write(PrefKeys::appThemeMode, QStringLiteral("dark")));

    f.store->refuseWrites = true;
    try {
        test::waitFor(prefs.write(PrefKeys::appThemeMode, QStringLiteral("light")));
        // Ends the test when nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message is checked too.
        FAIL() << "expected StateError";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "Einstellung app_theme_mode wurde nicht gespeichert.");
    }
    EXPECT_EQ(prefs.read(PrefKeys::appThemeMode), QStringLiteral("dark"));

    f.store->refuseRemovals = true;
    try {
        test::waitFor(prefs.remove(PrefKeys::appThemeMode));
        FAIL() << "expected StateError";
    } catch (const StateError& e) {
        // The message names the key and differs from the one for a refused write in its last word.
        EXPECT_EQ(e.message(), "Einstellung app_theme_mode wurde nicht entfernt.");
    }
    EXPECT_EQ(prefs.read(PrefKeys::appThemeMode), QStringLiteral("dark"));
}

TEST(AppPrefsTest, WipeRemovesAccountAndUnknownKeysOnly)
{
    Fixture f;
    // Device keys (sync_client_id, recents_hidden) and a vault key (lock_enabled) must stay. The
    // account keys must go, lock_grace_seconds among them despite its name, and so must the last
    // entry, which matches no declared key.
    f.store->values = {
        {"sync_client_id", QStringLiteral("id-1")},
        {"lock_enabled", true},
        {"recents_hidden", false},
        {"onboarding_completed", true},
        {"theme_color", QStringLiteral("FF000000")},
        {"lastLocalSyncAt", QStringLiteral("2026-01-01T00:00:00Z")},
        {"lock_grace_seconds", qint64(30)},
        {"left_over_from_old_release", QStringLiteral("x")},
    };
    AppPrefs& prefs = f.load();
    test::waitFor(prefs.wipeAccountScoped());

    EXPECT_EQ(f.store->values.keys(), (QStringList{"lock_enabled", "recents_hidden", "sync_client_id"}));
    EXPECT_EQ(prefs.read(PrefKeys::syncClientId), QStringLiteral("id-1"));
    EXPECT_FALSE(prefs.read(PrefKeys::onboardingCompleted).has_value());
    EXPECT_FALSE(prefs.read(PrefKeys::lockGraceSeconds).has_value());
}

TEST(AppPrefsTest, AWipeWhoseRemovalIsRefusedRemovesTheRestAndFails)
{
    // Refuses the removal of one key only.
    class RefusingOneKey final : public InMemoryKeyValueStore
    {
    public:
        // The refusal leaves the map untouched; other keys are removed by the base class as usual.
        QCoro::Task<bool> remove(QString key) override
        {
            if (key == QStringLiteral("onboarding_completed")) {
                co_return false;
            }
            auto removing = InMemoryKeyValueStore::remove(key);
            co_return co_await std::move(removing);
        }
    };
    auto store = std::make_shared<RefusingOneKey>();
    // Two of the keys to be wiped, recovery_verified and theme_color, sort after the refused one.
    // A wipe that went in key order and stopped at the refusal would leave them behind.
    store->values = {
        {"sync_client_id", QStringLiteral("id-1")},
        {"onboarding_completed", true},
        {"theme_color", QStringLiteral("FF000000")},
        {"recovery_verified", true},
    };
    AppPrefs prefs(store);
    try {
        test::waitFor(prefs.wipeAccountScoped());
        FAIL() << "expected StateError";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "Einstellung onboarding_completed wurde nicht entfernt.");
    }
    EXPECT_EQ(store->values.keys(), (QStringList{"onboarding_completed", "sync_client_id"}));
    // Memory says what the store holds.
    EXPECT_EQ(prefs.read(PrefKeys::onboardingCompleted), true);
    EXPECT_FALSE(prefs.read(PrefKeys::recoveryVerified).has_value());
}

TEST(AppPrefsTest, DeviceIdentityIsEnsuredRenewedAndAdopted)
{
    Fixture f;
    AppPrefs& prefs = f.load();
    int prepared = 0;
    // Counts its runs, so the test can tell whether the preparation was called. The co_return
    // makes the lambda a coroutine, although it has nothing to wait for.
    auto prepare = [&]() -> QCoro::Task<void> {
        ++prepared;
        co_return;
    };

    test::waitFor(prefs.ensureDeviceIdentity(prepare));
    const auto first = prefs.read(PrefKeys::syncClientId);
    ASSERT_TRUE(first.has_value());
    // QUuid also parses the form in braces, so the length is checked as well: 32 digits and 4
    // hyphens make 36 characters, braces would make 38.
    EXPECT_EQ(QUuid(*first).version(), QUuid::Random);
    EXPECT_EQ(first->size(), 36);
    EXPECT_EQ(prepared, 1);

    test::waitFor(prefs.ensureDeviceIdentity(prepare));  // present: nothing happens
    EXPECT_EQ(prefs.read(PrefKeys::syncClientId), first);
    EXPECT_EQ(prepared, 1);

    // Renewing runs the preparation although an identity is stored, so the count goes from 1 to 2.
    test::waitFor(prefs.renewDeviceIdentity(prepare));
    EXPECT_EQ(prepared, 2);
    EXPECT_NE(prefs.read(PrefKeys::syncClientId), first);

    // Any text is taken over as it is; it need not be a UUID.
    test::waitFor(prefs.adoptDeviceIdentity(QStringLiteral("given-identity")));
    EXPECT_EQ(f.store->values.value("sync_client_id").toString(), "given-identity");
}

TEST(AppPrefsTest, ReadsSeeAWriteAtOnceAndALateRefusalDoesNotUndoANewerWrite)
{
    auto store = std::make_shared<SlowStore>();
    store->refusedValues = {QStringLiteral("light")};
    AppPrefs prefs(store);

    // The task is kept, not waited for, so the next write starts while this one is unanswered. If
    // "light" gets generation n, "dark" gets n + 1; when the refusal of "light" arrives, its
    // number is no longer the current one and the undo leaves "dark" alone.
    auto refused = prefs.write(PrefKeys::appThemeMode, QStringLiteral("light"));
    EXPECT_EQ(prefs.read(PrefKeys::appThemeMode), QStringLiteral("light"));  // before the store answered
    auto accepted = prefs.write(PrefKeys::appThemeMode, QStringLiteral("dark"));
    EXPECT_EQ(prefs.read(PrefKeys::appThemeMode), QStringLiteral("dark"));

    // Waiting for the task rethrows its error here. The task is moved in because it can't be
    // copied.
    EXPECT_THROW(test::waitFor(std::move(refused)), StateError);
    EXPECT_EQ(prefs.read(PrefKeys::appThemeMode), QStringLiteral("dark"));
    test::waitFor(std::move(accepted));
    EXPECT_EQ(store->values.value("app_theme_mode").toString(), "dark");
}

TEST(AppPrefsTest, TwoRefusedWritesInFlightLeaveTheStoredValue)
{
    auto store = std::make_shared<SlowStore>();
    store->values.insert("app_theme_mode", QStringLiteral("dark"));
    store->refusedValues = {QStringLiteral("light"), QStringLiteral("sepia")};
    AppPrefs prefs(store);

    // When "sepia" is written, memory already says "light". An undo that went back to the value
    // memory held just before would end at "light", which the store refused; going back to what
    // the store holds ends at "dark".
    auto first = prefs.write(PrefKeys::appThemeMode, QStringLiteral("light"));
    auto second = prefs.write(PrefKeys::appThemeMode, QStringLiteral("sepia"));
    EXPECT_THROW(test::waitFor(std::move(first)), StateError);
    EXPECT_THROW(test::waitFor(std::move(second)), StateError);
    // Neither value reached the store, so memory must not claim the first one either.
    EXPECT_EQ(prefs.read(PrefKeys::appThemeMode), QStringLiteral("dark"));
}

TEST(AppPrefsTest, OnlyAChangeOfWhatTheStoreHoldsReachesIt)
{
    // Counts what reaches the store.
    class CountingStore final : public InMemoryKeyValueStore
    {
    public:
        QCoro::Task<bool> set(QString key, QVariant value) override
        {
            // Counted on entry, before the base class does the work, so the number is that of the
            // calls made and not of the values changed.
            ++calls;
            auto setting = InMemoryKeyValueStore::set(std::move(key), std::move(value));
            co_return co_await std::move(setting);
        }
        QCoro::Task<bool> remove(QString key) override
        {
            ++calls;
            auto removing = InMemoryKeyValueStore::remove(std::move(key));
            co_return co_await std::move(removing);
        }
        int calls = 0;
    };
    struct Case
    {
        const char* name;
        std::function<QCoro::Task<void>(AppPrefs&)> change;
        int calls;
    };
    // The cases start from the three values stored in the loop below. The text "true" under
    // lock_enabled is there for the flag written over it: the types differ, so the write counts as
    // a change and must reach the store. Removing theme_color asks for nothing, as no case starts
    // with it stored.
    const QList<Case> cases{
        {"the same text", [](AppPrefs& p) { return p.write(PrefKeys::lastLoggedInUser, QStringLiteral("a@b.de")); }, 0},
        {"the same flag", [](AppPrefs& p) { return p.write(PrefKeys::onboardingCompleted, true); }, 0},
        {"another text", [](AppPrefs& p) { return p.write(PrefKeys::lastLoggedInUser, QStringLiteral("c@d.de")); }, 1},
        {"another flag", [](AppPrefs& p) { return p.write(PrefKeys::onboardingCompleted, false); }, 1},
        {"a flag over its text", [](AppPrefs& p) { return p.write(PrefKeys::lockEnabled, true); }, 1},
        {"a new key", [](AppPrefs& p) { return p.write(PrefKeys::themeColor, QStringLiteral("FF000000")); }, 1},
        {"removing a stored key", [](AppPrefs& p) { return p.remove(PrefKeys::onboardingCompleted); }, 1},
        {"removing an absent key", [](AppPrefs& p) { return p.remove(PrefKeys::themeColor); }, 0},
    };
    for (const Case& c : cases) {
        // A new store and a new AppPrefs for each case, so neither the count nor the values carry
        // over from the one before.
        auto store = std::make_shared<CountingStore>();
        store->values = {{"last_logged_in_user", QStringLiteral("a@b.de")},
                         {"onboarding_completed", true},
                         {"lock_enabled", QStringLiteral("true")}};
        AppPrefs prefs(store);
        test::waitFor(c.change(prefs));
        EXPECT_EQ(store->calls, c.calls) << c.name;
    }

    // The stored value written again while another change is on its way: it must land after that one.
    auto slow = std::make_shared<SlowStore>();
    slow->values.insert("app_theme_mode", QStringLiteral("dark"));
    AppPrefs prefs(slow);
    // The store still holds "dark" when "dark" is written again. Were the second write skipped for
    // that reason, "light" would land afterwards and stay, against the last value asked for.
    auto away = prefs.write(PrefKeys::appThemeMode, QStringLiteral("light"));
    auto back = prefs.write(PrefKeys::appThemeMode, QStringLiteral("dark"));
    test::waitFor(std::move(away));
    test::waitFor(std::move(back));
    EXPECT_EQ(slow->values.value("app_theme_mode").toString(), "dark");
    EXPECT_EQ(prefs.read(PrefKeys::appThemeMode), QStringLiteral("dark"));
}
