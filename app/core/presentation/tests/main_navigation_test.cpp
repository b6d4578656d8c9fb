/*
 * Runs the main navigation in a real QML view over a real router, with the frames, lifecycle,
 * toasts, session closer and session services replaced by fakes. A test usually opens a session,
 * mounts the view, changes the session's boot status and then checks what is visible and what the
 * shared journal recorded. The root container reads the fixture's session and update notice
 * through lambdas, so a test changes the member and invalidates the provider. Pages are made
 * asynchronously, so most checks on them wait for a condition, and some tests drive the making
 * slice by slice.
 */
#include "app/core/auth/lock_providers.h"
#include "app/core/presentation/app_shell_layout.h"
#include "app/core/presentation/main_navigation_model.h"
#include "app/core/presentation/presentation_providers.h"
#include "app/core/presentation/shell_pages.h"
#include "app/core/presentation/work_areas.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/resume_targets.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/teardown/teardown_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/update/update_providers.h"
#include "app/features/settings/retention/retention_action_flow.h"
#include "app/features/settings/retention/retention_texts.h"
#include "packages/injection/provider_kinds.h"
#include "packages/retention/retention_snooze.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/fake_lock_ports.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/manual_incubation.h"
#include "tests/support/qml_view.h"
#include "tests/support/slow_item.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace sorvantik {
namespace {

using Journal = std::shared_ptr<QStringList>;

// With these inputs the router lets /dashboard through to the main navigation. The other inputs
// keep their defaults, among them the device lock that one test sets later.
constexpr RedirectInputs kSignedIn{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};

// The session's boot service as the main navigation sees it: every call goes into the journal.
class JournalBoot final : public AppBootstrapService
{
public:
    // The container that builds this service is kept as a plain pointer: it owns the service, so a
    // shared pointer back to it would form a cycle.
    JournalBoot(Ref& ref, Journal journal)
        : AppBootstrapService(ref, std::make_shared<SessionLife>())
        , m_session(&ref.container())
        , m_journal(std::move(journal))
    {
    }
    void start() override { m_journal->append(QStringLiteral("start")); }
    void resume() override { m_journal->append(QStringLiteral("resume")); }
    QCoro::Task<void> acknowledgeRollover(QString label) override
    {
        m_journal->append(QStringLiteral("acknowledge:") + label);
        // Clearing the notice is what lets a waiting retention step through, because the status
        // change makes the navigation react again.
        m_session->notifier(bootStatusProvider)->clearRolloverNotice();
        co_return;
    }

private:
    Container* m_session;
    Journal m_journal;
};

// The classes' notice: records the label and keeps the acknowledgement and the promotion for
// the test to choose, as the teacher would in the dialog.
class JournalRolloverNotice final : public IRolloverNoticePort
{
public:
    explicit JournalRolloverNotice(Journal journal)
        : m_journal(std::move(journal))
    {
    }
    // Empty until a notice has been shown; a test may call these two only after that.
    std::function<QCoro::Task<void>()> acknowledge;
    std::function<void()> promote;

