/*
 * Puts the onboarding screen in a real window over a real session and replaces the outside
 * services through provider overrides. SetUp goes from the inside out: token and root container,
 * then the session, then the QML view, which gets the container and yields the wizard model.
 * TearDown takes this apart in reverse. Tests steer the wizard through clicks or the model and
 * shape the answers through the scripted members, which the fixture shares with the containers.
 */
#pragma once

#include "app/core/network/api_client.h"
#include "app/core/network/user_api.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/session/tests/session_fixture.h"
#include "app/core/settings/region_queries_provider.h"
#include "app/core/time/time_providers.h"
#include "app/features/onboarding/onboarding_screen_model.h"
#include "app/features/onboarding/tests/onboarding_fakes.h"
#include "packages/settings/region_service.h"
#include "packages/webuntis/ports/i_web_untis_sync.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QTest>

// The registration functions of the QML modules that the page imports, declared in the global
// namespace because a declaration inside sorvantik::test would name different functions. SetUp
// only takes their addresses and does not call them.
void qml_register_types_Sorvantik_Onboarding();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik::test {

// Answers the check that the settings step makes before it stores a region. With the default
// NoBoundaryShift the save goes straight through; a BoundaryShift brings up the confirmation
// dialog.
class ScriptedRegionQueries final : public IRegionQueries
{
public:
    RegionChangeImpact impact = NoBoundaryShift{};
    bool hangs = false;
    std::shared_ptr<HeldWait> gate = std::make_shared<HeldWait>();
    QCoro::Task<RegionChangeImpact> checkRegionChange(QString) override
    {
        const std::shared_ptr<HeldWait> waiting = gate;
        if (hangs) {
            co_await waiting->wait();
        }
        // Read after the wait, so a test can still change `impact` while the check is held.
        RegionChangeImpact answer = impact;
        co_return answer;
    }
};

// WebUntis as the wizard meets it: logins recorded, analyses answered per label.
class ScriptedUntis final : public IWebUntisSync
{
public:
    QStringList logins;  // "server|school|user|password"
    QStringList analysed;
    // Called with the year's label for each analysis, after any wait, so a test can give each year
    // its own answer or throw from here.
    std::function<ImportAnalysis(const QString&)> analysis = [](const QString&) {
        return ImportAnalysis(ImportAllLinked{});
    };
    std::optional<UntisSchoolYearDates> dates;
    bool loginHangs = false;
    bool analysisHangs = false;
    // Shared by login and analysis. Once released it holds neither, so a test that wants to hold
    // the analysis after a released login must put a new HeldWait here first.
    std::shared_ptr<HeldWait> gate = std::make_shared<HeldWait>();

    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool, std::optional<CalendarDay>) override
    {
        co_return UntisSyncResult{};
    }
    QCoro::Task<UntisSyncResult> fetchTimegrid() override { co_return UntisSyncResult{}; }
    QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int) override
    {
        std::optional<UntisSchoolYearDates> answer = dates;
        co_return answer;
    }
    QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString label, UntisProgress onProgress) override
    {
        const std::shared_ptr<HeldWait> waiting = gate;
        // Recorded before the wait, unlike the holiday fake: an analysis that is still held, or
        // that ran into its limit, is listed already.
        analysed.append(label);
        // Progress is reported before the wait, so the page has a half-full bar and a message to
        // show while the analysis is held.
        if (onProgress) {
            onProgress(0.5, QStringLiteral("Woche 20 von 40"));
        }
        if (analysisHangs) {
            co_await waiting->wait();
        }
        co_return analysis(label);
    }
    QCoro::Task<FullYearImport> syncFullYear(QString, UntisProgress, SchoolYearConfigSet) override
    {
        // The co_return below is never reached, but it makes this function a coroutine. The
        // exception therefore reaches the caller when it awaits the task and not at the call
        // itself.
        throw StateError(QStringLiteral("nicht im Test"));
        co_return FullYearImport{FromWebUntis{}, DaySpan(CalendarDay::of(2025, 9, 1), CalendarDay::of(2026, 7, 1))};
    }
    QCoro::Task<void> testCredentials(QString password, QString school, QString server, QString username) override
    {
        const std::shared_ptr<HeldWait> waiting = gate;
        // Joined in another order than the parameters arrive: server, school, user, password, as
        // in "nessa|Demo Schule|mueller|kreide". Recording comes before the wait, so a login that
        // times out is still listed. A login that returns counts as accepted.
        logins.append(server + u'|' + school + u'|' + username + u'|' + password);
        if (loginHangs) {
            co_await waiting->wait();
        }
    }
};

