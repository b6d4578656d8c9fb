/*
 * Exercises the session controller through its public calls: opening, replacing and closing a
 * container, resuming after an unlock, and the restore section with its swap. Sign-ins come from
 * the fixture, and `frames->endFrame()` stands for a drawn frame, which is what releases
 * containers waiting for disposal. Tests therefore check the state between a close and that call
 * as well as after it. Loops over cases share one root container, so they undo journal, lock or
 * open session before the next round.
 */
#include "app/core/auth/lock_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/field_decryptor_provider.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/session/session_container.h"
#include "app/core/session/tests/session_fixture.h"
#include "packages/injection/provider_exception.h"

#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::SessionTest;

class SessionControllerTest : public SessionTest
{
};

TEST_F(SessionControllerTest, TheSessionContainerIsBuiltFromItsOverridesInTheirOrder)
{
    // These are the names the providers carry, not their variables: `webLoginChannelFactory`
    // belongs to `webLoginChannelFactoryProvider`. The lists are compared whole, so an override
    // that is added, dropped or moved fails the test.
    const QStringList expected{
        "isSessionContainerProvider",
        "dekProvider",
        "appPrefsProvider",
        "sessionTeardownServiceProvider",
        "sessionSignInMarkProvider",
        "secureStorageProvider",
        "apiClientProvider",
        "tableAccessProvider",
        "localDatabaseHealthProvider",
        "keyManagementServiceProvider",
        "localVaultServiceProvider",
        "secureStorageDurabilityProvider",
        "syncRelayProvider",
        "syncClockProvider",
        "syncWatermarksProvider",
        "untisFetchSiteProvider",
        "webLoginChannelFactory",
        "appLifecycleProvider",
        "fileDeliveryProvider",
        "screenProtectionProvider",
        "accessStateProvider",
        "authServiceProvider",
        "sessionEstablishmentProvider",
    };
    QStringList names;
    for (const Override& override : sessionContainerOverrides(root(), dekKey())) {
        names.append(override.provider().name());
    }
    EXPECT_EQ(names, expected);
}

TEST_F(SessionControllerTest, TheSessionGetsTheRootsServicesAndItsOwnKeyAndMark)
{
    const SignInMark mark = signIn();
    const SessionContainer session = controller()->open(dekKey(), mark);
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->read(isSessionContainerProvider));
    // The key is handed around as bytes; turning it back into base64 allows comparing it with the
    // fixture's text.
    EXPECT_EQ(test::base64Of(session->read(dekProvider)), kDek);
    EXPECT_EQ(session->read(sessionSignInMarkProvider), mark);
    EXPECT_EQ(session->read(appPrefsProvider), device.prefs);
    EXPECT_EQ(session->read(tableAccessProvider), database());
    EXPECT_EQ(session->read(sessionTeardownServiceProvider), teardown());
    // Services of other parts are read from the root at first use: the root's instance.
    EXPECT_EQ(session->read(authServiceProvider), root().read(authServiceProvider));
    EXPECT_EQ(session->read(webLoginChannelFactoryProvider), root().read(webLoginChannelFactoryProvider));
    EXPECT_EQ(session->read(untisFetchSiteProvider).get(), root().read(untisFetchSiteProvider).get());
    // Session screens that leave by Escape read the frame clock from their own container.
    EXPECT_EQ(session->read(frameSchedulerProvider), root().read(frameSchedulerProvider));
    // Session pages navigate with the root's router; a session never builds one.
    EXPECT_EQ(session->read(routerProvider), root().read(routerProvider));
    // The data key exists in a session container alone; the root has no value for it and must not
    // make one up.
    EXPECT_THROW(root().read(dekProvider), ProviderException);
    // Caught by hand because the text matters as well as the type. Just the end is compared, since
    // the provider's own message may come before it.
    try {
        root().read(sessionSignInMarkProvider);
        ADD_FAILURE() << "sessionSignInMarkProvider baute sich selbst";
    } catch (const ProviderException& failure) {
        EXPECT_TRUE(failure.message().endsWith(QStringLiteral(
            "sessionSignInMarkProvider wird beim Bau des Session-Containers eingesetzt (_buildSessionContainer), nie "
            "nachgeschlagen.")));
    }
    EXPECT_EQ(root().read(sessionCloserProvider)->openContainer(), session.get());
    EXPECT_TRUE(root().read(sessionPresenceProvider)->sessionOpen());
}

