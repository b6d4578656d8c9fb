/*
 * Drives a router through start, go, push and pop and checks both its page stacks and what a
 * RouterView shows for them in a real QML engine. The fixture answers the redirect from a plain
 * struct that the tests change between navigations, and a fake frame scheduler holds back work put
 * off to the end of a frame until a test calls endFrame. Pages are small QML files in a temporary
 * directory, registered by screen name before mount puts the router into a container and loads the
 * view. The router's own stacks can be read right after a call, but the view follows later, so
 * checks on it wait first.
 */
#include "app/core/router/router.h"

#include "app/core/database/database_health.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/resume_targets.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/services/bootstrap/boot_status.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/providers.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/manual_incubation.h"
#include "tests/support/qml_view.h"
#include "tests/support/slow_item.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace sorvantik {
namespace {

// Inputs that let /dashboard stand without a redirect. Tests copy them and then set deviceLocked
// or databaseFault, or clear sessionOpen, to force one.
constexpr RedirectInputs kSignedIn{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};

// The id "c1" has to match the class id in the provider overrides and in the resume targets below,
// or a resumed page would look up a class that no override answers for.
SchoolClassEntity schoolClass()
{
    SchoolClassEntity entity;
    entity.id = QStringLiteral("c1");
    entity.name = QStringLiteral("7b");
    return entity;
}

// The ids count from zero: students(2) holds s0 and s1, and students(7) ends with s6. Tests rely
// on this to pick a student by index or to name one that is absent.
QList<StudentUIModel> students(int count)
{
    QList<StudentUIModel> list;
    for (int i = 0; i < count; ++i) {
        StudentEntity student;
        student.id = QStringLiteral("s%1").arg(i);
        student.firstName = student.id;
        list.append(StudentUIModel(student));
    }
    return list;
}

// The router with fake inputs and frames over test pages: each page is an item named after its
// screen that tells the location it was opened with.
class RouterTest : public ::testing::Test
{
protected:
    // Read afresh through the lambda below whenever the router asks, so a change counts from the
    // next redirect on. Changing it navigates nothing by itself.
    RedirectInputs inputs;
    // Shared with the router, so a test can count the waiting callbacks with pending() and run
    // them with endFrame().
    std::shared_ptr<test::FakeFrameScheduler> frames = std::make_shared<test::FakeFrameScheduler>();
    std::shared_ptr<Router> router = std::make_shared<Router>([this] { return inputs; }, frames);
    QTemporaryDir pageFiles;
    // Declared before the view so that it is destroyed after it: the view's ProviderScope is given
    // a bare pointer to this container.
    std::unique_ptr<Container> container;
    std::unique_ptr<test::QmlView> qml;

    // Writes and registers one page per screen name. It returns void because ASSERT_TRUE leaves a
    // function with a bare return. A screen left out here has no page, and its route shows the
    // loading page instead.
    void registerPages(const QStringList& screens)
    {
        for (const QString& screen : screens) {
            const QString path = pageFiles.filePath(screen + QStringLiteral(".qml"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The objectName is what findItem looks for. The location is a binding, empty as long
            // as the link has no page and filled in once it has one.
            file.write("import QtQuick\nimport Sorvantik.Router\nItem {\n    objectName: \"" + screen.toUtf8()
                       + "\"\n    property string location: link.page ? link.page.location : \"\"\n"
                         "    RoutePageLink { id: link }\n}\n");
            router->registerPage(screen, QUrl::fromLocalFile(path));
        }
    }

    // Shows the router in a view, under a scope bound to a container with the given overrides.
    void mount(std::vector<Override> overrides = {})
    {
        // The view finds its router through this provider, so it shows the very instance the test
        // navigates. A test that wants another router must therefore assign it before mounting.
        overrides.push_back(routerProvider.overrideWithValue(router));
        container = std::make_unique<Container>(std::move(overrides));
        qml = std::make_unique<test::QmlView>();
        ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Router\n"
                                         "ProviderScope { width: 800; height: 600\n"
                                         "    RouterView { anchors.fill: parent } }\n")));
        // The scope exists only once the QML has loaded, so the container is handed over between
        // loading and the first render.
        qobject_cast<ProviderScope*>(qml->root())->setContainer(container.get());
        qml->render();
    }

