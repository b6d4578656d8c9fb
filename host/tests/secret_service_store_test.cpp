// glib names a struct member "signals", which Qt defines as a macro: glib goes first. The
// unstable part of libsecret encodes the master password for the keyring's unlock call.
#define SECRET_WITH_UNSTABLE 1
// The libsecret headers read both macros, so they must be defined before the include.
#define SECRET_API_SUBJECT_TO_CHANGE 1
#include <libsecret/secret.h>

#include "host/plugins/secret_service_store.h"

#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/app_error.h"
#include "tests/support/wait_for.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Blocks until the task is done. An exception thrown in the task comes out of this call, which the
// tests for failing calls rely on.
template<typename T>
T awaited(QCoro::Task<T> task)
{
    return test::waitFor(std::move(task));
}

// These run only inside run_with_private_keyring.sh (ctest: secret_service_store_keyring), never
// against the keyring of whoever runs the plain test binary.
class SecretServiceStoreTest : public ::testing::Test
{
protected:
    // A skip in SetUp also keeps the test body from running, so the tests need no check of their
    // own.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("SORVANTIK_PRIVATE_KEYRING")) {
            GTEST_SKIP() << "needs the private keyring of run_with_private_keyring.sh";
        }
    }

    // A group of its own per test, so tests never see each other's items.
    const QString group = QStringLiteral("test_") + QUuid::createUuid().toString(QUuid::Id128);
    SecretServiceStore store;
};

TEST_F(SecretServiceStoreTest, WritesReadsReplacesAndRemovesItems)
{
    const SecureItemAttributes attributes{group, false, false};
    // An item that was never written reads as nullopt, not as an error.
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), attributes)), std::nullopt);
    awaited(store.write(QStringLiteral("jwt_token"), QStringLiteral("eins ü"), attributes));
    // Writing the same key in the same group replaces the value: the read must give "zwei", not
    // "eins ü".
    awaited(store.write(QStringLiteral("jwt_token"), QStringLiteral("zwei"), attributes));
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), attributes)), QStringLiteral("zwei"));

    // The same key in another group is another item.
    const SecureItemAttributes other{group + QStringLiteral("_other"), true, false};
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), other)), std::nullopt);

    awaited(store.remove(QStringLiteral("jwt_token"), attributes));
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), attributes)), std::nullopt);
    // Removing an item that is already gone must complete without throwing.
    awaited(store.remove(QStringLiteral("jwt_token"), attributes));
}

TEST_F(SecretServiceStoreTest, RemovingAGroupLeavesOtherGroups)
{
    const SecureItemAttributes items{group, false, false};
    // This group's name begins with the name of the group that is removed, so the test also shows
    // that groups are matched whole: removing "test_1" must not touch "test_1_mark".
    const SecureItemAttributes marks{group + QStringLiteral("_mark"), true, false};
    awaited(store.write(QStringLiteral("a"), QStringLiteral("1"), items));
    awaited(store.write(QStringLiteral("b"), QStringLiteral("2"), items));
    awaited(store.write(QStringLiteral("device_mark"), QStringLiteral("m"), marks));

    awaited(store.removeGroup(group));
    EXPECT_EQ(awaited(store.read(QStringLiteral("a"), items)), std::nullopt);
    EXPECT_EQ(awaited(store.read(QStringLiteral("b"), items)), std::nullopt);
    EXPECT_EQ(awaited(store.read(QStringLiteral("device_mark"), marks)), QStringLiteral("m"));
    // The removal above spares this group, so it is cleaned up by itself.
    awaited(store.removeGroup(marks.group));
}

// Writes items of several kinds through the facade and reads them back through a second facade
// over a new store, so that a value cached in the first cannot hide what the keyring holds. The
// mark is still in the keyring when the test ends, since deleteAll() spares it.
TEST_F(SecretServiceStoreTest, DeleteAllOfTheFacadeKeepsTheDeviceMark)
{
    SecureStorageService service{std::make_shared<SecretServiceStore>()};
    awaited(service.writeDeviceMark(QStringLiteral("mark-1")));
    awaited(service.saveAuthToken(QStringLiteral("token")));
    awaited(service.saveWebUntisData(QStringLiteral("s"), QStringLiteral("school"), QStringLiteral("u"),
                                     QStringLiteral("p"), QStringLiteral("7")));
    awaited(service.saveBioSlot(BioSlot::a, QStringLiteral("kek")));

    awaited(service.deleteAll());
    SecureStorageService fresh{std::make_shared<SecretServiceStore>()};
    EXPECT_EQ(awaited(fresh.getAuthToken()), std::nullopt);
    EXPECT_EQ(awaited(fresh.getBioSlot(BioSlot::a)), std::nullopt);
    // value() gives an empty optional for a missing key too, so it makes no difference whether the
    // map drops the field or holds it empty.
    EXPECT_EQ(awaited(fresh.getWebUntisData()).value(QStringLiteral("personId")), std::nullopt);
    EXPECT_EQ(awaited(fresh.readDeviceMark()), QStringLiteral("mark-1"));
}