TEST_F(SessionControllerTest, AReplacedContainerIsDisposedOnlyAfterTheFrame)
{
    const SignInMark mark = signIn();
    const SessionContainer first = controller()->open(dekKey(), mark);
    const SessionContainer second = controller()->open(dekKey(), mark);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    // The controller shows the new container at once, while the replaced one stays usable until
    // the frame ends, as views may still be reading from it.
    EXPECT_EQ(root().read(sessionControllerProvider), second);
    EXPECT_FALSE(first->isDisposed());

    // Closing has two stages: the controller's value is empty right after the call, but the task
    // is ready only when the containers are disposed.
    auto closing = controller()->closeAndWaitDisposed();
    EXPECT_FALSE(closing.isReady());
    EXPECT_FALSE(second->isDisposed());
    EXPECT_EQ(root().read(sessionControllerProvider), nullptr);
    // One frame releases both: the container replaced earlier and the one just closed.
    frames->endFrame();
    test::waitFor(std::move(closing));
    EXPECT_TRUE(first->isDisposed());
    EXPECT_TRUE(second->isDisposed());
    // Nothing open: at once.
    EXPECT_TRUE(controller()->closeAndWaitDisposed().isReady());
}

TEST_F(SessionControllerTest, TheSessionKeysDecryptorIsRevokedAtTheCloseNotAfterTheFrame)
{
    const SignInMark mark = signIn();
    const SessionContainer first = controller()->open(dekKey(), mark);
    ASSERT_TRUE(first);
    // Fetched while its container is open and held by the test, so that the revocation can be seen
    // after the replacement.
    const auto firstKey = first->read(fieldDecryptorProvider);
    const SessionContainer second = controller()->open(dekKey(), mark);
    ASSERT_TRUE(second);
    // Replaced (a swap, a new key): the old key goes at once, its container after the frame.
    EXPECT_TRUE(firstKey->isRevoked());
    EXPECT_FALSE(first->isDisposed());
    const auto secondKey = second->read(fieldDecryptorProvider);
    EXPECT_FALSE(secondKey->isRevoked());
    // The call itself revokes the key. Nothing has been awaited and no frame has ended when the
    // next line checks it.
    auto closing = controller()->closeAndWaitDisposed();
    EXPECT_TRUE(secondKey->isRevoked());
    EXPECT_FALSE(second->isDisposed());
    frames->endFrame();
    test::waitFor(std::move(closing));
}

TEST_F(SessionControllerTest, ADisposedContainersLifeIsDead)
{
    const SessionContainer session = controller()->open(dekKey(), signIn());
    // Held by the test beyond the disposal, so the life itself has to report its end.
    const auto life = session->read(sessionLifeProvider);
    EXPECT_TRUE(life->alive());
    auto closing = controller()->closeAndWaitDisposed();
    frames->endFrame();
    test::waitFor(std::move(closing));
    // After disposal the life is dead even though no teardown happened.
    EXPECT_FALSE(life->alive());
    EXPECT_FALSE(teardown()->handled());
}

