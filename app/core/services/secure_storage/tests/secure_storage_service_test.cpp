/*
 * Runs the service against an in-memory keychain that records its calls, holds its items openly
 * and can be told to fail. Tests compare what the service answers with what the fake was asked,
 * which is how caching, order and hiding become visible. Items placed straight into the fake stand
 * for data from another run, and the service learns of them only when it reads the keychain. A
 * service remembers absences as well, so some tests need a new instance over the same keychain.
 */
#include "app/core/services/secure_storage/secure_storage_service.h"

#include "packages/core/app_error.h"
#include "tests/support/in_memory_secure_store.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Qualified, so that argument-dependent lookup does not also find QCoro::waitFor.
template<typename T>
T awaitedResult(QCoro::Task<T> task)
{
    return test::waitFor(std::move(task));
}

// Written out instead of taken from the service's constants, so that a changed group name, which
// would cut the app off from its stored items, fails a test.
const QString kGroup = QStringLiteral("sorvantik");
const QString kMarkGroup = QStringLiteral("sorvantik_device_mark");

class SecureStorageServiceTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::InMemorySecureStore> keychain = std::make_shared<test::InMemorySecureStore>();
    // Declared after the keychain because it is built from it.
    SecureStorageService service{keychain};

    // Goes past the service, so its cache does not notice the new item and no call is recorded.
    void put(const QString& key, const QString& value, const QString& group = QStringLiteral("sorvantik"))
    {
        keychain->items.insert({group, key}, {value, {group, false, false}});
    }

    // Fills every item the service knows, older releases' included.
    void fillEverything()
    {
        // The last key is one the service has no name for; only the removal of the whole group can
        // reach it.
        for (const char* key : {"jwt_token", "user_dek", "lock_vault", "bio_local_kek_a", "bio_local_kek_b",
                                "wrapped_dek", "local_kdf_salt", "device_secret", "lock_failed_attempts",
                                "lock_lockout_until", "bio_local_kek", "lock_version", "wu_server", "wu_school",
                                "wu_username", "wu_password", "wu_person_id", "item_of_a_later_release"}) {
            put(QString::fromLatin1(key), QStringLiteral("v"));
        }
        // Lies in its own group and has to survive deleteAll().
        put(QStringLiteral("device_mark"), QStringLiteral("mark-1"), kMarkGroup);
    }
};

// Saves through the service and then inspects the fake directly, so that wrong keys or attributes
// cannot hide behind a matching read.
TEST_F(SecureStorageServiceTest, ItemsLiveUnderTheirKeysAndAttributeSets)
{
    awaitedResult(service.saveAuthToken(QStringLiteral("token")));
    awaitedResult(service.saveDek(QStringLiteral("ZGVr")));
    awaitedResult(service.saveVault(QStringLiteral("{}")));
    awaitedResult(service.saveBioSlot(BioSlot::b, QStringLiteral("kek-b")));
    awaitedResult(service.writeDeviceMark(QStringLiteral("mark-1")));

    struct Expected
    {
        QString group;
        QString key;
        bool thisDeviceOnly;
        bool biometric;
    };
    for (const Expected& e : {Expected{kGroup, QStringLiteral("jwt_token"), false, false},
                              Expected{kGroup, QStringLiteral("user_dek"), false, false},
                              Expected{kGroup, QStringLiteral("lock_vault"), false, false},
                              Expected{kGroup, QStringLiteral("bio_local_kek_b"), true, true},
                              Expected{kMarkGroup, QStringLiteral("device_mark"), true, false}}) {
        // Stops the test on a missing item; the lookup below would otherwise compare default
        // attributes.
        ASSERT_TRUE(keychain->items.contains({e.group, e.key})) << e.key.toStdString();
        const SecureItemAttributes& attributes = keychain->items.value({e.group, e.key}).attributes;
        EXPECT_EQ(attributes.thisDeviceOnly, e.thisDeviceOnly) << e.key.toStdString();
        EXPECT_EQ(attributes.biometric, e.biometric) << e.key.toStdString();
    }
    // The three standard items are answered from the cache that saving filled; the slot and the
    // mark come from the keychain.
    EXPECT_EQ(awaitedResult(service.getAuthToken()), QStringLiteral("token"));
    EXPECT_EQ(awaitedResult(service.getDek()), QStringLiteral("ZGVr"));
    EXPECT_EQ(awaitedResult(service.getVault()), QStringLiteral("{}"));
    EXPECT_EQ(awaitedResult(service.getBioSlot(BioSlot::b)), QStringLiteral("kek-b"));
    // Only slot b was written, so an empty slot a shows that the two do not share a key.
    EXPECT_EQ(awaitedResult(service.getBioSlot(BioSlot::a)), std::nullopt);
    EXPECT_EQ(awaitedResult(service.readDeviceMark()), QStringLiteral("mark-1"));
}