    QCoro::Task<void> runRolloverNotice(QObject*, std::function<QCoro::Task<void>()> acknowledgeIt, QString label,
                                        std::function<void()> promoteTo) override
    {
        m_journal->append(QStringLiteral("notice:") + label);
        acknowledge = std::move(acknowledgeIt);
        promote = std::move(promoteTo);
        // Completes at once without acknowledging, so the notice stays in the status until the
        // test calls acknowledge itself.
        co_return;
    }

private:
    Journal m_journal;
};

// Stands in for the retention prompt and finishes immediately, so the navigation's running flag is
// down again by the time the status change returns.
class JournalRetention final : public IRetentionActionPort
{
public:
    explicit JournalRetention(Journal journal)
        : m_journal(std::move(journal))
    {
    }
    QCoro::Task<void> handleRetentionAction(QObject*, RetentionAction action) override
    {
        // Records which alternative of the action was passed, by its position: a RetentionAsk is
        // written as "retention:1".
        m_journal->append(QStringLiteral("retention:%1").arg(action.index()));
        co_return;
    }

private:
    Journal m_journal;
};

class RecordingToastSink final : public IToastSink
{
public:
    // Only errors are kept, since the navigation reports a failed rollover through showError; the
    // other calls do nothing.
    QStringList errors;
    void show(ToastKind, const QString&, std::optional<ToastAction>) override {}
    void showUntilDismissed(ToastKind, const QString&, std::optional<ToastAction>, NoticeTopic,
                            std::optional<QString>) override
    {
    }
    void showError(const QString& message) override { errors.append(message); }
    void withdraw(NoticeTopic, const std::optional<QString>&) override {}
    void withdrawAll() override {}
};

// The shell over a real router and fake frames, lifecycle and session: three test work areas,
// each an item named after its screen.
class MainNavigationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerShellPages(*router);
        // The real feature pages are not used. Each area gets a small generated page, so finding
        // an item by its screen's name shows which page was made.
        for (const WorkArea& area : workAreas()) {
            registerArea(area.screen);
        }
    }

    // A work area of that name; `body` adds to its item.
    void registerArea(const QString& screen, const QByteArray& body = {})
    {
        const QString path = pageFiles.filePath(screen + QStringLiteral(".qml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The object name equals the screen name, which is what item() and shows() search for. The
        // body goes inside the item, so it can add a handler such as Component.onCompleted.
        file.write("import QtQuick\nItem { objectName: \"" + screen.toUtf8() + "\"\n" + body + "\n}\n");
        router->registerPage(screen, QUrl::fromLocalFile(path));
    }

    // Builds a session container with the journalling boot service. Without the ports, reading
    // either one fails as unbound, which one test needs. The caller deals with any earlier
    // session: this only replaces the pointer and does not dispose the old container.
    void openSession(bool withPorts = true)
    {
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            appBootstrapServiceProvider.overrideWith(
                [journal = journal](Ref& ref) -> std::shared_ptr<AppBootstrapService> {
                    return std::make_shared<JournalBoot>(ref, journal);
                }),
        };
        if (withPorts) {
            overrides.push_back(
                rolloverNoticePortProvider.overrideWithValue(std::shared_ptr<IRolloverNoticePort>(rolloverNotice)));
            overrides.push_back(
                retentionActionPortProvider.overrideWithValue(std::shared_ptr<IRetentionActionPort>(retention)));
        }
        session = std::make_shared<Container>(std::move(overrides));
        // Before show() there is no root, and the session is picked up when the provider is first
        // read. Later the provider has to be invalidated, or the navigation would stay on the old
        // session.
        if (root) {
            root->invalidate(openSessionContainerProvider);
        }
    }

    void mount(QSize size = QSize(1000, 700), std::optional<RouteExtra> extra = std::nullopt)
    {
        // The view comes up while the inputs are still those of a signed-out user. Only then are
        // they switched and the route opened, so the screen is made through a navigation as after
        // a login.
        show(size);
        inputs = kSignedIn;
        router->go(QStringLiteral("/dashboard"), std::move(extra));
        // The shell and its first page are made between frames, then shown.
        ASSERT_TRUE(
            test::waitUntil([&] { return model() != nullptr && shows(QStringLiteral("mainNavigationScreen")); }));
    }

    // The router's view in a window, before any navigation.
    void show(QSize size = QSize(1000, 700))
    {
        // Everything the navigation reads from the root is replaced here. The last two overrides
        // are lambdas over fixture members, so an invalidation is enough to make a changed session
        // or notice visible.
        root = std::make_unique<Container>(std::vector<Override>{
            routerProvider.overrideWithValue(router),
            frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
            appLifecycleProvider.overrideWithValue(std::shared_ptr<AppLifecycle>(lifecycle)),
            toastSinkProvider.overrideWithValue(std::shared_ptr<IToastSink>(toasts)),
            sessionCloserProvider.overrideWithValue(std::shared_ptr<ISessionCloser>(closer)),
            openSessionContainerProvider.overrideWith([this](Ref&) { return session; }),
            appUpdateNoticeProvider.overrideWith([this](Ref&) { return updateNotice; }),
        });
        qml = std::make_unique<test::QmlView>(size);
        ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Router\n"
                                         "ProviderScope { RouterView { anchors.fill: parent } }\n")));
        // The scope gets a plain pointer, so the root container has to outlive the view.
        qobject_cast<ProviderScope*>(qml->root())->setContainer(root.get());
    }

    void TearDown() override
    {
        // The view goes first, so its models have released their listeners before the session they
        // follow is disposed.
        qml.reset();
        if (session) {
            session->dispose();
        }
    }

    QQuickItem* item(const QString& name) const { return test::findItem(qml->root(), name); }
    // Null while the screen has not been made, which is why mount() and the lock test poll for it.
    MainNavigationModel* model() const
    {
        QQuickItem* screen = item(QStringLiteral("mainNavigationScreen"));
        return screen ? screen->findChild<MainNavigationModel*>() : nullptr;
    }
    bool shows(const QString& name) const
    {
        QQuickItem* found = item(name);
        // Qt's visible state includes the parents, so a page made behind the boot screen is found
        // by item() but does not count as shown.
        return found != nullptr && found->isVisible();
    }
    void becomeReady()
    {
        // A status change alone is not enough when the work areas still have to be made, hence the
        // wait for the shell.
        session->notifier(bootStatusProvider)->markReady();
        // The work areas are made over a few frames and then replace the boot screen.
        ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("appShell")); }));
    }

    // Members are initialised in this order and depend on it: the router takes the frames, and
    // both ports take the journal. The router's lambda reads the inputs at each call, so a test
    // changes them and then navigates.
    RedirectInputs inputs;
    std::shared_ptr<test::FakeFrameScheduler> frames = std::make_shared<test::FakeFrameScheduler>();
    std::shared_ptr<Router> router = std::make_shared<Router>([this] { return inputs; }, frames);
    std::shared_ptr<test::FakeAppLifecycle> lifecycle = std::make_shared<test::FakeAppLifecycle>();
    std::shared_ptr<RecordingToastSink> toasts = std::make_shared<RecordingToastSink>();
    std::shared_ptr<test::FakeSessionCloser> closer = std::make_shared<test::FakeSessionCloser>();
    Journal journal = std::make_shared<QStringList>();
    std::shared_ptr<JournalRolloverNotice> rolloverNotice = std::make_shared<JournalRolloverNotice>(journal);
    std::shared_ptr<JournalRetention> retention = std::make_shared<JournalRetention>(journal);
    AppUpdateNotice updateNotice = AppUpdateNone{};
    QTemporaryDir pageFiles;
    // Declared before the root and the view, so that on destruction the view goes first, then the
    // root, then the session.
    std::shared_ptr<Container> session;
    std::unique_ptr<Container> root;
    std::unique_ptr<test::QmlView> qml;
};

