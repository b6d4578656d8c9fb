#include "app/core/auth/sign_in/tests/sign_in_fixture.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/session/session_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/webuntis/single_shot_timer.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "app/core/webuntis/web_untis_service.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/onboarding/onboarding_screen_model.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"
#include "tests/support/webuntis_stand_in.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

// Registration functions of the two QML modules, declared outside the namespace because they are
// global symbols. SetUp takes their addresses so that the linker keeps the modules, which are
// otherwise named only in QML text.
void qml_register_types_Sorvantik_Onboarding();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

// The demo school without its year 2025/2026: WebUntis does not know the current year yet.
QStringList fixtureWithoutCurrentYear(const QTemporaryDir& folder)
{
    QFile demo(QStringLiteral(SORVANTIK_ONBOARDING_DEMO_SCHOOL));
    // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(demo.open(QIODevice::ReadOnly));
    nlohmann::ordered_json fixture = nlohmann::ordered_json::parse(demo.readAll().toStdString());
    // A reference into the fixture, so the assignment further down changes the document itself.
    // Only the first school is changed.
    auto& years = fixture["schools"][0]["schoolyears"];
    // The years to keep are collected in a new array, since erasing from the list while looping
    // over it would invalidate the loop.
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const auto& year : years) {
        if (year["name"] != "2025/2026") {
            kept.push_back(year);
        }
    }
    years = kept;
    const QString path = folder.filePath(QStringLiteral("schule.json"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(fixture.dump()));
    return {QStringLiteral("--fixture"), path};
}

// A fresh account on the account server signs in and runs the wizard against our WebUntis stand-in;
// today is 10 October 2025, in the Austrian school year 25/26.
class OnboardingEndToEndTest : public test::SignInTest
{
protected:
    void SetUp() override
    {
        // The base class comes first: the account server and the device used below belong to it.
        SignInTest::SetUp();
        (void)&qml_register_types_Sorvantik_Onboarding;
        (void)&qml_register_types_Sorvantik_Providers;
        ASSERT_TRUE(m_folder.isValid());
        // Started before the containers are built, because the gateway needs its origin.
        m_standIn = std::make_unique<test::WebUntisStandIn>(fixtureWithoutCurrentYear(m_folder));
        // The toast controller is one instance for the whole process, so a toast left by an
        // earlier test could otherwise show up in this one.
        ToastController::instance().dismiss();
        const CalendarDay day = CalendarDay::of(2025, 10, 10);
        const QString origin = m_standIn->origin();
        buildRoot(
            {apiClientProvider.overrideWith([this](Ref& ref) {
                 return std::make_shared<ApiClient>(
                     ref.watch(secureStorageProvider), ref.read(signInPortProvider), nullptr, server().baseUrl(),
                     ApiTimeouts{std::chrono::milliseconds(5000), std::chrono::milliseconds(500)});
             }),
             keyManagementServiceProvider.overrideWithValue(std::shared_ptr<IKeyManagementService>(kms)),
             frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(
                 std::make_shared<WindowFrameScheduler>(nullptr, std::chrono::milliseconds(0)))),
             todayProvider.overrideWithValue(day),
             featureSessionBindingsProvider.overrideWithValue(std::function<std::vector<Override>()>([day, origin] {
                 // These bindings are made later, when the session opens, so the date and the
                 // origin are captured by value. Today is set again here so that the session works
                 // with the same day as the root.
                 return std::vector<Override>{
                     todayProvider.overrideWithValue(day),
                     untisGatewayProvider.overrideWith([origin](Ref& ref) -> std::shared_ptr<IUntisGateway> {
                         auto client = std::make_shared<WebUntisService>(
                             WebUntisAddress::of(QStringLiteral("webuntis.com"), origin), ref.watch(clockProvider),
                             std::make_unique<QtSingleShotTimer>(), WebUntisService::Limits{});
                         // The callback holds its own reference, so the client is still alive when
                         // the provider is disposed.
                         ref.onDispose([client] { client->dispose(); });
                         return std::make_shared<WebUntisGatewayImpl>(client, ref.watch(dataEncryptionServiceProvider),
                                                                      ref.watch(clockProvider));
                     }),
                 };
             }))});
        // The client id is in the preferences before any session opens.
        sorvantik::test::waitFor(
            device.prefs->write(PrefKeys::syncClientId, QStringLiteral("6f1c2d3e-0000-4000-8000-00000000a001")));
    }
    void TearDown() override
    {
        // The view is missing if a test stopped before creating it. Otherwise the scope lets go of
        // the root container before the view is destroyed and before the base class tears that
        // container down.
        if (qml) {
            qobject_cast<ProviderScope*>(qml->root())->setContainer(nullptr);
        }
        qml.reset();
        ToastController::instance().dismiss();
        SignInTest::TearDown();
        m_standIn.reset();
    }
    // Gives nullptr while the item does not exist, which shows() relies on when it polls.
    QQuickItem* item(const char* name) const
    {
        return test::findItem(qml->view().contentItem(), QString::fromUtf8(name));
    }
    bool shows(const char* name, int timeoutMs = 10000) const
    {
        // Starts outside the window, so that the first poll normally cannot count as resting.
        QPointF last(-1, -1);
        return test::waitUntil(
            [&] {
                QQuickItem* found = item(name);
                if (found == nullptr || !found->isVisible() || found->width() <= 0) {
                    return false;
                }
                // Draws a frame in each poll, so that layout and animations move on between two
                // looks at the position.
                qml->render();
                const QPointF at = found->mapToScene(QPointF(0, 0));
                // The item counts as shown once it has the same place in two polls in a row, so a
                // click does not miss a moving target. At (40, 300) the first poll stores the
                // point and returns false, the second returns true.
                return std::exchange(last, at) == at;
            },
            timeoutMs);
    }
    QString toastText() const
    {
        const std::optional<ToastRequest>& toast = ToastController::instance().current();
        return toast ? toast->message : QString();
    }

    QTemporaryDir m_folder;
    std::unique_ptr<test::WebUntisStandIn> m_standIn;
    std::unique_ptr<test::QmlView> qml;
};

