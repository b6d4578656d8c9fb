/*
 * Plays whole app starts on fake stores and checks what becomes of the device's identity, its data
 * key and its mark. `start` fills keychain, preferences and database folder from a `Device`,
 * rebuilds the root container over them and runs `recoverAtStart` to its end. The first test walks
 * a table of such devices; the second lets the keychain clean-up fail. The order inside `start`
 * matters, since the restarted device has to find the stores already filled.
 */
#include "app/core/session/device_identity.h"
#include "app/core/session/start_up_recovery.h"
#include "app/core/session/tests/session_fixture.h"

#include <QFile>
#include <QUuid>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString kMark = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kOwnId = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

// The device identity through whole starts on fakes: keychain and preferences in memory, the
// database file in the test's own folder.
class DeviceIdentityTest : public test::SessionTest
{
protected:
    // What the stores hold before a start. The defaults describe a bare device, so a case names
    // just what differs; because the cases use designated initializers, they must keep to the
    // order of these fields.
    struct Device
    {
        std::optional<QString> id;
        bool armed = false;
        bool earlier = false;
        std::optional<QString> mark;
        bool dek = false;
        bool database = false;
        // Makes the fake fail the read of the data key item; the item itself stays stored, which
        // lets the test see that it survived.
        bool keychainUnreadable = false;
    };