TEST(AppShellLayoutTest, TheRailComesAt600AndTheContentGetsTheWindowLessRailAndMargins)
{
    // 599 and 600 sit on either side of the switch, so a comparison that is off by one fails here.
    EXPECT_TRUE(AppShellLayout::compact(599));
    EXPECT_FALSE(AppShellLayout::compact(600));
    EXPECT_EQ(AppShellLayout::contentWidth(599), 599);
    // The 36 are three gaps of 12: before the rail, between the rail and the panel, and after the
    // panel.
    EXPECT_EQ(AppShellLayout::contentWidth(1000), 1000 - AppShellLayout::kRailWidth - 36);
    // Group alignment −0.85: 7.5 % of the free height above the destinations.
    EXPECT_DOUBLE_EQ(AppShellLayout::groupTop(400), 30);
    // A group taller than the rail leaves negative free height. It is held at 0; 7.5 % of -10
    // would push the group out at the top.
    EXPECT_DOUBLE_EQ(AppShellLayout::groupTop(-10), 0);
}

TEST_F(MainNavigationTest, TheBootScreenNamesThePhaseUntilTheWorkAreasOpenOnTheInitialTab)
{
    openSession();
    mount();
    EXPECT_TRUE(shows(QStringLiteral("bootScreen")));
    EXPECT_EQ(item(QStringLiteral("bootLine"))->property("text"), QStringLiteral("Tresor wird entsperrt…"));
    // Waiting for the unlock has no second line: bootDetail is empty in every phase but restoring.
    EXPECT_FALSE(shows(QStringLiteral("bootDetail")));

    session->notifier(bootStatusProvider)->markRestoring();
    qml->render();
    EXPECT_EQ(item(QStringLiteral("bootLine"))->property("text"), QStringLiteral("Cloud-Backup wird geladen…"));
    EXPECT_TRUE(shows(QStringLiteral("bootDetail")));
    EXPECT_EQ(item(QStringLiteral("bootDetail"))->property("text"),
              QStringLiteral("Deine Daten werden wiederhergestellt."));
    // Null and not merely hidden: while a backup downloads the work areas are not wanted, so the
    // shell does not exist even out of sight.
    EXPECT_EQ(item(QStringLiteral("appShell")), nullptr);

    // Started once, after the first frame.
    EXPECT_TRUE(journal->isEmpty());
    // The fake scheduler runs its queued callbacks only here, so the frames rendered above have
    // not started the boot.
    frames->endFrame();
    EXPECT_EQ(*journal, QStringList{"start"});

    becomeReady();
    EXPECT_FALSE(shows(QStringLiteral("bootScreen")));
    // The shell can show before its first page has been made, so the page is waited for
    // separately.
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("TimetableScreen")) != nullptr; }));
    EXPECT_EQ(model()->selectedIndex(), 0);
}

TEST_F(MainNavigationTest, WhileABackupIsSwappedInTheBootScreenSaysSoAndTheWorkAreasReturnAfter)
{
    openSession();
    // The status is ready before the screen exists, so it arrives as the first value the model
    // hears.
    session->notifier(bootStatusProvider)->markReady();
    mount();
    becomeReady();

    // The restore closes the session for the swap.
    closer->restoring = true;
    // The old container is kept alive while the navigation moves away from it and is disposed only
    // afterwards. The fixture's pointer is empty by then, which is what the provider hands out as
    // no session.
    const std::shared_ptr<Container> old = std::exchange(session, nullptr);
    root->invalidate(openSessionContainerProvider);
    qml->render();
    EXPECT_TRUE(shows(QStringLiteral("bootScreen")));
    // The session took its status with it, so this text can only come from asking the session
    // closer.
    EXPECT_EQ(item(QStringLiteral("bootLine"))->property("text"), QStringLiteral("Backup wird eingespielt …"));
    // Losing the session through a restore is no failure and must not raise the rollover toast.
    EXPECT_TRUE(toasts->errors.isEmpty());
    old->dispose();

    // The new session starts with its own boot status, so the boot screen stays until this session
    // is marked ready too.
    openSession();
    closer->restoring = false;
    becomeReady();
    EXPECT_FALSE(shows(QStringLiteral("bootScreen")));
}

TEST_F(MainNavigationTest, WithoutASessionEveryCallIsSkipped)
{
    mount();
    // The queued start does run, but finds no boot service. The return to the foreground below has
    // no listener at all, because one is made only with a session.
    frames->endFrame();
    lifecycle->set(AppLifecycleState::hidden);
    lifecycle->set(AppLifecycleState::resumed);
    EXPECT_TRUE(journal->isEmpty());
    EXPECT_TRUE(shows(QStringLiteral("bootScreen")));
    // No restore is running either, so the text falls back to the one for unlocking.
    EXPECT_EQ(item(QStringLiteral("bootLine"))->property("text"), QStringLiteral("Tresor wird entsperrt…"));
}

