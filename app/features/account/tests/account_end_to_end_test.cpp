#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/network/unauthorized_exception.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/services/onboarding_store.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

void qml_register_types_Sorvantik_Account();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkAccountTypes = &qml_register_types_Sorvantik_Account;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

const QString kTeacher = QStringLiteral("lehrerin@schule.example");

// The account screens over the real sign-in services and the account server on an ephemeral
// port (cheap key derivation).
class AccountScreensEndToEndTest : public test::SignInTest
{
protected:
    void TearDown() override
    {
        if (auto* scope = qml && qml->root() ? qobject_cast<ProviderScope*>(qml->root()) : nullptr) {
            scope->setContainer(nullptr);
        }
        qml.reset();
        SignInTest::TearDown();
    }

    QObject* show(const QByteArray& element)
    {
        if (qml) {
            qobject_cast<ProviderScope*>(qml->root())->setContainer(nullptr);
        }
        qml = std::make_unique<test::QmlView>(QSize(900, 900));
        EXPECT_TRUE(qml->load("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Account\nProviderScope {\n"
                              + element + "\n}\n"));
        qobject_cast<ProviderScope*>(qml->root())->setContainer(&root());
        qml->render();
        return test::findItem(qml->root(), QStringLiteral("screen"))->property("model").value<QObject*>();
    }
    bool navigatedTo(const QString& location)
    {
        return test::waitUntil([&] { return navigator->locations.contains(location); }, 20000);
    }

    std::unique_ptr<test::QmlView> qml;
};

TEST_F(AccountScreensEndToEndTest, AKeylessAccountIsSetUpByTheTypedWordsAndARevokedDeviceSeesItsNotice)
{
    const QString accountId = addKeylessAccount(kTeacher);
    QObject* login = show("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    login->setProperty("email", QStringLiteral("  ") + kTeacher + QStringLiteral(" "));
    login->setProperty("password", test::kTeacherPassword);
    QMetaObject::invokeMethod(login, "submit");
    // One sign-in at a time.
    EXPECT_TRUE(login->property("loading").toBool());
    QMetaObject::invokeMethod(login, "submit");
    ASSERT_TRUE(navigatedTo(QStringLiteral("/crypto-bootstrap")))
        << login->property("errorText").toString().toStdString();

    QObject* setup = show("CryptoBootstrapScreen { objectName: \"screen\"; anchors.fill: parent }");
    ASSERT_TRUE(setup->property("ready").toBool());
    const QString words = setup->property("words").toString();
    EXPECT_EQ(words.split(QLatin1Char(' ')).size(), 12);
    setup->setProperty("noted", true);
    QMetaObject::invokeMethod(setup, "showVerification");
    setup->setProperty("typed", words.toUpper());
    EXPECT_FALSE(setup->property("canFinish").toBool());
    setup->setProperty("typed", QStringLiteral("\n ") + words + QStringLiteral("  "));
    ASSERT_TRUE(setup->property("canFinish").toBool());
    QMetaObject::invokeMethod(setup, "finish");
    ASSERT_TRUE(navigatedTo(QStringLiteral("/onboarding")));
    EXPECT_FALSE(root().read(onboardingStoreProvider)->isCompleted());
    EXPECT_FALSE(bootstrap()->words().has_value());

    // An operator signs this device out; the next request ends the sign-in.
    server().adminOk("POST", QStringLiteral("/admin/accounts/%1/revoke").arg(accountId),
                     {{"scope", "all"}, {"detail", "session_revoked_device"}});
    try {
        test::waitFor(root().read(userApiProvider)->getUserStatus());
    } catch (const UnauthorizedException&) {
    }
    ASSERT_TRUE(navigatedTo(QStringLiteral("/login?reason=revoked_device")));
    // The router hands the reason of the location to the screen.
    QObject* again = show("LoginScreen { objectName: \"screen\"; anchors.fill: parent }");
    again->setProperty("reason", QStringLiteral("revoked_device"));
    EXPECT_EQ(again->property("notice"),
              QStringLiteral("Dieses Gerät wurde über die Kontoverwaltung abgemeldet. Deine Daten bleiben erhalten – "
                             "melde dich einfach neu an."));
    EXPECT_TRUE(again->property("noticeIsRevocation").toBool());
}

}  // namespace
}  // namespace sorvantik
