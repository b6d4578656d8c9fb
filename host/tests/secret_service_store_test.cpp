#include "host/plugins/secret_service_store.h"

#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/app_error.h"
#include "tests/support/wait_for.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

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
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), attributes)), std::nullopt);
    awaited(store.write(QStringLiteral("jwt_token"), QStringLiteral("eins ü"), attributes));
    awaited(store.write(QStringLiteral("jwt_token"), QStringLiteral("zwei"), attributes));
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), attributes)), QStringLiteral("zwei"));

    // The same key in another group is another item.
    const SecureItemAttributes other{group + QStringLiteral("_other"), true, false};
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), other)), std::nullopt);

    awaited(store.remove(QStringLiteral("jwt_token"), attributes));
    EXPECT_EQ(awaited(store.read(QStringLiteral("jwt_token"), attributes)), std::nullopt);
    awaited(store.remove(QStringLiteral("jwt_token"), attributes));
}

TEST_F(SecretServiceStoreTest, RemovingAGroupLeavesOtherGroups)
{
    const SecureItemAttributes items{group, false, false};
    const SecureItemAttributes marks{group + QStringLiteral("_mark"), true, false};
    awaited(store.write(QStringLiteral("a"), QStringLiteral("1"), items));
    awaited(store.write(QStringLiteral("b"), QStringLiteral("2"), items));
    awaited(store.write(QStringLiteral("device_mark"), QStringLiteral("m"), marks));

    awaited(store.removeGroup(group));
    EXPECT_EQ(awaited(store.read(QStringLiteral("a"), items)), std::nullopt);
    EXPECT_EQ(awaited(store.read(QStringLiteral("b"), items)), std::nullopt);
    EXPECT_EQ(awaited(store.read(QStringLiteral("device_mark"), marks)), QStringLiteral("m"));
    awaited(store.removeGroup(marks.group));
}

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
    EXPECT_EQ(awaited(fresh.getWebUntisData()).value(QStringLiteral("personId")), std::nullopt);
    EXPECT_EQ(awaited(fresh.readDeviceMark()), QStringLiteral("mark-1"));
}

// Without a reachable Secret Service every call fails with a German message; nothing falls back.
TEST(SecretServiceUnavailableTest, FailsWithAGermanError)
{
    if (!qEnvironmentVariableIsEmpty("SORVANTIK_PRIVATE_KEYRING")) {
        GTEST_SKIP() << "a keyring is reachable here";
    }
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/sorvantik-test-bus");
    SecretServiceStore store;
    const SecureItemAttributes attributes{QStringLiteral("sorvantik_unreachable_test"), false, false};
    try {
        awaited(store.read(QStringLiteral("jwt_token"), attributes));
        ADD_FAILURE() << "read succeeded without a Secret Service";
    } catch (const StateError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Der sichere Speicher ist nicht erreichbar (lesen)")))
            << error.message().toStdString();
    }
    EXPECT_THROW(awaited(store.write(QStringLiteral("jwt_token"), QStringLiteral("x"), attributes)), StateError);
    if (saved.isNull()) {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
        qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
    }
}

}  // namespace
}  // namespace sorvantik