TEST_F(MainNavigationTest, AResumeTargetOpensTheClassesTab)
{
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    // The target's content does not matter here. That the route carries one is enough for the page
    // to ask for the classes tab, index 1, instead of index 0.
    mount(QSize(1000, 700), RouteExtra(std::make_shared<const ResumeTarget>()));
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("ClassOverviewScreen")) != nullptr; }));
    EXPECT_EQ(model()->selectedIndex(), 1);
}

// While the boot runs, the work areas and the first tab's page are made behind the boot screen,
// which they replace as soon as the boot is ready; the screen itself does not wait for them. While a
// backup downloads they are not made.
TEST_F(MainNavigationTest, TheWorkAreasAreMadeBehindTheBootScreenAndShowOnceTheBootIsReady)
{
    // A first tab whose page takes several slices to make.
    QFile page(pageFiles.filePath(QStringLiteral("SlowTimetable.qml")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("import QtQuick\n" + test::slowItem("TimetableScreen"));
    page.close();
    // Replaces the plain page that SetUp registered under this name; the router hands out the
    // later one.
    router->registerPage(QStringLiteral("TimetableScreen"), QUrl::fromLocalFile(page.fileName()));
    openSession();
    show();
    // From here on QML objects are made only when the test asks for a slice, so the states in
    // between can be checked. It needs the view's engine and so comes after show().
    test::ManualIncubation incubation(qml->engine());
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    // Stops at the first slice after which the boot screen is visible. The missing timetable then
    // proves that the screen did not wait for it.
    incubation.sliceUntil([&] { return shows(QStringLiteral("bootScreen")); });
    ASSERT_TRUE(shows(QStringLiteral("bootScreen")));
    EXPECT_EQ(item(QStringLiteral("TimetableScreen")), nullptr);

    // Both conditions are needed: the item can be found before the rest of the making has
    // finished, and the check after the boot is ready relies on nothing being left.
    incubation.sliceUntil([&] { return item(QStringLiteral("TimetableScreen")) != nullptr && !incubation.pending(); });
    ASSERT_NE(item(QStringLiteral("TimetableScreen")), nullptr);
    // The finished page exists but stays out of sight, since the boot is not ready yet.
    EXPECT_TRUE(shows(QStringLiteral("bootScreen")));
    EXPECT_FALSE(shows(QStringLiteral("appShell")));
    EXPECT_FALSE(shows(QStringLiteral("bottomNavigationBar")));

    // Nothing is left to make: the work areas show with the status.
    session->notifier(bootStatusProvider)->markReady();
    // No wait and no further slice come before this check, so it fails if the ready status still
    // had to make something.
    EXPECT_TRUE(shows(QStringLiteral("appShell")));
    EXPECT_TRUE(shows(QStringLiteral("TimetableScreen")));
    EXPECT_FALSE(shows(QStringLiteral("bootScreen")));
    EXPECT_FALSE(incubation.pending());

    // A new session that restores its backup first: nothing of the work areas until it is ready.
    const std::shared_ptr<Container> old = std::exchange(session, nullptr);
    openSession();
    // Disposed after openSession has pointed the root at the new session, so the navigation does
    // not follow a disposed one.
    old->dispose();
    session->notifier(bootStatusProvider)->markRestoring();
    qml->render();
    EXPECT_TRUE(shows(QStringLiteral("bootScreen")));
    // Everything that was pending is completed first. Otherwise the missing shell below could just
    // mean that it was not finished yet.
    incubation.finish();
    EXPECT_EQ(item(QStringLiteral("appShell")), nullptr);
    EXPECT_EQ(item(QStringLiteral("TimetableScreen")), nullptr);
    session->notifier(bootStatusProvider)->markReady();
    ASSERT_TRUE(test::waitUntil([&] {
        // Repeated in the wait, because finishing the shell can start the making of its page,
        // which then needs finishing too.
        incubation.finish();
        return shows(QStringLiteral("TimetableScreen"));
    }));
    EXPECT_FALSE(shows(QStringLiteral("bootScreen")));
}

// Nothing of the work areas is made inside the event that makes the boot ready, nor a tab's page
// inside the click that selects it: both are made between frames, while what was shown stays.
TEST_F(MainNavigationTest, WorkAreasAndTabPagesAreMadeBetweenFramesWhileWhatWasShownStays)
{
    openSession();
    // Restoring keeps the work areas from being made during mount(), so there is still something
    // to make when the boot becomes ready.
    session->notifier(bootStatusProvider)->markRestoring();
    mount();
    test::ManualIncubation incubation(qml->engine());
    session->notifier(bootStatusProvider)->markReady();
    qml->render();
    // The model is ready at once, while the boot screen stays until there is something to replace
    // it with.
    ASSERT_TRUE(model()->ready());
    EXPECT_TRUE(shows(QStringLiteral("bootScreen")));
    EXPECT_FALSE(shows(QStringLiteral("appShell")));
    EXPECT_FALSE(shows(QStringLiteral("bottomNavigationBar")));
    ASSERT_TRUE(test::waitUntil([&] {
        incubation.finish();
        return shows(QStringLiteral("TimetableScreen"));
    }));
    EXPECT_TRUE(shows(QStringLiteral("appShell")));
    EXPECT_FALSE(shows(QStringLiteral("bootScreen")));

    // The page of a tab left before it was complete never shows and does not stay.
    const QPointer<QQuickItem> timetable = item(QStringLiteral("TimetableScreen"));
    // No slice runs after this, so the classes page is requested but not made, and the timetable
    // has to stay.
    model()->select(1);
    qml->render();
    EXPECT_EQ(item(QStringLiteral("ClassOverviewScreen")), nullptr);
    EXPECT_TRUE(shows(QStringLiteral("TimetableScreen")));
    // Overtakes the classes page before it was complete.
    model()->select(2);
    ASSERT_TRUE(test::waitUntil([&] {
        incubation.finish();
        return shows(QStringLiteral("SettingsScreen"));
    }));
    // The guarded pointer becomes null only when that very page is destroyed, which a search by
    // name could not tell apart from a new page of the same name.
    ASSERT_TRUE(test::waitUntil([&] { return timetable.isNull(); }));
    // The overtaken page never shows and is destroyed.
    EXPECT_TRUE(test::waitUntil([&] { return item(QStringLiteral("ClassOverviewScreen")) == nullptr; }));
    // One page is left in the stack: neither the timetable nor the overtaken classes page remains
    // beneath the settings.
    EXPECT_EQ(item(QStringLiteral("tabPages"))->property("depth").toInt(), 1);
}

// A tab's page is made out of the window: its making has the window draw no frame until it shows.
TEST(TabPagesTest, ATabsPageBeingMadeHasTheWindowDrawNoFrameUntilItShows)
{
    QTemporaryDir pageFiles;
    const QString first = pageFiles.filePath(QStringLiteral("First.qml"));
    const QString slow = pageFiles.filePath(QStringLiteral("Slow.qml"));
    // The first page is trivial and the second needs several slices. TabPages is used alone here,
    // without the router or the navigation model.
    for (const auto& [path, qml] : {std::pair{first, QByteArray("import QtQuick\nItem { objectName: \"first\" }\n")},
                                    std::pair{slow, "import QtQuick\n" + test::slowItem("slow")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(qml);
    }
    test::QmlView qml;
    ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nimport Sorvantik.Presentation\n"
                                    "TabPages { objectName: \"tabs\"; width: 400; height: 300 }\n")));
    qml.root()->setProperty("page", QUrl::fromLocalFile(first));
    ASSERT_TRUE(test::waitUntil([&] { return test::findItem(qml.root(), QStringLiteral("first")) != nullptr; }));
    // Draws the first page now, so its frame is not counted below.
    qml.render();

    test::ManualIncubation incubation(qml.engine());
    int drawn = 0;
    // Counts frames that reached the window. It is connected only once the first page is drawn and
    // the making is in the test's hands.
    QObject::connect(&qml.view(), &QQuickWindow::frameSwapped, &qml.view(), [&] { ++drawn; });
    qml.root()->setProperty("page", QUrl::fromLocalFile(slow));
    const auto shown = [&] {
        QQuickItem* page = test::findItem(qml.root(), QStringLiteral("slow"));
        return page != nullptr && page->isVisible();
    };
    // Counted until it shows: it comes in within the slice that completes it.
    const int slices = incubation.sliceUntil(shown);
    ASSERT_TRUE(shown());
    // If the page came in a single slice, the zero below would prove nothing, as there would have
    // been no time to draw between slices.
    EXPECT_GT(slices, 1);
    EXPECT_EQ(drawn, 0);
    // The page being left is still visible at this moment, so the area is not empty while the new
    // one comes in.
    EXPECT_TRUE(test::findItem(qml.root(), QStringLiteral("first"))->isVisible());
    // Shows that the counter works and that drawing goes on after the change; the zero was not due
    // to a window that draws nothing.
    EXPECT_TRUE(test::waitUntil([&] { return drawn > 0; }));
}

// A sign-in makes the main navigation and its first work area once: a second one made behind it
// (a rebuild of the router's stacks) would take the clicks meant for the page shown.
TEST_F(MainNavigationTest, ASignInMakesTheMainNavigationAndItsFirstWorkAreaOnce)
{
    // Each making of the page appends one letter to the hook's name, so a page made twice leaves
    // "TT" even if one of them is already gone.
    registerArea(QStringLiteral("TimetableScreen"), "Component.onCompleted: madeHook.objectName += \"T\"");
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    show();
    QObject made;
    // Set before the navigation, because the page looks the hook up when it completes.
    qml->engine().rootContext()->setContextProperty(QStringLiteral("madeHook"), &made);
    // Compiled before, as the root view's preload does after the login screen's first frame: a
    // request for the page is then answered at once.
    QQmlComponent compiled(&qml->engine(),
                           QUrl::fromLocalFile(pageFiles.filePath(QStringLiteral("TimetableScreen.qml"))));
    // With the component compiled, the page can be made without waiting for its file, which is the
    // case where a second making could slip in.
    ASSERT_TRUE(compiled.isReady());

    // Collects every screen seen over time, not just those present at the end. An entry whose
    // screen is destroyed becomes null but still counts.
    QList<QPointer<QQuickItem>> screens;
    const auto collectScreens = [&] {
        for (QQuickItem* screen : qml->root()->findChildren<QQuickItem*>(QStringLiteral("mainNavigationScreen"))) {
            if (!screens.contains(screen)) {
                screens.append(screen);
            }
        }
    };
    inputs = kSignedIn;
    router->go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(test::waitUntil([&] {
        // Called on each poll, so a screen that lives only briefly is caught as well.
        collectScreens();
        return shows(QStringLiteral("TimetableScreen"));
    }));
    // Long enough for a rebuild queued behind the first making to show.
    test::waitUntil(
        [&] {
            collectScreens();
            // Never satisfied, so the wait runs its full time and keeps collecting; its result is
            // deliberately not checked.
            return false;
        },
        500);
    // The letter counts the makings of the page and the list those of the screen around it; either
    // could be doubled without the other.
    EXPECT_EQ(made.objectName().toStdString(), "T");
    EXPECT_EQ(screens.size(), 1);
}

TEST_F(MainNavigationTest, TheBottomBarBelow600AndTheRailFrom600WithTheContentWidthOfItsPanel)
{
    struct Case
    {
        int width;
        bool bar;
        qreal contentWidth;
    };
    // 599 and 600 are the two sides of the switch, and 1000 shows that the content grows with the
    // window. Below 600 the content has the full width, without rail or margins.
    for (const Case& c : {Case{599, true, 599}, Case{600, false, 600 - AppShellLayout::kRailWidth - 36},
                          Case{1000, false, 1000 - AppShellLayout::kRailWidth - 36}}) {
        SCOPED_TRACE(c.width);
        openSession();
        session->notifier(bootStatusProvider)->markReady();
        mount(QSize(c.width, 700));
        ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("appShellContentWidth")); }));
        // The navigation of the width is made after the shell's first frame, and the panel follows it.
        EXPECT_TRUE(test::waitUntil([&] {
            // The three conditions are waited for together, because the navigation and the panel's
            // width settle at different moments.
            return shows(QStringLiteral("bottomNavigationBar")) == c.bar
                   && shows(QStringLiteral("appShellRail")) == !c.bar
                   && item(QStringLiteral("appShellContentWidth"))->width() == c.contentWidth;
        }));
        qml->render();
        // Checked again after a rendered frame, so a layout that was right only in passing would
        // fail, and each value is reported on its own.
        EXPECT_EQ(shows(QStringLiteral("bottomNavigationBar")), c.bar);
        EXPECT_EQ(shows(QStringLiteral("appShellRail")), !c.bar);
        EXPECT_DOUBLE_EQ(item(QStringLiteral("appShellContentWidth"))->width(), c.contentWidth);
        // The panel starts after a gap of 12, the rail and another gap of 12. With a content width
        // of the window less the rail and 36, the last 12 remain on the right.
        EXPECT_DOUBLE_EQ(item(QStringLiteral("appShellContentPanel"))->x(),
                         c.bar ? 0 : 12 + AppShellLayout::kRailWidth + 12);
        // Same order as in TearDown, then the root too. With the root gone, the next round's
        // openSession has nothing to invalidate and mount() builds a fresh view.
        qml.reset();
        session->dispose();
        session.reset();
        root.reset();
    }
}