TEST_F(OnboardingEndToEndTest, AFreshAccountChoosesAustriaConnectsWebUntisAndImportsTheYearBefore)
{
    const QString words =
        QStringLiteral("abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about");
    const QString accountId = addAccountWithKeys(test::kTeacherEmail, words, false);
    // The login must have ended before a session is opened for the account.
    test::waitFor(authController()->login(test::kTeacherEmail, test::kTeacherPassword));
    const SessionContainer session = openSession();
    ASSERT_TRUE(session) << authErrorText().toStdString();
    // The starting point for the checks at the end: the flag set there must come from the wizard.
    EXPECT_FALSE(root().read(onboardingStoreProvider)->isCompleted());

    qml = std::make_unique<test::QmlView>(QSize(900, 1000));
    ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Onboarding\n"
                                     "ProviderScope {\n OnboardingScreen { objectName: \"screen\"; "
                                     "anchors.fill: parent }\n}\n")));
    // The scope gets its container only after loading, from the same root that holds the signed-in
    // session.
    qobject_cast<ProviderScope*>(qml->root())->setContainer(&root());
    qml->view().requestActivate();
    // No click is sent before the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
    auto* wizard = qobject_cast<OnboardingScreenModel*>(item("screen")->property("model").value<QObject*>());
    ASSERT_NE(wizard, nullptr);

    // Österreich, Burgenland (a region of the server's holiday data set).
    wizard->chooseCountry(1);
    // The first region in the list has the code "1", the one under which the holiday cache is
    // looked up at the end.
    wizard->chooseRegion(0);
    ASSERT_TRUE(shows("onboardingStateNext"));
    test::click(item("onboardingStateNext"));
    ASSERT_TRUE(shows("onboardingGradingNext"));
    test::click(item("onboardingGradingNext"));
    ASSERT_TRUE(shows("onboardingConnect")) << toastText().toStdString();
    wizard->setServer(QStringLiteral("demo"));
    wizard->setSchool(QStringLiteral("Demo Schule"));
    wizard->setUsername(QStringLiteral("mueller"));
    wizard->setPassword(QStringLiteral("tafel-und-kreide"));
    test::click(item("onboardingConnect"));

    // WebUntis does not know 25/26: the year before is offered, and its two classes are mapped.
    ASSERT_TRUE(shows("onboardingAnalysisSuggested", 60000))
        << toastText().toStdString() << " " << wizard->analysisMessage().toStdString();
    // The suggestion is the year before the current one: 25/26 becomes 24/25.
    EXPECT_EQ(wizard->suggestedYearLabel(), QStringLiteral("24/25 verwenden"));
    test::click(item("onboardingAnalysisSuggested"));
    // The suggested year needs an analysis of its own, so the dialog gets the same long wait.
    ASSERT_TRUE(shows("classImportSave", 60000)) << wizard->analysisMessage().toStdString();
    test::click(item("classImportSave"));
    ASSERT_TRUE(test::waitUntil([&] { return navigator->locations.contains(QStringLiteral("/dashboard")); }, 30000))
        << toastText().toStdString();

    // Read through the session's queries, so the stored choice is checked and not what the screen
    // shows.
    const std::optional<ActiveYearState> viewed =
        test::waitFor(session->read(schoolYearViewQueriesProvider)->readActiveYear());
    ASSERT_TRUE(viewed.has_value());
    EXPECT_EQ(viewed->label, QStringLiteral("24/25"));
    const std::shared_ptr<IHolidayQueries> holidays = session->read(holidayQueriesProvider);
    // The current year's holidays are loaded before the wizard leaves, so they are expected at
    // once; those of 24/25 follow later and get up to 20 seconds.
    EXPECT_TRUE(test::waitFor(holidays->hasCache(QStringLiteral("AT"), QStringLiteral("1"), QStringLiteral("25/26"))));
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return test::waitFor(
                holidays->hasCache(QStringLiteral("AT"), QStringLiteral("1"), QStringLiteral("24/25")));
        },
        20000));
    // The flag must be set in both places: here in the account on the server, and below in the
    // local store.
    EXPECT_TRUE(account(accountId).value("onboarded", false));
    EXPECT_TRUE(root().read(onboardingStoreProvider)->isCompleted());
    // A new start reads the flag from the same preferences: the redirect then leads to "/dashboard".
    EXPECT_TRUE(OnboardingStore(device.prefs).isCompleted());
}

}  // namespace
}  // namespace sorvantik