TEST_F(SecureStorageServiceTest, StandardItemsAreCachedBiometricSlotsAndTheMarkAreNot)
{
    put(QStringLiteral("jwt_token"), QStringLiteral("token"));
    EXPECT_EQ(awaitedResult(service.getAuthToken()), QStringLiteral("token"));
    EXPECT_EQ(awaitedResult(service.getAuthToken()), QStringLiteral("token"));
    // The first call read the keychain, the second was answered from the cache.
    EXPECT_EQ(keychain->count(QStringLiteral("read:jwt_token")), 1);

    // A known absence is cached too: no keychain read after the deletion.
    awaitedResult(service.getDek());
    awaitedResult(service.deleteDek());
    EXPECT_EQ(awaitedResult(service.getDek()), std::nullopt);
    // The one read belongs to the first getDek(). The deletion records the absence, and the
    // getDek() after it is answered from that.
    EXPECT_EQ(keychain->count(QStringLiteral("read:user_dek")), 1);

    awaitedResult(service.saveVault(QStringLiteral("v1")));
    EXPECT_EQ(awaitedResult(service.getVault()), QStringLiteral("v1"));
    // Saving already filled the cache, so the keychain is never read for this item.
    EXPECT_EQ(keychain->count(QStringLiteral("read:lock_vault")), 0);

    awaitedResult(service.getBioSlot(BioSlot::a));
    awaitedResult(service.getBioSlot(BioSlot::a));
    // Two calls make two reads, even though the first one found nothing.
    EXPECT_EQ(keychain->count(QStringLiteral("read:bio_local_kek_a")), 2);
    awaitedResult(service.readDeviceMark());
    awaitedResult(service.readDeviceMark());
    EXPECT_EQ(keychain->count(QStringLiteral("read:device_mark")), 2);
}

TEST_F(SecureStorageServiceTest, ABiometricSlotIsWrittenAfresh)
{
    awaitedResult(service.saveBioSlot(BioSlot::a, QStringLiteral("kek")));
    // The full list fixes the order as well: with the write first, the removal would delete the
    // new item.
    EXPECT_EQ(keychain->calls,
              (QStringList{QStringLiteral("remove:bio_local_kek_a"), QStringLiteral("write:bio_local_kek_a")}));
}

TEST_F(SecureStorageServiceTest, PluginErrorsReachTheCaller)
{
    // The error must come through as an error and not as an empty slot.
    keychain->failingCalls.insert(QStringLiteral("read:bio_local_kek_a"));
    EXPECT_THROW(awaitedResult(service.getBioSlot(BioSlot::a)), StateError);

    keychain->unavailable = true;
    try {
        awaitedResult(service.getAuthToken());
        FAIL() << "no error without a keychain";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Der sichere Speicher ist nicht erreichbar"));
    }
    // A failed read leaves nothing in the cache.
    keychain->unavailable = false;
    put(QStringLiteral("jwt_token"), QStringLiteral("token"));
    // Uses the same service as the failed read; had that failure been kept as an absence, this
    // would find nothing.
    EXPECT_EQ(awaitedResult(service.getAuthToken()), QStringLiteral("token"));
}

// A null store stands for a platform without a keychain. Building the service still works; the
// error appears with the first access.
TEST(SecureStorageWithoutKeychainTest, FailsWithAGermanError)
{
    SecureStorageService service{nullptr};
    try {
        test::waitFor(service.getAuthToken());
        FAIL();
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Auf diesem System gibt es keinen sicheren Speicher für Schlüssel"));
    }
    // This error leaves the call itself before a task exists, which is why the call has to stand
    // inside the macro.
    EXPECT_THROW(test::waitFor(service.writeDeviceMark(QStringLiteral("m"))), StateError);
}