TEST_F(MainNavigationTest, TheRailIsWorkedWithTabAndEnterAndALeftPageIsBuiltAnew)
{
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    mount();
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("railDestination2")); }));
    // Active focus, which the key presses below depend on, exists only in an active window.
    qml->view().requestActivate();
    // The rail's group sits near its top: 7.5 % of the free height above it.
    QQuickItem* rail = item(QStringLiteral("appShellRail"));
    QQuickItem* group = item(QStringLiteral("appShellRailGroup"));
    EXPECT_NEAR(group->y(), (rail->height() - group->height()) * 0.075, 0.01);

    const auto focusOn = [&](const QString& name) {
        // Focus is checked before each press, so an item that already has it gets no extra Tab.
        // Six presses are the limit, so an unreachable item fails instead of looping.
        for (int i = 0; i < 6 && !item(name)->hasActiveFocus(); ++i) {
            test::key(qml->view(), Qt::Key_Tab);
        }
        return item(name)->hasActiveFocus();
    };
    ASSERT_TRUE(focusOn(QStringLiteral("railDestination1")));
    test::key(qml->view(), Qt::Key_Return);
    EXPECT_EQ(model()->selectedIndex(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("ClassOverviewScreen")) != nullptr; }));
    // Held weakly, so the test can see this page being destroyed and not just replaced.
    const QPointer<QQuickItem> firstClassPage = item(QStringLiteral("ClassOverviewScreen"));

    ASSERT_TRUE(focusOn(QStringLiteral("railDestination2")));
    // The keypad's Enter is a different key from Return, used above; the rail has to answer both.
    test::key(qml->view(), Qt::Key_Enter);
    EXPECT_EQ(model()->selectedIndex(), 2);
    // The page left fades out and is destroyed.
    ASSERT_TRUE(test::waitUntil([&] { return firstClassPage.isNull(); }));

    test::click(item(QStringLiteral("railDestination1")));
    EXPECT_EQ(model()->selectedIndex(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("ClassOverviewScreen")) != nullptr; }));
    EXPECT_NE(item(QStringLiteral("ClassOverviewScreen")), firstClassPage.data());
}