    // A new process over this device's stores.
    void start(const Device& d)
    {
        // The fakes are shared by the cases of the loop, so contents and planned failures of the
        // previous case have to go first.
        device.keychain->items.clear();
        device.keychain->failingCalls.clear();
        device.prefsStore->values.clear();
        if (d.id) {
            device.prefsStore->values.insert(QStringLiteral("sync_client_id"), *d.id);
        }
        // An unset flag is left out of the store instead of being written as false, as on a device
        // where it was not yet set.
        if (d.armed) {
            device.prefsStore->values.insert(QStringLiteral("device_mark_armed"), true);
        }
        if (d.earlier) {
            device.prefsStore->values.insert(QStringLiteral("earlier_install_pending"), true);
        }
        if (d.mark) {
            device.keychain->items.insert({SecureStorageService::kDeviceMarkGroup, QStringLiteral("device_mark")},
                                          {*d.mark, SecureItemAttributes{}});
        }
        if (d.dek) {
            device.keychain->items.insert({SecureStorageService::kItemGroup, QStringLiteral("user_dek")},
                                          {kDek, SecureItemAttributes{}});
        }
        if (d.keychainUnreadable) {
            device.keychain->failingCalls.insert(QStringLiteral("read:user_dek"));
        }
        QFile::remove(mainPath());
        // An empty file is enough here: the cases differ in whether the database file exists, not
        // in what it contains.
        if (d.database) {
            QFile file(mainPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The lock store outlives the root container, so a new process has to be imitated by
        // resetting it.
        resetDeviceLockStore();
        device.restart();
        buildRoot({});
        test::waitFor(recoverAtStart(root()));
    }

    std::optional<QString> identity() const { return device.prefs->read(PrefKeys::syncClientId); }
    std::optional<QString> mark() const
    {
        return device.keychain->valueOf(SecureStorageService::kDeviceMarkGroup, QStringLiteral("device_mark"));
    }
};

TEST_F(DeviceIdentityTest, EachSituationKeepsAdoptsOrRenewsTheIdentity)
{
    // Kept means the id from the preferences, adopted means the mark's value becomes the id, and
    // fresh means a newly made one.
    enum class Id { kept, adopted, fresh };
    struct Case
    {
        const char* name;
        Device device;
        Id id;
        bool dekKept;
        bool armed;
    };
    // Neighbouring cases differ in one fact to show what decides. With lost preferences and a
    // database, a mark gives its value to the identity; without it the identity is new, yet the
    // data key stays. With a differing mark, an armed device loses key and identity, while an
    // unarmed one that has the key keeps both and gets the mark rewritten to kOwnId. An upper-case
    // mark or an unreadable keychain changes nothing and leaves the device unarmed.
    const std::vector<Case> cases = {
        {"frische Installation", {}, Id::fresh, false, true},
        {"Prefs weg, Datenbank und Marke", {.mark = kMark, .dek = true, .database = true}, Id::adopted, true, true},
        {"Prefs weg, Datenbank, keine Marke, Schlüssel", {.dek = true, .database = true}, Id::fresh, true, true},
        {"Prefs weg, Datenbank, keine Marke, leerer Speicher", {.database = true}, Id::fresh, false, true},
        {"Prefs weg, keine Datenbank, alter Speicher", {.mark = kMark, .dek = true}, Id::fresh, false, true},
        {"Prefs eines anderen Geräts",
         {.id = kOwnId, .armed = true, .mark = kMark, .dek = true},
         Id::fresh,
         false,
         true},
        {"Marke anders, nicht scharf, Schlüssel", {.id = kOwnId, .mark = kMark, .dek = true}, Id::kept, true, true},
        {"Marke anders, nicht scharf, nichts", {.id = kOwnId, .mark = kMark}, Id::fresh, false, true},
        {"Marke mit Großbuchstaben", {.id = kOwnId, .mark = kMark.toUpper(), .dek = true}, Id::kept, true, false},
        {"Speicher unlesbar",
         {.id = kOwnId, .mark = kMark, .dek = true, .keychainUnreadable = true},
         Id::kept,
         true,
         false},
        {"scharf, aber keine Marke", {.id = kOwnId, .armed = true, .dek = true}, Id::fresh, false, true},
        {"frühere Installation vermerkt",
         {.id = kOwnId, .earlier = true, .mark = kOwnId, .dek = true},
         Id::fresh,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.device);
        // Ends the test before the dereference below if a start left no identity.
        ASSERT_TRUE(identity());
        switch (c.id) {
        case Id::kept:
            EXPECT_EQ(identity(), kOwnId);
            break;
        case Id::adopted:
            EXPECT_EQ(identity(), kMark);
            break;
        case Id::fresh:
            // Being neither of the two known ids is not enough; the version check shows that it is
            // a random UUID.
            EXPECT_NE(identity(), kOwnId);
            EXPECT_NE(identity(), kMark);
            EXPECT_EQ(QUuid(*identity()).version(), QUuid::Random);
            break;
        }
        EXPECT_EQ(device.item(QStringLiteral("user_dek")).has_value(), c.dekKept);
        // Looks at whether the preference has a value at all: a stored false would fail here too.
        EXPECT_FALSE(device.prefs->read(PrefKeys::earlierInstallPending));
        EXPECT_EQ(device.prefs->read(PrefKeys::deviceMarkArmed) == true, c.armed);
        // An armed device's mark equals its identity. An unarmed one must find its mark exactly as
        // before, down to the upper-case letters.
        if (c.armed) {
            EXPECT_EQ(mark(), identity());
        } else {
            EXPECT_EQ(mark(), c.device.mark);
        }
    }
}

TEST_F(DeviceIdentityTest, AFailedCleanUpLeavesTheMarkAsItWasAndUnarmed)
{
    // Makes the removal of the app's item group fail, so the clearing breaks off after the earlier
    // installation has been noted.
    device.keychain->failingCalls.insert(QStringLiteral("removeGroup:sorvantik"));
    // Prefs lost, no database: an earlier installation whose keychain does not go.
    device.keychain->items.insert({SecureStorageService::kDeviceMarkGroup, QStringLiteral("device_mark")},
                                  {kMark, SecureItemAttributes{}});
    device.keychain->items.insert({SecureStorageService::kItemGroup, QStringLiteral("user_dek")},
                                  {kDek, SecureItemAttributes{}});
    device.restart();
    buildRoot({});
    test::waitFor(recoverAtStart(root()));
    // The flag has to survive the failure, since it is what makes the next start try the clearing
    // again.
    EXPECT_EQ(device.prefs->read(PrefKeys::earlierInstallPending), true);
    EXPECT_FALSE(device.prefs->read(PrefKeys::deviceMarkArmed));
    EXPECT_EQ(mark(), kMark);
    // Hidden for this process: no session opens from it.
    EXPECT_EQ(root().read(sessionControllerProvider), nullptr);
}

}  // namespace
}  // namespace sorvantik