TEST_F(SecureStorageServiceTest, WebUntisData)
{
    awaitedResult(service.saveWebUntisData(QStringLiteral("s.webuntis.com"), QStringLiteral("schule"),
                                           QStringLiteral("lehrer"), QStringLiteral("geheim"), QStringLiteral("17")));
    // The order is that of the service's item table, with the person id last.
    EXPECT_EQ(keychain->calls, (QStringList{QStringLiteral("write:wu_server"), QStringLiteral("write:wu_school"),
                                            QStringLiteral("write:wu_username"), QStringLiteral("write:wu_password"),
                                            QStringLiteral("write:wu_person_id")}));
    // Without a person id the stored one stays.
    awaitedResult(service.saveWebUntisData(QStringLiteral("s2"), QStringLiteral("schule"), QStringLiteral("lehrer"),
                                           QStringLiteral("neu"), std::nullopt));
    // After the second save, server and password are the new ones, while "17" is left from the
    // first.
    const auto data = awaitedResult(service.getWebUntisData());
    EXPECT_EQ(data.value(QStringLiteral("server")), QStringLiteral("s2"));
    EXPECT_EQ(data.value(QStringLiteral("password")), QStringLiteral("neu"));
    EXPECT_EQ(data.value(QStringLiteral("personId")), QStringLiteral("17"));
    // QMap returns its keys sorted, not in the order they were written.
    EXPECT_EQ(data.keys(),
              (QStringList{QStringLiteral("password"), QStringLiteral("personId"), QStringLiteral("school"),
                           QStringLiteral("server"), QStringLiteral("username")}));

    // Drops the calls of the two saves so that the list below holds only the removals.
    keychain->calls.clear();
    awaitedResult(service.deleteWebUntisData());
    EXPECT_EQ(keychain->calls, (QStringList{QStringLiteral("remove:wu_server"), QStringLiteral("remove:wu_school"),
                                            QStringLiteral("remove:wu_username"), QStringLiteral("remove:wu_password"),
                                            QStringLiteral("remove:wu_person_id")}));
    for (const auto& value : awaitedResult(service.getWebUntisData())) {
        EXPECT_EQ(value, std::nullopt);
    }
}

TEST_F(SecureStorageServiceTest, LegacyLockArtifacts)
{
    // This answer leaves both absences in the cache of the fixture's service, which would
    // therefore not see the items added below. That is why the next two cases each use a service
    // of their own.
    EXPECT_FALSE(awaitedResult(service.hasLegacyLockArtifacts()));

    SecureStorageService withVersion{keychain};
    put(QStringLiteral("lock_version"), QStringLiteral("2"));
    EXPECT_TRUE(awaitedResult(withVersion.hasLegacyLockArtifacts()));

    keychain->items.clear();
    // The previous instance still has the version cached and would answer true even though the
    // keychain was emptied.
    SecureStorageService withWrappedKey{keychain};
    put(QStringLiteral("wrapped_dek"), QStringLiteral("w"));
    EXPECT_TRUE(awaitedResult(withWrappedKey.hasLegacyLockArtifacts()));

    keychain->calls.clear();
    awaitedResult(withWrappedKey.deleteLegacyLockArtifacts());
    // "lock_version" comes last, so a clean-up that broke off earlier would still be detected by
    // its version.
    EXPECT_EQ(keychain->calls,
              (QStringList{QStringLiteral("remove:wrapped_dek"), QStringLiteral("remove:local_kdf_salt"),
                           QStringLiteral("remove:device_secret"), QStringLiteral("remove:lock_failed_attempts"),
                           QStringLiteral("remove:lock_lockout_until"), QStringLiteral("remove:bio_local_kek"),
                           QStringLiteral("remove:lock_version")}));
    EXPECT_FALSE(awaitedResult(withWrappedKey.hasLegacyLockArtifacts()));
}