TEST_F(MainNavigationTest, TheUpdateBarShowsAboveTheWorkAreaWithoutNavigation)
{
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    mount();
    // The page's slot below the bars.
    QQuickItem* stack = item(QStringLiteral("bodySlot"));
    // Compared again once the bar is up: the same page object has to be there, so the bar came
    // without a navigation.
    const RoutePage* shown = router->leaf();
    EXPECT_FALSE(shows(QStringLiteral("updateBannerEntry")));
    EXPECT_EQ(stack->y(), 0);

    updateNotice = AppUpdateAvailable{QStringLiteral("9.9.9")};
    // The override reads the fixture's notice only when it is evaluated, so the changed value
    // shows after this.
    root->invalidate(appUpdateNoticeProvider);
    ASSERT_TRUE(test::waitUntil([&] { return shows(QStringLiteral("updateBannerEntry")); }));
    // The slot can move down later than the bar becomes visible, so its position is waited for on
    // its own.
    EXPECT_TRUE(test::waitUntil([&] { return stack->y() > 0; }));
    EXPECT_EQ(router->leaf(), shown);

    updateNotice = AppUpdateNone{};
    root->invalidate(appUpdateNoticeProvider);
    ASSERT_TRUE(test::waitUntil([&] { return !shows(QStringLiteral("updateBannerEntry")); }));
    EXPECT_TRUE(test::waitUntil([&] { return stack->y() == 0; }));
}