// The WebUntis login lives in the keyring, each field an item: a second save keeps the person id
// when none is given, and removing the login leaves the account's items alone.
TEST_F(SecretServiceStoreTest, TheWebUntisLoginIsKeptReplacedAndRemovedOnItsOwn)
{
    SecureStorageService service{std::make_shared<SecretServiceStore>()};
    // Saved only to show at the end that deleting the login leaves it in place.
    awaited(service.saveAuthToken(QStringLiteral("token")));
    awaited(service.saveWebUntisData(QStringLiteral("demo.webuntis.com"), QStringLiteral("Demo Schule"),
                                     QStringLiteral("mueller"), QStringLiteral("Geheimnis mit Ümlaut"),
                                     QStringLiteral("17")));
    // Every field but the user name and the person id changes. The id is passed as nullopt, which
    // means "leave as it is", so 17 from the first save must still be there.
    awaited(service.saveWebUntisData(QStringLiteral("neu.webuntis.com"), QStringLiteral("Neue Schule"),
                                     QStringLiteral("mueller"), QStringLiteral("anderes"), std::nullopt));

    SecureStorageService fresh{std::make_shared<SecretServiceStore>()};
    const QMap<QString, std::optional<QString>> stored = awaited(fresh.getWebUntisData());
    EXPECT_EQ(stored.value(QStringLiteral("server")), QStringLiteral("neu.webuntis.com"));
    EXPECT_EQ(stored.value(QStringLiteral("school")), QStringLiteral("Neue Schule"));
    EXPECT_EQ(stored.value(QStringLiteral("username")), QStringLiteral("mueller"));
    EXPECT_EQ(stored.value(QStringLiteral("password")), QStringLiteral("anderes"));
    EXPECT_EQ(stored.value(QStringLiteral("personId")), QStringLiteral("17"));

    awaited(fresh.deleteWebUntisData());
    // Called on a temporary, asKeyValueRange() takes the map over, so it lives as long as the
    // loop.
    for (const auto& [field, value] : awaited(fresh.getWebUntisData()).asKeyValueRange()) {
        EXPECT_EQ(value, std::nullopt) << field.toStdString();
    }
    EXPECT_EQ(awaited(fresh.getAuthToken()), QStringLiteral("token"));
    // The facade's items do not carry the fixture's per-test group, so they would stay for the
    // tests that follow.
    awaited(fresh.deleteAll());
}

// Locks the default collection of the private keyring; unlocks it again with the keyring's
// password, which needs no prompt (gnome-keyring's test interface).
class LockedDefaultCollection
{
public:
    // Each step runs only when the one before gave an object, so `error` is still null whenever it
    // is passed on, as GLib requires. A failure does not throw; it leaves locked() false, and the
    // test has to check that.
    LockedDefaultCollection()
    {
        GError* error = nullptr;
        // The open session is needed again in the destructor, where the password is encoded for
        // it.
        m_service = secret_service_get_sync(
            static_cast<SecretServiceFlags>(SECRET_SERVICE_OPEN_SESSION | SECRET_SERVICE_LOAD_COLLECTIONS), nullptr,
            &error);
        if (m_service != nullptr) {
            m_collection = secret_collection_for_alias_sync(m_service, SECRET_COLLECTION_DEFAULT,
                                                            SECRET_COLLECTION_NONE, nullptr, &error);
        }
        if (m_collection != nullptr) {
            // The list only borrows the collection: g_list_free() frees the list nodes, and the
            // reference is kept for the destructor.
            GList* objects = g_list_append(nullptr, m_collection);
            secret_service_lock_sync(m_service, objects, nullptr, nullptr, &error);
            g_list_free(objects);
        }
        // The lock call alone is not taken as proof; the collection itself must also report that
        // it is locked.
        m_locked = error == nullptr && m_collection != nullptr && secret_collection_get_locked(m_collection);
        g_clear_error(&error);
    }