TEST_F(SessionControllerTest, OpeningRefusesAStaleMarkAHandledSignInAndAPendingJournal)
{
    struct Case
    {
        const char* name;
        std::function<SignInMark()> arrange;
    };
    const std::vector<Case> cases = {
        {"alte Marke",
         [this] {
             const SignInMark old = signIn();
             // The second sign-in makes another mark the current one, so `old` no longer matches.
             signIn(QStringLiteral("eyJ.neu.sig"));
             return old;
         }},
        {"erledigt",
         [this] {
             const SignInMark mark = signIn();
             teardown()->markHandled();
             return mark;
         }},
        {"Journal",
         [this] {
             const SignInMark mark = signIn();
             // An empty object is enough: the refusal depends on an entry being pending, not on
             // what it says.
             test::waitFor(device.prefs->write(PrefKeys::teardownPending, QStringLiteral("{}")));
             return mark;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SignInMark mark = c.arrange();
        // A refused opening answers with null and does not throw, unlike one during a restore
        // section.
        EXPECT_EQ(controller()->open(dekKey(), mark), nullptr);
        EXPECT_EQ(root().read(sessionControllerProvider), nullptr);
        // Keeps the journal of the last case out of the next; in the others there is nothing to
        // remove.
        test::waitFor(device.prefs->remove(PrefKeys::teardownPending));
    }
}

TEST_F(SessionControllerTest, ResumingAfterAnUnlockAnswersAndAlwaysZeroesTheKey)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool stillWanted;
        QString outcome;
    };
    // The journal's record decides the reason when there is one: a record of kind revoked gives
    // "without:revoked". A sign-in that is merely handled, with no record, counts as expired.
    // "discarded" comes from the caller's own answer that the unlock is no longer wanted.
    const std::vector<Case> cases = {
        {"offen", [] {}, true, "opened"},
        {"nicht mehr gewollt", [] {}, false, "discarded"},
        {"widerrufen",
         [this] {
             test::waitFor(
                 device.prefs->write(PrefKeys::teardownPending,
                                     TeardownRecord{TeardownKind::revoked, QStringLiteral("revoked"), {}}.encode()));
         },
         true, "without:revoked"},
        {"abgelaufen", [this] { teardown()->markHandled(); }, true, "without:expired"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signIn();
        c.arrange();
        UnlockedDek dek(QByteArray::fromBase64(kDek.toLatin1()));
        // The buffer moves with the key into the coroutine, whose frame lives as long as the task.
        const char* bytes = dek.bytes().constData();
        const bool wanted = c.stillWanted;
        auto task = controller()->resumeUnlocked(std::move(dek), [wanted] { return wanted; });
        // The zeroing is checked while `task` still exists. Once `waitFor` has consumed it, the
        // frame with the buffer may be gone and the pointer would dangle.
        ASSERT_TRUE(task.isReady());
        EXPECT_EQ(QByteArray(bytes, 32), QByteArray(32, '\0'));
        const UnlockOutcome outcome = test::waitFor(std::move(task));
        // Flattens the three possible outcomes into one text, so a single column of the table
        // covers them along with the reason.
        QString seen = std::holds_alternative<UnlockOpened>(outcome) ? QStringLiteral("opened")
                       : std::holds_alternative<UnlockDiscarded>(outcome)
                           ? QStringLiteral("discarded")
                           : QStringLiteral("without:") + wireName(std::get<UnlockWithoutSession>(outcome).reason);
        EXPECT_EQ(seen, c.outcome);
        EXPECT_EQ(root().read(sessionControllerProvider) != nullptr, c.outcome == "opened");
        // Closes whatever the case opened; in the cases without a session there may be nothing to
        // close, which is harmless.
        auto closing = controller()->closeAndWaitDisposed();
        frames->endFrame();
        test::waitFor(std::move(closing));
        test::waitFor(device.prefs->remove(PrefKeys::teardownPending));
    }
}

TEST_F(SessionControllerTest, TheRestoreSectionIsExclusiveAndHoldsBackOpeningsAndUnlocks)
{
    const SignInMark mark = signIn();
    // Holds the body open until the test releases it, so the calls in between meet a section that
    // is really running.
    auto release = std::make_shared<detail::QueueTurn>();
    std::function<QCoro::Task<int>()> body = [release]() -> QCoro::Task<int> {
        auto opened = qCoro(release.get(), &detail::QueueTurn::opened);
        co_await std::move(opened);
        co_return 7;
    };
    auto section = controller()->restoreSection(body);
    // True before anything is awaited: the section begins with the call and not with its first
    // await.
    EXPECT_TRUE(controller()->restoreRunning());
    // A second section is refused, not queued behind the first.
    EXPECT_THROW(test::waitFor(controller()->restoreSection(body)), StateError);
    // An opening during the section is an error of the caller, so it throws even though the mark
    // is valid.
    EXPECT_THROW(controller()->open(dekKey(), mark), StateError);
    // An unlock, by contrast, is the user's doing and may come at a bad moment: it waits for the
    // section to end and then opens the session, as the check after the release shows.
    auto unlocking = controller()->resumeUnlocked(UnlockedDek(QByteArray(32, 'k')), [] { return true; });
    EXPECT_FALSE(unlocking.isReady());

    release->open();
    EXPECT_EQ(test::waitFor(std::move(section)), 7);
    EXPECT_FALSE(controller()->restoreRunning());
    EXPECT_TRUE(std::holds_alternative<UnlockOpened>(test::waitFor(std::move(unlocking))));

    // A failing body ends the section all the same.
    std::function<QCoro::Task<void>()> failing = []() -> QCoro::Task<void> {
        // The `co_return` behind the throw makes this lambda a coroutine, so the failure arrives
        // through the task. Without it the lambda would throw directly from the call.
        throw StateError(QStringLiteral("Restore scheitert"));
        co_return;
    };
    EXPECT_THROW(test::waitFor(controller()->restoreSection(failing)), StateError);
    EXPECT_FALSE(controller()->restoreRunning());
}

TEST_F(SessionControllerTest, ASwapReopensWithTheSameKeyAndMarkUnlessTheDeviceLockedMeanwhile)
{
    struct Case
    {
        const char* name;
        bool lockDuringBody;
        bool bodyFails;
        bool reopened;
    };
    const std::vector<Case> cases = {
        {"unverändert", false, false, true},
        {"gesperrt", true, false, false},
        {"Körper scheitert", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case that locks the device would otherwise leave it locked for the next one.
        resetDeviceLockStore();
        const SignInMark mark = signIn();
        const SessionContainer before = controller()->open(dekKey(), mark);
        bool ran = false;
        // Captures the locals of this round by reference. That holds because the swap is awaited
        // before the round ends.
        std::function<QCoro::Task<void>()> body = [&]() -> QCoro::Task<void> {
            ran = true;
            // The body may replace files the session used, so the old container must be fully
            // disposed, not just closed, and no other may be open.
            EXPECT_TRUE(before->isDisposed());
            EXPECT_EQ(root().read(sessionControllerProvider), nullptr);
            if (c.lockDuringBody) {
                lockDevice();
            }
            if (c.bodyFails) {
                throw StateError(QStringLiteral("Tausch scheitert"));
            }
            co_return;
        };
        // The swap runs inside a restore section, where `open` from outside throws; the reopening
        // after the body is the swap's own.
        std::function<QCoro::Task<SessionSwap>()> inSection = [&]() -> QCoro::Task<SessionSwap> {
            return controller()->swapInOpenSession(body, before);
        };
        auto swapping = controller()->restoreSection(inSection);
        // The swap waits for the old container's disposal before it calls the body; without this
        // frame it would not get there.
        frames->endFrame();
        // A failing body costs the user nothing: its exception reaches the caller, yet the session
        // is open again afterwards.
        if (c.bodyFails) {
            EXPECT_THROW(test::waitFor(std::move(swapping)), StateError);
        } else {
            const SessionSwap swap = test::waitFor(std::move(swapping));
            EXPECT_EQ(std::holds_alternative<SwappedInSession>(swap), c.reopened);
            EXPECT_EQ(std::holds_alternative<SwappedWithoutSession>(swap), !c.reopened);
        }
        EXPECT_TRUE(ran);
        const SessionContainer after = root().read(sessionControllerProvider);
        // Stops here on a mismatch, as the checks below would then speak about the wrong
        // situation.
        ASSERT_EQ(after != nullptr, c.reopened);
        if (after) {
            // A new container with the old key and mark: the sign-in goes on, but nothing built
            // before the swap is carried over.
            EXPECT_NE(after, before);
            EXPECT_EQ(test::base64Of(after->read(dekProvider)), kDek);
            EXPECT_EQ(after->read(sessionSignInMarkProvider), mark);
        }
        // `close` can be awaited before the frame ends, unlike `closeAndWaitDisposed`; the frame
        // after it then releases the container.
        test::waitFor(controller()->close());
        frames->endFrame();
    }
}

TEST_F(SessionControllerTest, ASwapWithAContainerNoLongerOpenDoesNotRunItsBody)
{
    const SignInMark mark = signIn();
    const SessionContainer stale = controller()->open(dekKey(), mark);
    // Replaces the first container, so `stale` is still a valid pointer but no longer the open
    // session.
    controller()->open(dekKey(), mark);
    bool ran = false;
    std::function<QCoro::Task<void>()> body = [&ran]() -> QCoro::Task<void> {
        ran = true;
        co_return;
    };
    // The container is compared with the open one before the body is touched. Running it here
    // would exchange data beneath a session the caller does not know about.
    const SessionSwap swap = test::waitFor(controller()->swapInOpenSession(body, stale));
    EXPECT_TRUE(std::holds_alternative<NoOpenSession>(swap));
    EXPECT_FALSE(ran);
}

// Uses the real window scheduler in place of the fixture's hand-driven frames, to show that
// disposal does not depend on drawing.
class SessionWithoutFramesTest : public SessionTest
{
protected:
    void SetUp() override
    {
        // The base prepares device and stores; the root is then built again with the window
        // scheduler and a fallback of one millisecond.
        SessionTest::SetUp();
        // A window that is never shown draws no frame.
        buildRoot({frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(
            std::make_shared<WindowFrameScheduler>(&m_window, std::chrono::milliseconds(1))))});
    }
    QQuickWindow m_window;
};

TEST_F(SessionWithoutFramesTest, TheFallbackDisposesWhenTheWindowDrawsNothing)
{
    const SessionContainer session = controller()->open(dekKey(), signIn());
    ASSERT_TRUE(session);
    // No frame is ended by hand here, so this wait can finish through the fallback alone; without
    // it, a hidden window would keep the session's container forever.
    test::waitFor(controller()->closeAndWaitDisposed());
    EXPECT_TRUE(session->isDisposed());
}

}  // namespace
}  // namespace sorvantik