TEST_F(MainNavigationTest, OnlyRegisteredAreasAreOfferedEachAtItsOwnTab)
{
    // Replaces the router that SetUp filled with all three areas. This has to come before mount(),
    // which hands the router to the root container.
    router = std::make_shared<Router>([this] { return inputs; }, frames);
    // The new router is empty, so the shell's own screens have to be registered again.
    registerShellPages(*router);
    registerArea(QStringLiteral("SettingsScreen"));
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    mount(QSize(599, 700));
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("SettingsScreen")) != nullptr; }));
    // The preferred tab 0 has no page and neither has 1, so the search ends at 2, the settings'
    // own position.
    EXPECT_EQ(model()->selectedIndex(), 2);
    ASSERT_EQ(model()->destinations().size(), 1);
    EXPECT_EQ(model()->destinations().first().toMap().value(QStringLiteral("label")), QStringLiteral("Einstellungen"));
    // The bar's entry is named after the area's index, not after its place as the only entry.
    EXPECT_NE(item(QStringLiteral("barDestination2")), nullptr);
    // Tab 0 has no page, so the request is ignored instead of showing an empty area.
    model()->select(0);
    EXPECT_EQ(model()->selectedIndex(), 2);
}

TEST_F(MainNavigationTest, APendingRetentionStepRunsThroughTheBoundPromptsUntilTheirDialogEnds)
{
    // A fixed day, so the snooze can be checked to the day at the end.
    const CalendarDay today = CalendarDay::of(2025, 3, 15);
    const auto prefs = std::make_shared<test::InMemoryLocalPrefsStore>();
    // Built by hand instead of through openSession, because the settings' real retention bindings
    // are to run here in place of the journalling port.
    std::vector<Override> overrides{
        isSessionContainerProvider.overrideWithValue(true),
        appBootstrapServiceProvider.overrideWith([journal = journal](Ref& ref) -> std::shared_ptr<AppBootstrapService> {
            return std::make_shared<JournalBoot>(ref, journal);
        }),
        localPrefsStoreProvider.overrideWithValue(std::shared_ptr<ILocalPrefsStore>(prefs)),
        todayProvider.overrideWithValue(today),
    };
    for (Override& binding : settingsSessionBindings()) {
        overrides.push_back(std::move(binding));
    }
    session = std::make_shared<Container>(std::move(overrides));
    session->notifier(bootStatusProvider)->markReady();
    mount();
    frames->endFrame();

    RetentionScope scope;
    scope.years = {QStringLiteral("19/20")};
    scope.classes = 2;
    scope.students = 51;
    session->notifier(bootStatusProvider)->setRetention(RetentionAsk{scope});
    // The status gives the step up as soon as the prompt starts. From then on only the running
    // flag shows that it is under way.
    EXPECT_FALSE(session->notifier(bootStatusProvider)->state().retention);
    EXPECT_TRUE(model()->retentionRunning());
    // Shown, and where it stays: a click on a dialog that still moves misses.
    QPointF last(-1, -1);
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem* keep = qml->findInWindow(QStringLiteral("retentionKeep"));
        if (keep == nullptr || !keep->isVisible() || keep->width() <= 0) {
            return false;
        }
        qml->render();
        // Compares the button's position with that of the poll before, so it holds only once two
        // polls agree. The first poll compares with (-1, -1), a place the button is not expected
        // at.
        return std::exchange(last, keep->mapToScene(QPointF(0, 0))) == keep->mapToScene(QPointF(0, 0));
    }));
    EXPECT_EQ(qml->findInWindow(QStringLiteral("retentionPromptMessage"))->property("text"),
              retentionDeleteMessage(scope));
    // Running, it is not offered again.
    EXPECT_TRUE(model()->retentionRunning());

    test::click(qml->findInWindow(QStringLiteral("retentionKeep")));
    ASSERT_TRUE(test::waitUntil([&] { return !model()->retentionRunning(); }));
    RetentionSnooze snooze(prefs);
    // Keeping the data on 15 March silences the prompt for 14 days: 28 March, 13 days on, is still
    // covered, and 29 March is not.
    EXPECT_TRUE(test::waitFor(snooze.isSnoozed(today.addDays(13))));
    EXPECT_FALSE(test::waitFor(snooze.isSnoozed(today.addDays(14))));
}