TEST_F(SecureStorageServiceTest, HiddenEarlierInstallReadsNothingAndRefusesWrites)
{
    put(QStringLiteral("jwt_token"), QStringLiteral("old-token"));
    put(QStringLiteral("device_mark"), QStringLiteral("mark-1"), kMarkGroup);
    // Puts the token into the cache, so the empty answer after hiding also shows that the cache no
    // longer serves it.
    EXPECT_EQ(awaitedResult(service.getAuthToken()), QStringLiteral("old-token"));

    service.hideEarlierInstall();
    // Starts the record afresh, so the empty list below proves that hidden reads do not reach the
    // keychain.
    keychain->calls.clear();
    EXPECT_EQ(awaitedResult(service.getAuthToken()), std::nullopt);
    EXPECT_EQ(awaitedResult(service.getBioSlot(BioSlot::a)), std::nullopt);
    EXPECT_TRUE(keychain->calls.isEmpty());
    try {
        awaitedResult(service.saveAuthToken(QStringLiteral("new-token")));
        FAIL() << "a write went through while hidden";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Der sichere Speicher hält eine frühere Installation verborgen"));
    }
    EXPECT_THROW(awaitedResult(service.saveBioSlot(BioSlot::a, QStringLiteral("k"))), StateError);
    // Asks the fake directly, because the service itself now reports nothing: the refused write
    // has not touched the old token.
    EXPECT_EQ(keychain->valueOf(kGroup, QStringLiteral("jwt_token")), QStringLiteral("old-token"));

    // Deleting still reaches the keychain; the device mark is not hidden.
    awaitedResult(service.deleteAuthToken());
    EXPECT_EQ(keychain->valueOf(kGroup, QStringLiteral("jwt_token")), std::nullopt);
    EXPECT_EQ(awaitedResult(service.readDeviceMark()), QStringLiteral("mark-1"));
    awaitedResult(service.writeDeviceMark(QStringLiteral("mark-2")));
    EXPECT_EQ(keychain->valueOf(kMarkGroup, QStringLiteral("device_mark")), QStringLiteral("mark-2"));
}

TEST_F(SecureStorageServiceTest, DeleteAllKeepsOnlyTheDeviceMarkAndEndsHiding)
{
    fillEverything();
    // Leaves a cached token behind that must not outlast the deletion.
    EXPECT_EQ(awaitedResult(service.getAuthToken()), QStringLiteral("v"));
    service.hideEarlierInstall();

    awaitedResult(service.deleteAll());
    // Even the unknown later item is gone; only the mark in its separate group is left.
    EXPECT_EQ(keychain->items.keys(), (QList<QPair<QString, QString>>{{kMarkGroup, QStringLiteral("device_mark")}}));
    EXPECT_EQ(keychain->calls.last(), QStringLiteral("removeGroup:sorvantik"));
    EXPECT_FALSE(service.isHidden());

    // The cache was emptied: a token stored by someone else since is found again.
    put(QStringLiteral("jwt_token"), QStringLiteral("fresh"));
    // The deletion had recorded the token as absent, so it is found only because deleteAll()
    // empties the cache at its end.
    EXPECT_EQ(awaitedResult(service.getAuthToken()), QStringLiteral("fresh"));
}

TEST_F(SecureStorageServiceTest, DeleteAllGoesOnAfterAFailureAndRethrowsTheFirst)
{
    fillEverything();
    service.hideEarlierInstall();
    // The two failures lie in different steps, the vault's before the WebUntis one, so the test
    // can tell which of them is rethrown.
    keychain->failingCalls = {QStringLiteral("remove:lock_vault"), QStringLiteral("remove:wu_school")};

    try {
        awaitedResult(service.deleteAll());
        FAIL() << "the failure was swallowed";
    } catch (const StateError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Schlüsselbund verweigert remove:lock_vault"));
    }
    // "wu_server" comes before the failing "wu_school" in the same step, so its removal shows that
    // this step ran after the vault had failed.
    EXPECT_TRUE(keychain->calls.contains(QStringLiteral("remove:wu_server")));
    EXPECT_TRUE(keychain->calls.contains(QStringLiteral("remove:bio_local_kek_b")));
    EXPECT_EQ(keychain->calls.last(), QStringLiteral("removeGroup:sorvantik"));
    // The items whose own removal was refused are gone as well, because the group removal at the
    // end took them.
    EXPECT_EQ(keychain->items.keys(), (QList<QPair<QString, QString>>{{kMarkGroup, QStringLiteral("device_mark")}}));
    // The keychain is cleared by now, but one recorded failure is enough to keep the service
    // hidden.
    EXPECT_TRUE(service.isHidden());
}

}  // namespace
}  // namespace sorvantik