// The wizard on its page over the real session controller and a real session database; the
// account server, WebUntis, the holiday download, the synchronisation and the region check are
// scripted. Today is 10 October 2025.
class OnboardingWizardTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        (void)&qml_register_types_Sorvantik_Onboarding;
        (void)&qml_register_types_Sorvantik_Providers;
        // The toast controller is one instance for the whole process, so a toast from an earlier
        // test would otherwise show up in this one's toastText.
        ToastController::instance().dismiss();
        // The token has to be in the storage before the client is used, because the client is
        // built over that same storage.
        sorvantik::test::waitFor(device.storage->saveAuthToken(QStringLiteral("eyJ.sitzung.sig")));
        auto client =
            std::make_shared<ApiClient>(device.storage, nullptr, transport, QUrl(QStringLiteral("http://server.test")));
        // A local copy, so that the binding function below holds the date by value.
        const CalendarDay day = today;
        // The inner function builds the session's overrides from the fixture's members at the
        // moment it is called. Replacing one of the shared pointers after the session has opened
        // does not reach that session; tests change the fields of the scripted objects instead.
        buildRoot({userApiProvider.overrideWithValue(std::make_shared<UserApi>(client)),
                   onboardingTimersProvider.overrideWithValue(timers.factory()), todayProvider.overrideWithValue(day),
                   featureSessionBindingsProvider.overrideWithValue(std::function<std::vector<Override>()>([this, day] {
                       return std::vector<Override>{
                           regionQueriesProvider.overrideWithValue(std::shared_ptr<IRegionQueries>(region)),
                           webUntisSyncPortProvider.overrideWithValue(std::shared_ptr<IWebUntisSync>(untis)),
                           holidaySyncPortProvider.overrideWithValue(std::shared_ptr<IHolidaySync>(holidays)),
                           syncServiceProvider.overrideWithValue(std::shared_ptr<SyncOrchestrator>(orchestrator)),
                           todayProvider.overrideWithValue(day),
                       };
                   }))});
        session = controller()->open(dekKey(), signIn());
        ASSERT_TRUE(session);
        qml = std::make_unique<QmlView>(QSize(900, 1000));
        ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Onboarding\n"
                                         "ProviderScope {\n OnboardingScreen { objectName: \"screen\"; "
                                         "anchors.fill: parent }\n}\n")));
        // The scope is the root of the loaded page, so it can only get its container after the
        // load. The test then takes the model from the screen.
        qobject_cast<ProviderScope*>(qml->root())->setContainer(&root());
        qml->view().requestActivate();
        // Qt gives active focus and key input to the active window, and one test operates the
        // drop-down by keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
        wizard = qobject_cast<OnboardingScreenModel*>(item("screen")->property("model").value<QObject*>());
        ASSERT_NE(wizard, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion has stopped SetUp before the view was created.
        if (qml) {
            qobject_cast<ProviderScope*>(qml->root())->setContainer(nullptr);
        }
        // The view goes before the session, so that no page is left over a closed session.
        qml.reset();
        ToastController::instance().dismiss();
        session.reset();
        SessionTest::TearDown();
    }

    QQuickItem* item(const char* name) const { return findItem(qml->view().contentItem(), QString::fromUtf8(name)); }
    // Shown and no longer moving (a new step fades in, a dialog slides in).
    bool shows(const char* name) const
    {
        // Two looks in a row must find the item at the same place. A dialog seen at y = 300, 120,
        // 80 and 80 counts as shown at the fourth look.
        QPointF last(-1, -1);
        return waitUntil([&] {
            QQuickItem* found = item(name);
            if (found == nullptr || !found->isVisible() || found->width() <= 0) {
                return false;
            }
            qml->render();
            const QPointF at = found->mapToScene(QPointF(0, 0));
            return std::exchange(last, at) == at;
        });
    }
    QString toastText() const
    {
        // No toast gives an empty string, which keeps this usable in comparisons and in failure
        // messages.
        const std::optional<ToastRequest>& toast = ToastController::instance().current();
        return toast ? toast->message : QString();
    }
    // Chooses the country and region by their places in the lists and moves on to step 1.
    void chooseRegion(int country, int region)
    {
        // The country comes first because choosing it also sets that country's default region,
        // which would overwrite a region chosen before.
        wizard->chooseCountry(country);
        wizard->chooseRegion(region);
        ASSERT_TRUE(shows("onboardingStateNext"));
        click(item("onboardingStateNext"));
        ASSERT_TRUE(waitUntil([&] { return wizard->step() == 1; }));
    }
    // From step 1 to step 2 through the settings save.
    void saveGrading()
    {
        // A failed assertion ends only this helper and not the test that called it; the lines
        // after the call still run.
        ASSERT_TRUE(shows("onboardingGradingNext"));
        click(item("onboardingGradingNext"));
        ASSERT_TRUE(waitUntil([&] { return wizard->step() == 2; })) << toastText().toStdString();
    }
    bool navigatedTo(const QString& location)
    {
        // Looks for the location anywhere in the record, so later navigation does not hide it.
        return waitUntil([&] { return navigator->locations.contains(location); });
    }

    // Lies in the school year 25/26, the year whose holidays the wizard loads when it finishes.
    const CalendarDay today = CalendarDay::of(2025, 10, 10);
    // The scripted objects are created with the fixture, so they exist when SetUp hands them to
    // the containers.
    std::shared_ptr<ScriptedAccountTransport> transport = std::make_shared<ScriptedAccountTransport>();
    ManualLimitTimers timers;
    std::shared_ptr<ScriptedRegionQueries> region = std::make_shared<ScriptedRegionQueries>();
    std::shared_ptr<ScriptedUntis> untis = std::make_shared<ScriptedUntis>();
    std::shared_ptr<ScriptedHolidaySync> holidays = std::make_shared<ScriptedHolidaySync>();
    std::shared_ptr<ScriptedOrchestrator> orchestrator = std::make_shared<ScriptedOrchestrator>();
    SessionContainer session;
    std::unique_ptr<QmlView> qml;
    // Belongs to the page and is not owned here; it is not to be used once the view has been
    // reset.
    OnboardingScreenModel* wizard = nullptr;
};

}  // namespace sorvantik::test