TEST_F(MainNavigationTest, ARetentionStepWaitsBehindTheRolloverNoticeWhichShowsOnce)
{
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    mount();
    frames->endFrame();
    // Drops the "start" that the frame just recorded, so the comparisons below see only what the
    // notice and the prompt add.
    journal->clear();
    const auto status = session->notifier(bootStatusProvider);
    status->showRolloverNotice(QStringLiteral("26/27"));
    // Notice and retention step in one status: only the notice shows, once.
    status->setRetention(RetentionAsk{});
    qml->render();
    EXPECT_EQ(*journal, QStringList{"notice:26/27"});
    // Still in the status, so the step is waiting and not lost.
    EXPECT_TRUE(status->state().retention);

    // Its acknowledgement brings the retention prompt.
    test::waitFor(rolloverNotice->acknowledge());
    // The order matters: the acknowledgement clears the notice, that change reaches react, and the
    // waiting step goes to the port. The 1 is the position of RetentionAsk in the action.
    EXPECT_EQ(*journal, (QStringList{"notice:26/27", "acknowledge:26/27", "retention:1"}));
    EXPECT_FALSE(status->state().retention);
    EXPECT_FALSE(model()->retentionRunning());

    // Choosing promotion selects the classes tab before the promotion flow opens.
    EXPECT_EQ(model()->selectedIndex(), 0);
    // Called directly, as the dialog would do it; the callback goes through the model's select.
    rolloverNotice->promote();
    EXPECT_EQ(model()->selectedIndex(), 1);

    // A new notice shows again.
    status->showRolloverNotice(QStringLiteral("27/28"));
    // The label differs from the one before, so this is a change even though a notice was shown
    // earlier.
    EXPECT_EQ(journal->last(), QStringLiteral("notice:27/28"));
}

TEST_F(MainNavigationTest, ARolloverFailureIsToastedOnceAndClearedAtOnce)
{
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    mount();
    session->notifier(bootStatusProvider)->showRolloverFailure();
    // Exactly one entry, although clearing the flag is itself a status change that passes through
    // react.
    EXPECT_EQ(toasts->errors, QStringList{MainNavigationModel::kRolloverFailure});
    EXPECT_EQ(toasts->errors.first(), QStringLiteral("Der automatische Schuljahreswechsel ist fehlgeschlagen – du "
                                                     "kannst das Jahr oben rechts selbst umstellen."));
    // The flag is already down when the call returns, so a later failure would be noticed as new.
    EXPECT_FALSE(session->notifier(bootStatusProvider)->state().rolloverFehlgeschlagen);
}

TEST_F(MainNavigationTest, UnboundPortsAreLoggedNotThrown)
{
    // Opened without ports, so the notice and the retention step each run into the unbound
    // provider.
    openSession(false);
    session->notifier(bootStatusProvider)->markReady();
    mount();
    const auto status = session->notifier(bootStatusProvider);
    status->showRolloverNotice(QStringLiteral("26/27"));
    // Without a port there is no one to acknowledge, so the test removes the notice itself; the
    // retention step would wait behind it otherwise.
    status->clearRolloverNotice();
    status->setRetention(RetentionAsk{});
    qml->render();
    // The prompt was begun and failed, and the flag was released on that path too.
    EXPECT_FALSE(model()->retentionRunning());
    // Neither port was reached. No frame was ended, so no "start" is recorded either.
    EXPECT_TRUE(journal->isEmpty());
}

TEST_F(MainNavigationTest, AfterALockAndAnUnlockEachReturnResumesExactlyOnce)
{
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    mount();
    // Going hidden and coming back makes one return, so exactly one resume is expected.
    lifecycle->set(AppLifecycleState::hidden);
    lifecycle->set(AppLifecycleState::resumed);
    EXPECT_EQ(journal->count(QStringLiteral("resume")), 1);

    // The lock replaces the shell; the unlock opens a new session and a new screen.
    const QPointer<MainNavigationModel> first = model();
    // The router reads this at the next navigation, so it is set before going to the lock.
    inputs.deviceLocked = true;
    router->go(QStringLiteral("/lock"));
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull(); }));
    // Moving leaves the fixture's session empty. The old container is kept undisposed, so a
    // listener left over from it could still write into the shared journal and be noticed.
    const std::shared_ptr<Container> locked = std::move(session);
    root->invalidate(openSessionContainerProvider);
    openSession();
    session->notifier(bootStatusProvider)->markReady();
    inputs.deviceLocked = false;
    router->go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(test::waitUntil([&] {
        // A model that differs from the first has to be there, so the counts below belong to the
        // new screen.
        return model() != nullptr && model() != first.data() && shows(QStringLiteral("mainNavigationScreen"));
    }));

    journal->clear();
    for (int i = 0; i < 2; ++i) {
        lifecycle->set(AppLifecycleState::hidden);
        lifecycle->set(AppLifecycleState::resumed);
    }
    // Two returns give two resumes. A listener left from the first session would write into the
    // same journal and raise the count.
    EXPECT_EQ(journal->count(QStringLiteral("resume")), 2);
    // TearDown disposes only the current session, so the locked one is disposed here.
    locked->dispose();
}

}  // namespace
}  // namespace sorvantik