    // Reads the route page back from the item that hosts it in a stack view. A missing host gives
    // null, so lookups can be chained.
    static RoutePage* pageOf(QQuickItem* host) { return host ? host->property("page").value<RoutePage*>() : nullptr; }
    // The page the stack view of that name shows on top.
    RoutePage* shownIn(const QString& stackName) const
    {
        // Goes from the stack view to its current item and from there to the page. This is what
        // the view shows, which can lag behind the router's own stack while a page is being made.
        QQuickItem* stack = test::findItem(qml->root(), stackName);
        return stack ? pageOf(stack->property("currentItem").value<QQuickItem*>()) : nullptr;
    }
    // Runs the event loop until the stack views show their stacks' pages: a new page is made
    // between frames, and the view changes once it is complete.
    bool settle() const
    {
        return test::waitUntil([&] {
            // A top stack that is missing counts as not settled, so the wait goes on instead of
            // passing on an empty view.
            QQuickItem* top = test::findItem(qml->root(), QStringLiteral("routerTopStack"));
            if (top == nullptr || !top->property("pagesReady").toBool()) {
                return false;
            }
            // Shell stacks of pages being made or left are hidden; the top stack waits for those.
            const auto shells = qml->root()->findChildren<QQuickItem*>(QStringLiteral("routerShellStack"));
            // With no shell at all, as on the login page, this holds for the empty list and the
            // top stack alone decides.
            return std::ranges::all_of(shells, [](QQuickItem* shell) {
                return !shell->isVisible() || shell->property("pagesReady").toBool();
            });
        });
    }
    int depthOf(const QString& stackName) const
    {
        QQuickItem* stack = test::findItem(qml->root(), stackName);
        // -1 tells a stack view that was not found from one that is empty.
        return stack ? stack->property("depth").toInt() : -1;
    }
    // Lists the shell's pages from the bottom up, from the router and not from the view, so it
    // needs no settling. The bottom page of the top stack must be the shell, since its child stack
    // is read without a check.
    QStringList shellLocations() const
    {
        QStringList locations;
        RoutePage* shell = router->topStack()->at(0);
        for (RoutePage* page : shell->childStack()->pages()) {
            locations.append(page->location());
        }
        return locations;
    }
};

TEST_F(RouterTest, StartsAtLoginAndHandsTheReasonToTheLoginScreen)
{
    registerPages({QStringLiteral("LoginScreen"), QStringLiteral("LockScreen")});
    mount();
    router->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    RoutePage* shown = shownIn(QStringLiteral("routerTopStack"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->location(), QStringLiteral("/login"));
    EXPECT_EQ(shown->kind(), RoutePage::Kind::screen);
    EXPECT_EQ(shown->reason(), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return test::findItem(qml->root(), QStringLiteral("LoginScreen")) != nullptr; }));
    EXPECT_EQ(test::findItem(qml->root(), QStringLiteral("LoginScreen"))->property("location"),
              QStringLiteral("/login"));

    // The reason is taken from the query: "/login?reason=signed_out" gives "signed_out", where the
    // plain "/login" above gave none. It is read from the router's leaf, so nothing has to settle
    // first.
    router->go(QStringLiteral("/login?reason=signed_out"));
    EXPECT_EQ(router->leaf()->reason(), QStringLiteral("signed_out"));
    // Another start location than the platform's default stands; the redirect still runs.
    router->start(QStringLiteral("/lock"));
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    // A route with a registered page puts off no work to the end of the frame; the loading page
    // does.
    EXPECT_EQ(frames->pending(), 0);
}

// Nothing of a new page is made inside the navigating call: its page (and the shell's first page
// with the shell) is made between frames while the page before stays shown, and the view switches
// once it is complete. A page overtaken by another navigation before it is complete never shows.
TEST_F(RouterTest, ANewPageIsMadeBetweenFramesWhileThePageBeforeStaysShown)
{
    registerPages(
        {QStringLiteral("LoginScreen"), QStringLiteral("LockScreen"), QStringLiteral("MainNavigationScreen")});
    mount();
    router->start();
    ASSERT_TRUE(settle());
    // A QPointer turns null when its item is deleted, which is how the test later sees that the
    // login page is really gone and not merely hidden.
    const QPointer<QQuickItem> login = test::findItem(qml->root(), QStringLiteral("LoginScreen"));
    ASSERT_NE(login, nullptr);

    // Takes over the making of pages once the login page is complete. From here on a page advances
    // only when the test calls incubateFor or finish.
    test::ManualIncubation incubation(qml->engine());
    // Existing is not enough: a page can be in the item tree and still be hidden.
    const auto shows = [&](const QString& name) {
        QQuickItem* found = test::findItem(qml->root(), name);
        return found != nullptr && found->isVisible();
    };
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    EXPECT_EQ(test::findItem(qml->root(), QStringLiteral("MainNavigationScreen")), nullptr);
    // Drawing frames must not advance the new page, so after three of them the shell is still
    // missing and the login page still up.
    for (int frame = 0; frame < 3; ++frame) {
        qml->render();
    }
    EXPECT_EQ(test::findItem(qml->root(), QStringLiteral("MainNavigationScreen")), nullptr);
    EXPECT_TRUE(shows(QStringLiteral("LoginScreen")));
    EXPECT_EQ(shownIn(QStringLiteral("routerTopStack"))->location(), QStringLiteral("/login"));
    // The shell comes with its first page, made in slices; the login page stays until then.
    ASSERT_TRUE(test::waitUntil([&] {
        // A short slice for each poll, so that the checks below run at many points while the shell
        // is half made and not only at the end.
        incubation.incubateFor(1);
        const bool shellShown = shownIn(QStringLiteral("routerTopStack"))->kind() == RoutePage::Kind::shell;
        if (shellShown) {
            // Checked at each step: either the shell is on top and its first page is visible, or
            // the login page still is. A moment with neither would show as a blank window.
            EXPECT_TRUE(shows(QStringLiteral("MainNavigationScreen")));
        } else {
            EXPECT_TRUE(shows(QStringLiteral("LoginScreen")));
        }
        return shellShown;
    }));
    EXPECT_TRUE(shows(QStringLiteral("MainNavigationScreen")));
    EXPECT_TRUE(test::waitUntil([&] {
        incubation.finish();
        return login.isNull();
    }));

    // Locked, and signed out before the lock screen was complete: only the login page comes.
    inputs.deviceLocked = true;
    router->go(QStringLiteral("/lock"));
    qml->render();
    // The session ends while the lock page is still unfinished, so the next go overtakes it.
    inputs = RedirectInputs{};
    router->go(QStringLiteral("/login"));
    ASSERT_TRUE(test::waitUntil([&] {
        incubation.incubateFor(1);
        // Inside the wait on purpose: a lock page that came up for a single slice would be caught
        // here, while a check after the wait would miss it.
        EXPECT_FALSE(shows(QStringLiteral("LockScreen")));
        return shows(QStringLiteral("LoginScreen"));
    }));
    EXPECT_TRUE(test::waitUntil([&] {
        // Finishes all remaining work, so that an overtaken page that was still being made would
        // have had its chance to appear.
        incubation.finish();
        return test::findItem(qml->root(), QStringLiteral("LockScreen")) == nullptr
               && test::findItem(qml->root(), QStringLiteral("MainNavigationScreen")) == nullptr;
    }));
    EXPECT_EQ(depthOf(QStringLiteral("routerTopStack")), 1);
    EXPECT_EQ(shownIn(QStringLiteral("routerTopStack"))->location(), QStringLiteral("/login"));
}