    // Unlocks whenever a collection was found, even if locking it failed, because the tests that
    // follow share this keyring. Both references are released last, since the call needs the
    // connection and the object path.
    ~LockedDefaultCollection()
    {
        if (m_collection != nullptr) {
            const QByteArray password = qgetenv("SORVANTIK_PRIVATE_KEYRING_PASSWORD");
            SecretValue* master = secret_value_new(password.constData(), password.size(), "text/plain");
            GVariant* secret = secret_service_encode_dbus_secret(m_service, master);
            secret_value_unref(master);
            GError* error = nullptr;
            // The arguments are the collection's object path and the encoded secret, which "@"
            // inserts as a ready-made GVariant. The call is synchronous, so the collection is open
            // again once the scope of this object has ended.
            GVariant* reply = g_dbus_connection_call_sync(
                g_dbus_proxy_get_connection(G_DBUS_PROXY(m_service)), "org.freedesktop.secrets",
                "/org/freedesktop/secrets", "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                "UnlockWithMasterPassword",
                g_variant_new("(o@(oayays))", g_dbus_proxy_get_object_path(G_DBUS_PROXY(m_collection)), secret),
                nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            // The message is streamed only when the check fails, and then `error` is set.
            EXPECT_EQ(error, nullptr) << "the keyring stayed locked: " << error->message;
            g_clear_error(&error);
            if (reply != nullptr) {
                g_variant_unref(reply);
            }
            g_object_unref(m_collection);
        }
        if (m_service != nullptr) {
            g_object_unref(m_service);
        }
    }

    bool locked() const { return m_locked; }

private:
    SecretService* m_service = nullptr;
    SecretCollection* m_collection = nullptr;
    bool m_locked = false;
};

// A locked keyring (an unlock prompt that was dismissed or could not be shown) holds items it
// cannot hand out or delete: that is a failure, never "no such item" or "deleted".
TEST_F(SecretServiceStoreTest, ALockedKeyringFailsInsteadOfFindingOrDeletingNothing)
{
    const SecureItemAttributes attributes{group, true, false};
    // Written while the keyring is still open, so that there is an item to hold back.
    awaited(store.write(QStringLiteral("device_mark"), QStringLiteral("mark-1"), attributes));
    {
        // The inner scope sets how long the keyring stays locked. A failed ASSERT also runs the
        // destructor, so the keyring is unlocked on that path too.
        const LockedDefaultCollection locked;
        ASSERT_TRUE(locked.locked());
        // Passes only if the call throws a StateError whose message begins with the given text. A
        // call that returns is recorded as a failure, and the remaining calls are still tried.
        const auto expectLocked = [](auto&& call, const char* what) {
            try {
                call();
                ADD_FAILURE() << what << " succeeded on a locked keyring";
            } catch (const StateError& error) {
                EXPECT_TRUE(error.message().startsWith(QStringLiteral("Der sichere Speicher ist gesperrt")))
                    << error.message().toStdString();
            }
        };
        expectLocked([&] { awaited(store.read(QStringLiteral("device_mark"), attributes)); }, "read");
        expectLocked([&] { awaited(store.remove(QStringLiteral("device_mark"), attributes)); }, "remove");
        expectLocked([&] { awaited(store.removeGroup(group)); }, "removeGroup");
        // What is not there is known to be absent even while locked.
        EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), attributes)), std::nullopt);
        // Has no expectation of its own: an exception here would fail the test.
        awaited(store.remove(QStringLiteral("jwt_token"), attributes));
    }
    // The item must have survived the refused remove and removeGroup, not just have been reported
    // as locked.
    EXPECT_EQ(awaited(store.read(QStringLiteral("device_mark"), attributes)), QStringLiteral("mark-1"));
    awaited(store.removeGroup(group));
}

// Without a reachable Secret Service every call fails with a German message; nothing falls back.
TEST(SecretServiceUnavailableTest, FailsWithAGermanError)
{
    // The reverse of the fixture's condition: this test runs only outside the private keyring.
    if (!qEnvironmentVariableIsEmpty("SORVANTIK_PRIVATE_KEYRING")) {
        GTEST_SKIP() << "a keyring is reachable here";
    }
    // The environment belongs to the whole test process, so the old address is kept and put back
    // at the end.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Set before the store is made, so the store cannot see the real address.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvantik-test-bus");
    SecretServiceStore store;
    const SecureItemAttributes attributes{QStringLiteral("sorvantik_unreachable_test"), false, false};
    try {
        awaited(store.read(QStringLiteral("jwt_token"), attributes));
        ADD_FAILURE() << "read succeeded without a Secret Service";
    } catch (const StateError& error) {
        // The "(lesen)" in the message names the operation that failed. For the write below only
        // the exception type is checked.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Der sichere Speicher ist nicht erreichbar (lesen)")))
            << error.message().toStdString();
    }
    EXPECT_THROW(awaited(store.write(QStringLiteral("jwt_token"), QStringLiteral("x"), attributes)), StateError);
    // A null array means the variable was not set, an empty one that it was set to nothing;
    // restoring tells the two apart.
    if (saved.isNull()) {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    }
}

}  // namespace
}  // namespace sorvantik