// A page being made is out of the window: nothing of it is drawn, so it has the window draw no
// frame until it shows (a hidden page inside the window had it drawn again with every finished
// piece, though nothing new was seen).
TEST_F(RouterTest, APageBeingMadeHasTheWindowDrawNoFrameUntilItShows)
{
    using Pushes = std::vector<QCoro::Task<std::optional<QVariant>>>;
    // One way for a page to come in: what is shown first, which slow screen comes next, and the
    // navigation that brings it.
    struct Case
    {
        const char* name;
        QString screen;
        QString shownFirst;
        std::function<void(Router&, RedirectInputs&, Pushes&)> navigate;
    };
    const Case cases[] = {
        {"the shell with its first page replaces the login page", QStringLiteral("MainNavigationScreen"), "/login",
         [](Router& router, RedirectInputs& inputs, Pushes&) {
             inputs = kSignedIn;
             router.go(QStringLiteral("/dashboard"));
         }},
        {"a page pushed onto the shell's stack", QStringLiteral("StudentListScreen"), "/dashboard",
         [](Router& router, RedirectInputs&, Pushes& pushes) {
             // The class details route is served by StudentListScreen, which is why this case
             // names that screen.
             pushes.push_back(AppNav::classDetails(router, schoolClass()));
         }},
        {"a top-level page pushed over the shell", QStringLiteral("RecoveryRotationScreen"), "/dashboard",
         [](Router& router, RedirectInputs&, Pushes& pushes) {
             pushes.push_back(router.push(QStringLiteral("/recovery-rotation")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with empty stacks and no registered pages. The router is replaced
        // before registerPages and mount, as both work on the current one.
        router = std::make_shared<Router>([this] { return inputs; }, frames);
        // An earlier round may have left the inputs signed in, so they are set anew. They must fit
        // the start location, or the redirect would lead away from it.
        inputs = c.shownFirst == QStringLiteral("/login") ? RedirectInputs{} : kSignedIn;
        registerPages({QStringLiteral("LoginScreen"), QStringLiteral("MainNavigationScreen")});
        // In the first case this is the same file registerPages has just written. Opening it for
        // writing only truncates it, so the slow page takes the place of the plain one.
        const QString path = pageFiles.filePath(c.screen + QStringLiteral(".qml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "import QtQuick\nimport Sorvantik.Router\n"
            + test::nestedSlowItem(c.screen.toUtf8(), "RoutePageLink {}\nreadonly property bool pagesReady: made"));
        // Closing flushes what QFile has buffered; the engine must find the whole page when it
        // reads the file.
        file.close();
        router->registerPage(c.screen, QUrl::fromLocalFile(path));
        mount();
        router->start(c.shownFirst);
        ASSERT_TRUE(settle());
        ASSERT_EQ(router->location(), c.shownFirst);
        // Draws what the start page still had to draw before the counting begins.
        qml->render();

        int drawn = 0;
        {
            // Gone before the view: it hands the view's engine its own controller back.
            test::ManualIncubation incubation(qml->engine());
            // Counts the frames the window presents. The view is reset at the end of the round,
            // while the counter still exists.
            QObject::connect(&qml->view(), &QQuickWindow::frameSwapped, &qml->view(), [&] { ++drawn; });
            const auto shown = [&] {
                QQuickItem* page = test::findItem(qml->root(), c.screen);
                return page != nullptr && page->isVisible();
            };
            // Takes the tasks that the pushes return; the case that uses go leaves it empty.
            Pushes pushes;
            c.navigate(*router, inputs, pushes);
            // Counted until it shows: it comes in within the slice that completes it.
            const int slices = incubation.sliceUntil(shown);
            ASSERT_TRUE(shown());
            // Shows that the page really was made piece by piece. Were it done in one slice, a
            // count of zero frames would prove nothing.
            EXPECT_GT(slices, 3);
            EXPECT_EQ(drawn, 0);
            // The counterpart to the zero above: once the page shows, frames do arrive, so the
            // counter was connected all along.
            EXPECT_TRUE(test::waitUntil([&] { return drawn > 0; }));
        }
        // The view has to go before the next mount replaces the container that its scope points
        // to.
        qml.reset();
    }
}

TEST_F(RouterTest, AHealthNotificationBringsUpTheWallAndClearingItLeavesByTheSession)
{
    registerPages({QStringLiteral("LoginScreen"), QStringLiteral("SchemaWallScreen"),
                   QStringLiteral("MainNavigationScreen"), QStringLiteral("WorkAreaShell")});
    DatabaseHealth health;
    // From here a health notification alone makes the router run its redirect again; the test
    // calls no go after a fault is marked or cleared.
    router->followHealth(&health);
    mount();
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    EXPECT_EQ(shellLocations(), QStringList{QStringLiteral("/dashboard")});

    const auto markFault = [&] {
        // Set before the notification, because the redirect it sets off reads the inputs at once.
        // The other way round it would still see a healthy database.
        inputs.databaseFault = true;
        health.markFault();
    };
    const auto clearFault = [&] {
        inputs.databaseFault = false;
        health.resetForNewInstance();
    };
    markFault();
    ASSERT_TRUE(settle());
    EXPECT_EQ(router->location(), QStringLiteral("/schema-wall"));
    EXPECT_EQ(shownIn(QStringLiteral("routerTopStack"))->location(), QStringLiteral("/schema-wall"));
    // With the fault still set, a navigation away from the wall is turned back to it.
    router->go(QStringLiteral("/dashboard/konto"));
    EXPECT_EQ(router->location(), QStringLiteral("/schema-wall"));

    clearFault();
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));

    // The same fault with the session closed: clearing it now leads to /login, where the open
    // session above led back to /dashboard.
    inputs.sessionOpen = false;
    markFault();
    EXPECT_EQ(router->location(), QStringLiteral("/schema-wall"));
    clearFault();
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(shownIn(QStringLiteral("routerTopStack"))->location(), QStringLiteral("/login"));
    EXPECT_EQ(frames->pending(), 0);
}

TEST_F(RouterTest, QuickGradingWithoutAnArgumentShowsTheLoadingPageOnceThenTheDashboard)
{
    registerPages({QStringLiteral("MainNavigationScreen"), QStringLiteral("QuickGradingScreen")});
    mount();
    inputs = kSignedIn;
    // The route needs an argument that a bare location does not carry. Going to a nested route
    // also puts its parent beneath it, so the shell holds two pages.
    router->go(QStringLiteral("/dashboard/quick-grading"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(shellLocations(), (QStringList{"/dashboard", "/dashboard/quick-grading"}));
    EXPECT_EQ(router->leaf()->kind(), RoutePage::Kind::loading);
    EXPECT_EQ(shownIn(QStringLiteral("routerShellStack"))->kind(), RoutePage::Kind::loading);
    // One callback although the page has already been shown and rendered: drawing it must not
    // schedule the move to the dashboard a second time.
    ASSERT_EQ(frames->pending(), 1);

    frames->endFrame();
    qml->render();
    EXPECT_EQ(shellLocations(), QStringList{QStringLiteral("/dashboard")});
    EXPECT_EQ(router->leaf()->kind(), RoutePage::Kind::screen);
    // The timetable is the tab for a dashboard reached without a resume target; the unlock test
    // below ends on the classes tab instead.
    EXPECT_EQ(router->leaf()->initialTab(), MainTab::timetable);
    EXPECT_EQ(frames->pending(), 0);
    ASSERT_TRUE(test::waitUntil([&] {
        return test::findItem(qml->root(), QStringLiteral("MainNavigationScreen")) != nullptr
               && shownIn(QStringLiteral("routerShellStack"))->kind() == RoutePage::Kind::screen;
    }));

    // A loading page that was left before its frame ended does not navigate.
    router->go(QStringLiteral("/dashboard/seating-plan"));
    // Takes the seating plan's loading page away before endFrame runs the callback it left behind.
    router->go(QStringLiteral("/dashboard"));
    frames->endFrame();
    EXPECT_EQ(shellLocations(), QStringList{QStringLiteral("/dashboard")});
}

TEST_F(RouterTest, APushEndsWithTheResultItsPageIsPoppedWith)
{
    registerPages(
        {QStringLiteral("MainNavigationScreen"), QStringLiteral("StudentListScreen"), QStringLiteral("WorkAreaShell")});
    mount();
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    // The dashboard is the shell's only page, so there is nothing to go back to, although the
    // shell itself lies on the top stack.
    EXPECT_FALSE(router->canPop());

    auto opened = AppNav::classDetails(*router, schoolClass());
    ASSERT_TRUE(settle());
    EXPECT_EQ(shellLocations(), (QStringList{"/dashboard", "/dashboard/class-details"}));
    EXPECT_TRUE(router->canPop());
    // The argument passed to the push stays with the page as one alternative of a variant;
    // std::get throws if the page carries another.
    const auto& args = std::get<ClassDetailsArgs>(*router->leaf()->extra());
    EXPECT_EQ(args.schoolClass.id, QStringLiteral("c1"));
    // The registered frame hosts the shell's stack: its own page, the shell's stack is its business.
    EXPECT_EQ(shownIn(QStringLiteral("routerTopStack"))->kind(), RoutePage::Kind::shell);

    // The value handed to pop is what the task returned by the push ends with.
    router->pop(QVariant(42));
    const std::optional<QVariant> result = test::waitFor(std::move(opened));
    EXPECT_EQ(result, QVariant(42));
    EXPECT_FALSE(router->canPop());

    // A page without a route stacks on the innermost stack; one that leaves by a go ends with none.
    auto unrouted = router->pushPage(QUrl::fromLocalFile(pageFiles.filePath(QStringLiteral("StudentListScreen.qml"))));
    EXPECT_EQ(router->topStack()->at(0)->childStack()->depth(), 2);
    // A page without a route adds to the depth but leaves the location as it was.
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
    // Going to the location already shown still rebuilds the stack, which removes the page lying
    // on it and ends its push with none.
    router->go(QStringLiteral("/dashboard"));
    EXPECT_EQ(test::waitFor(std::move(unrouted)), std::nullopt);
}

TEST_F(RouterTest, ATopLevelRoutePushedFromTheShellCoversIt)
{
    registerPages({QStringLiteral("MainNavigationScreen"), QStringLiteral("StudentListScreen"),
                   QStringLiteral("RecoveryRotationScreen")});
    mount();
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    auto classPage = AppNav::classDetails(*router, schoolClass());
    // This route does not belong under the dashboard, so it lands on the top stack, over the whole
    // shell, and not beside the class page.
    auto rotation = router->push(QStringLiteral("/recovery-rotation"));
    ASSERT_TRUE(test::waitUntil([&] { return depthOf(QStringLiteral("routerTopStack")) == 2; }));
    EXPECT_EQ(router->topStack()->depth(), 2);
    EXPECT_EQ(router->leaf()->location(), QStringLiteral("/recovery-rotation"));
    EXPECT_EQ(shownIn(QStringLiteral("routerTopStack"))->location(), QStringLiteral("/recovery-rotation"));
    // The target is taken from the page on top. The class page beneath could be resumed, but it is
    // covered here.
    EXPECT_EQ(router->currentResumeTarget(), nullptr);

    router->pop();
    // A pop without a value ends the push with none, which differs from an empty QVariant.
    EXPECT_EQ(test::waitFor(std::move(rotation)), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return depthOf(QStringLiteral("routerTopStack")) == 1; }));
    // Beneath, the shell kept its stack.
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard/class-details"));
    EXPECT_NE(router->currentResumeTarget(), nullptr);
}

// Pushes still waiting for their pages when the router goes (the app quits with a page open): each
// ends with none, and its coroutine with it, instead of waiting for the rest of the process.
TEST_F(RouterTest, PushesStillWaitingWhenTheRouterGoesEndWithNone)
{
    registerPages({QStringLiteral("MainNavigationScreen"), QStringLiteral("StudentListScreen"),
                   QStringLiteral("RecoveryRotationScreen")});
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    // Shared with the waiting coroutines: they may end after this test when it fails.
    auto ended = std::make_shared<QStringList>();
    // The lambda captures nothing: parameters taken by value are kept in the coroutine's frame,
    // while captures would be lost with the lambda, even though the coroutine may still be
    // waiting.
    auto awaiting = [](QCoro::Task<std::optional<QVariant>> push, QString name,
                       std::shared_ptr<QStringList> ended) -> QCoro::Task<void> {
        const std::optional<QVariant> result = co_await push;
        // A push that ended with a result would add a longer entry, so the comparison below also
        // proves that each one ended with none.
        ended->append(result ? name + QStringLiteral(": Ergebnis") : name);
    };
    auto inShell = awaiting(AppNav::classDetails(*router, schoolClass()), QStringLiteral("shell"), ended);
    auto unrouted =
        awaiting(router->pushPage(QUrl::fromLocalFile(pageFiles.filePath(QStringLiteral("StudentListScreen.qml")))),
                 QStringLiteral("page"), ended);
    auto covering = awaiting(router->push(QStringLiteral("/recovery-rotation")), QStringLiteral("top"), ended);
    EXPECT_EQ(router->topStack()->depth(), 2);
    EXPECT_TRUE(ended->isEmpty());

    // This has to drop the last reference for the router to be destroyed, and the fixture holds
    // it: mount was not called, so no container or view shares it.
    router.reset();
    ASSERT_TRUE(test::waitUntil([&] { return ended->size() == 3; })) << ended->join(u',').toStdString();
    // The order runs from the bottom up: class details and the page without a route on the shell's
    // stack, then the page covering the shell.
    EXPECT_EQ(*ended, (QStringList{"shell", "page", "top"}));
}

// No page is registered, so the login route falls back to the loading page, and the way out of it
// leads back to the same place.
TEST_F(RouterTest, APagelessRouteShowsTheLoadingPageAndNeverLoops)
{
    test::LogCapture capture;
    mount();
    router->start();
    ASSERT_TRUE(settle());
    EXPECT_EQ(router->leaf()->kind(), RoutePage::Kind::loading);
    EXPECT_EQ(shownIn(QStringLiteral("routerTopStack"))->kind(), RoutePage::Kind::loading);
    ASSERT_EQ(frames->pending(), 1);

    // To the dashboard, which the redirect turns back to the page-less login: it stays.
    frames->endFrame();
    qml->render();
    EXPECT_EQ(router->location(), QStringLiteral("/login"));
    EXPECT_EQ(router->leaf()->kind(), RoutePage::Kind::loading);
    // This is what stops the loop: a newly scheduled callback would try the dashboard again after
    // the next frame.
    EXPECT_EQ(frames->pending(), 0);
    // Matches the router's log text word for word, so rewording that message needs the same change
    // here.
    const QStringList stuck = test::LogCapture::lines().filter(QStringLiteral("es bleibt die Ladeseite"));
    ASSERT_EQ(stuck.size(), 1);
    EXPECT_TRUE(stuck.first().contains(QStringLiteral("/login")));
    ASSERT_TRUE(test::waitUntil([&] { return test::findItem(qml->root(), QStringLiteral("routerLoadingPage")); }));
}

TEST_F(RouterTest, AChainOfRedirectsBeyondTheLimitIsLoggedAndTheNavigationStays)
{
    test::LogCapture capture;
    // Inputs that change under the redirect: locked, unlocked, locked, … never settle.
    int runs = 0;
    router = std::make_shared<Router>(
        [&runs] {
            RedirectInputs flapping = kSignedIn;
            // Odd runs are locked and even runs unlocked: run 1 sends /dashboard to the lock page,
            // run 2 sends it away again, run 3 locks once more.
            flapping.deviceLocked = ++runs % 2 == 1;
            return flapping;
        },
        frames);
    registerPages({QStringLiteral("LockScreen"), QStringLiteral("MainNavigationScreen")});
    router->go(QStringLiteral("/dashboard"));
    // The navigation is dropped as a whole. No page was open before it, so there is still none.
    EXPECT_EQ(router->leaf(), nullptr);
    // With a limit of 5, as the log text has it, the redirect runs six times: five redirects are
    // followed and the sixth run goes over the limit.
    EXPECT_EQ(runs, Router::kRedirectLimit + 1);
    EXPECT_EQ(test::LogCapture::lines().filter(QStringLiteral("mehr als 5 Umleitungen")).size(), 1);
}

// The unlock opens the class details with the target, then after the frame pushes the target's
// own location with it.
TEST_F(RouterTest, TheUnlockSequenceReopensQuickGradingAtTheFifthStudentOverTheStudentList)
{
    registerPages({QStringLiteral("MainNavigationScreen"), QStringLiteral("StudentListScreen"),
                   QStringLiteral("QuickGradingScreen")});
    // The class, its seven students and an empty list of assessments are given as finished data,
    // so the resumed pages wait for the boot and not for a database.
    mount({classProvider(QStringLiteral("c1"))
               .overrideWithValue(AsyncValue<SchoolClassUIModel>::data(SchoolClassUIModel::fromEntity(schoolClass()))),
           studentsForClassProvider(QStringLiteral("c1"))
               .overrideWithValue(AsyncValue<QList<StudentUIModel>>::data(students(7))),
           assessmentsForClassProvider(QStringLiteral("c1"))
               .overrideWithValue(AsyncValue<QList<AssessmentUIModel>>::data({}))});
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    auto grading = AppNav::quickGrading(*router, schoolClass(), students(7), CalendarDay::of(2025, 3, 14));
    // Moves the open page's cursor. The index counts from zero, so 4 stands for s4, the fifth of
    // the seven students.
    std::get<QuickGradingArgs>(*router->leaf()->extra()).cursor->studentIndex = 4;
    // Must be taken while the grading page is on top; the go below removes that page.
    const std::shared_ptr<const ResumeTarget> target = router->currentResumeTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->location, QStringLiteral("/dashboard/quick-grading"));

    // Locked: the session closes, the screens go.
    router->go(QStringLiteral("/dashboard"));
    EXPECT_EQ(test::waitFor(std::move(grading)), std::nullopt);

    // Unlocked, while the new session's boot still runs.
    const QStringList locations = resumeLocations(*target);
    router->go(locations.at(0), RouteExtra(target));
    frames->endFrame();
    // The first location opened class details over the dashboard; pushing the second puts quick
    // grading on top, which makes three pages in the shell.
    auto resumed = router->push(locations.at(1), RouteExtra(target));
    qml->render();
    EXPECT_EQ(shellLocations(), (QStringList{"/dashboard", "/dashboard/class-details", "/dashboard/quick-grading"}));
    // The target reaches the dashboard beneath as well, which opens on the classes tab and not on
    // the timetable.
    EXPECT_EQ(router->topStack()->at(0)->childStack()->at(0)->initialTab(), MainTab::classes);
    ASSERT_TRUE(test::waitUntil([&] { return depthOf(QStringLiteral("routerShellStack")) == 3; }));
    // Loading until the boot is ready: no screen built yet.
    RoutePage* gradingResolver = router->topStack()->at(0)->childStack()->at(2);
    EXPECT_EQ(gradingResolver->kind(), RoutePage::Kind::resolver);
    EXPECT_EQ(gradingResolver->findChild<RoutePage*>(), nullptr);

    container->notifier(bootStatusProvider)->markReady();
    ASSERT_TRUE(test::waitUntil([&] {
        return test::findItem(qml->root(), QStringLiteral("QuickGradingScreen")) != nullptr
               && test::findItem(qml->root(), QStringLiteral("StudentListScreen")) != nullptr;
    }));
    // A resolver keeps the page it has resolved as a direct child. The resolver was opened with
    // the target, while the child carries the typed arguments built from it.
    const auto resolvedArgument = [&](int index) -> const RouteExtra& {
        RoutePage* resolver = router->topStack()->at(0)->childStack()->at(index);
        RoutePage* resolved = resolver->findChild<RoutePage*>(QString(), Qt::FindDirectChildrenOnly);
        return *resolved->extra();
    };
    EXPECT_EQ(std::get<ClassDetailsArgs>(resolvedArgument(1)).schoolClass.id, QStringLiteral("c1"));
    const auto& gradingArgs = std::get<QuickGradingArgs>(resolvedArgument(2));
    // The cursor passes from the target into the new arguments, so the student index and the date
    // survive the lock.
    EXPECT_EQ(gradingArgs.cursor, target->cursor);
    EXPECT_EQ(gradingArgs.cursor->studentIndex, 4);
    EXPECT_EQ(gradingArgs.cursor->initialDate, CalendarDay::of(2025, 3, 14));
    EXPECT_EQ(gradingArgs.students.size(), 7);
    // Locking again here takes the same target.
    EXPECT_EQ(router->currentResumeTarget(), target);
    router->pop();
    EXPECT_EQ(test::waitFor(std::move(resumed)), std::nullopt);
}

// Coming from the lock screen, the dashboard beneath the resumed class is made at once though
// covered: it is what starts the new session's boot, which the resumed page waits for.
TEST_F(RouterTest, AnUnlockFromTheLockScreenMakesTheCoveredDashboard)
{
    registerPages(
        {QStringLiteral("LockScreen"), QStringLiteral("MainNavigationScreen"), QStringLiteral("StudentListScreen")});
    mount();
    inputs = kSignedIn;
    inputs.deviceLocked = true;
    router->go(QStringLiteral("/lock"));
    ASSERT_TRUE(test::waitUntil([&] { return test::findItem(qml->root(), QStringLiteral("LockScreen")) != nullptr; }));

    inputs = kSignedIn;
    const auto target =
        std::make_shared<const ResumeTarget>(ResumeTarget{.location = "/dashboard/class-details", .classId = "c1"});
    router->go(resumeLocations(*target).at(0), RouteExtra(target));
    qml->render();
    EXPECT_EQ(shellLocations(), (QStringList{"/dashboard", "/dashboard/class-details"}));
    ASSERT_TRUE(test::waitUntil([&] { return depthOf(QStringLiteral("routerShellStack")) == 2; }));
    QQuickItem* dashboard = test::findItem(qml->root(), QStringLiteral("MainNavigationScreen"));
    ASSERT_NE(dashboard, nullptr);
    // Made but covered. Popping the class page must then reveal this same item, as the pointer is
    // used again below.
    EXPECT_FALSE(dashboard->isVisible());
    router->pop();
    EXPECT_TRUE(test::waitUntil([&] { return dashboard->isVisible(); }));
}

TEST_F(RouterTest, APageThatReplacesAnotherGetsTheFocusItAsksFor)
{
    registerPages({QStringLiteral("MainNavigationScreen")});
    const QString path = pageFiles.filePath(QStringLiteral("LockScreen.qml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The field asks for focus as soon as it is complete, when its page may not be showing yet, so
    // the view has to see that the focus arrives.
    file.write("import QtQuick\nimport QtQuick.Controls\nPage {\n    objectName: \"LockScreen\"\n"
               "    TextField { objectName: \"pin\"; focus: true; Component.onCompleted: forceActiveFocus() }\n}\n");
    file.close();
    router->registerPage(QStringLiteral("LockScreen"), QUrl::fromLocalFile(path));
    mount();
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    qml->render();
    inputs.deviceLocked = true;
    router->go(QStringLiteral("/lock"));
    // Waits for the field to exist first, because the next wait calls it without a null check.
    ASSERT_TRUE(test::waitUntil([&] { return test::findItem(qml->root(), QStringLiteral("pin")) != nullptr; }));
    EXPECT_TRUE(test::waitUntil([&] { return test::findItem(qml->root(), QStringLiteral("pin"))->hasActiveFocus(); }));
}

// A page that navigates while it is being made (the teardown's close and its own route in one
// go): the view carries out the second change after the first instead of refusing it.
TEST_F(RouterTest, ANavigationWhileAPageIsMadeStillReachesTheView)
{
    const QString path = pageFiles.filePath(QStringLiteral("LoginScreen.qml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Setting the hook's name makes it emit its change signal, which navigates from inside the
    // page's completion. The condition on the plain "/login" keeps a page opened with a reason
    // from setting it off again.
    file.write("import QtQuick\nimport Sorvantik.Router\nItem {\n    objectName: \"LoginScreen\"\n"
               "    property string location: link.page ? link.page.location : \"\"\n"
               "    RoutePageLink { id: link }\n"
               "    Component.onCompleted: if (location === \"/login\") madeHook.objectName = location\n}\n");
    file.close();
    router->registerPage(QStringLiteral("LoginScreen"), QUrl::fromLocalFile(path));
    mount();
    QObject hook;
    QObject::connect(&hook, &QObject::objectNameChanged, &hook,
                     [this] { router->go(QStringLiteral("/login?reason=signed_out")); });
    // Set before the first go, so that the name is known by the time the page's completion handler
    // runs.
    qml->engine().rootContext()->setContextProperty(QStringLiteral("madeHook"), &hook);

    router->go(QStringLiteral("/login"));
    // The page is made between frames: it navigates as it completes.
    EXPECT_TRUE(test::waitUntil([&] { return router->location() == QStringLiteral("/login?reason=signed_out"); }));
    // The router's location changes ahead of the view, so the page shown gets a wait of its own.
    EXPECT_TRUE(test::waitUntil([&] {
        const RoutePage* shown = shownIn(QStringLiteral("routerTopStack"));
        return shown && shown->location() == QStringLiteral("/login?reason=signed_out");
    }));
}

TEST_F(RouterTest, AResumedStudentThatIsGoneLeadsToTheDashboard)
{
    registerPages({QStringLiteral("MainNavigationScreen"), QStringLiteral("StudentDetailScreen")});
    mount({classProvider(QStringLiteral("c1"))
               .overrideWithValue(AsyncValue<SchoolClassUIModel>::data(SchoolClassUIModel::fromEntity(schoolClass()))),
           studentsForClassProvider(QStringLiteral("c1"))
               .overrideWithValue(AsyncValue<QList<StudentUIModel>>::data(students(2)))});
    // The boot is ready beforehand, so the resolver can look up its student without being held
    // back as in the unlock test.
    container->notifier(bootStatusProvider)->markReady();
    inputs = kSignedIn;
    // The override knows only s0 and s1, so s5 stands for a student deleted since the target was
    // taken.
    const auto target = std::make_shared<const ResumeTarget>(
        ResumeTarget{.location = "/dashboard/student-details", .classId = "c1", .studentId = QStringLiteral("s5")});
    router->go(QStringLiteral("/dashboard/student-details"), RouteExtra(target));
    // The resolver gives up on the student and puts off the move to the dashboard to the end of
    // the frame; this one callback is the sign of it.
    ASSERT_TRUE(test::waitUntil([&] { return frames->pending() == 1; }));
    EXPECT_EQ(test::findItem(qml->root(), QStringLiteral("StudentDetailScreen")), nullptr);
    frames->endFrame();
    EXPECT_EQ(shellLocations(), QStringList{QStringLiteral("/dashboard")});
    EXPECT_EQ(router->leaf()->initialTab(), MainTab::timetable);
}

}  // namespace
}  // namespace sorvantik
