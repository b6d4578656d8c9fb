/*
 * Feeds failure codes, sign-in marks and token adoptions into the root's teardown service and
 * checks which keys go, how often the session closes and where the router is sent. Adopting a
 * token yields a mark; a failure counts only if it carries the current one. An invalid token is a
 * soft failure that removes the token alone, while revocations and changed credentials are hard
 * and remove the data key too. The work runs on one queue, which the tests also use to wait until
 * everything started earlier is through.
 */
#include "app/core/teardown/tests/teardown_fixture.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::TeardownTest;

const QString kToken = QStringLiteral("eyJ.erste-anmeldung.sig");

class SessionTeardownTest : public TeardownTest
{
protected:
    // A signed-in device: token adopted, data key in the keychain.
    SignInMark signIn()
    {
        const SignInMark mark = test::waitFor(teardown()->adoptToken(kToken));
        test::waitFor(device.storage->saveDek(QStringLiteral("ZGVrLWJ5dGVz")));
        // Drops the calls made while signing in, so the log holds only what the failures under
        // test cause.
        device.keychain->calls.clear();
        return mark;
    }
    // The removals of token and data key, in order.
    QStringList keyRemovals() const
    {
        QStringList removals;
        for (const QString& call : device.keychain->calls) {
            // Other keychain calls, such as removing the vault, are left out, so the expected
            // lists stay limited to token and data key.
            if (call == QStringLiteral("remove:jwt_token") || call == QStringLiteral("remove:user_dek")) {
                removals.append(call);
            }
        }
        return removals;
    }
};

TEST_F(SessionTeardownTest, DecisionsOfOneSignIn)
{
    // With earlierMark set, the failure arrives with the mark of the sign-in before the current
    // one, like a late answer to an old request.
    struct Event
    {
        AuthFailureCode code;
        bool earlierMark = false;
    };
    struct Case
    {
        const char* name;
        bool markHandledFirst;
        std::vector<Event> events;
        QStringList removals;
        int closes;
        QStringList locations;
    };
    const QString token = QStringLiteral("remove:jwt_token");
    const QString dek = QStringLiteral("remove:user_dek");
    // A hard failure may follow a soft one, but not the reverse. In "soft then hard" the invalid
    // token removes the token and routes to expired; the revocation then removes data key and
    // token and routes again, giving three removals and two closes. In "hard then soft" the second
    // event adds nothing.
    const std::vector<Case> cases = {
        {"soft then hard",
         false,
         {{AuthFailureCode::tokenInvalid}, {AuthFailureCode::revokedDevice}},
         {token, dek, token},
         2,
         {"/login?reason=expired", "/login?reason=revoked_device"}},
        {"hard then soft",
         false,
         {{AuthFailureCode::revokedAll}, {AuthFailureCode::tokenInvalid}},
         {dek, token},
         1,
         {"/login?reason=revoked_all"}},
        {"hard twice",
         false,
         {{AuthFailureCode::sessionRevoked}, {AuthFailureCode::credentialsChanged}},
         {dek, token},
         1,
         {"/login?reason=revoked"}},
        {"credentials changed",
         false,
         {{AuthFailureCode::credentialsChanged}},
         {dek, token},
         1,
         {"/login?reason=credentials"}},
        {"soft twice",
         false,
         {{AuthFailureCode::tokenInvalid}, {AuthFailureCode::tokenInvalid}},
         {token},
         1,
         {"/login?reason=expired"}},
        {"an earlier sign-in's mark", false, {{AuthFailureCode::revokedDevice, true}}, {}, 0, {}},
        {"after markHandled", true, {{AuthFailureCode::revokedDevice}, {AuthFailureCode::tokenInvalid}}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two sign-ins per case, so that `earlier` is a mark that was once valid and has been
        // replaced.
        const SignInMark earlier = signIn();
        const SignInMark mark = signIn();
        closer->closes = 0;
        navigator->locations.clear();
        if (c.markHandledFirst) {
            teardown()->markHandled();
        }
        for (const Event& event : c.events) {
            test::waitFor(teardown()->handle(event.code, event.earlierMark ? earlier : mark, kToken));
        }
        // Waits for all expected routes before anything is counted. Cases that expect none have
        // nothing to wait for and rely on the queued action below to reveal unwanted work.
        if (!c.locations.isEmpty()) {
            ASSERT_TRUE(routedTimes(c.locations.size()));
        }
        // Whatever was started has run its chain work by the time this queued action runs.
        test::waitFor(teardown()->serialized<void>([]() -> QCoro::Task<void> { co_return; }));
        EXPECT_EQ(keyRemovals(), c.removals);
        EXPECT_EQ(closer->closes, c.closes);
        EXPECT_EQ(navigator->locations, c.locations);
        // A failure with an outdated mark leaves the current sign-in unhandled, so a real failure
        // can still be acted on later.
        EXPECT_EQ(teardown()->handled(), !c.removals.isEmpty() || c.markHandledFirst);
    }
}

TEST_F(SessionTeardownTest, AdoptingATokenEndsTheOpenSessionAndAFailedWriteKeepsTheOldMark)
{
    const SignInMark first = signIn();
    // Leaves a pending record in place, so the empty slot checked below shows that adopting a
    // token clears it.
    test::waitFor(device.prefs->write(PrefKeys::teardownPending, QStringLiteral("{\"v\":1}")));
    openSession();
    // Sets both handled flags, which the new sign-in must start without; otherwise its own
    // failures would be ignored.
    teardown()->markHandled();

    const SignInMark second = test::waitFor(teardown()->adoptToken(QStringLiteral("eyJ.zweite.sig")));
    EXPECT_NE(second, first);
    EXPECT_EQ(teardown()->mark(), second);
    EXPECT_FALSE(teardown()->handled());
    EXPECT_FALSE(teardown()->hardHandled());
    EXPECT_EQ(closer->closes, 1);
    EXPECT_FALSE(stored());
    EXPECT_EQ(test::waitFor(device.storage->getAuthToken()), QStringLiteral("eyJ.zweite.sig"));

    teardown()->markHandled();
    // The keychain refuses the new token. The adoption has to throw before it changes mark or
    // flags, so the state still describes the second sign-in.
    device.keychain->failingCalls.insert(QStringLiteral("write:jwt_token"));
    EXPECT_THROW(test::waitFor(teardown()->adoptToken(QStringLiteral("eyJ.dritte.sig"))), StateError);
    EXPECT_EQ(teardown()->mark(), second);
    EXPECT_TRUE(teardown()->hardHandled());

    // Discarding with an earlier mark does nothing; with the current one it ends the sign-in.
    device.keychain->failingCalls.clear();
    // The first mark is outdated, so a late discard from that sign-in must not remove the token of
    // the second.
    test::waitFor(teardown()->discardAdoptedToken(first));
    EXPECT_TRUE(test::waitFor(device.storage->getAuthToken()));
    test::waitFor(teardown()->discardAdoptedToken(second));
    EXPECT_FALSE(test::waitFor(device.storage->getAuthToken()));
    EXPECT_TRUE(teardown()->hardHandled());
}

TEST_F(SessionTeardownTest, AFailedActionOnTheChainDoesNotBlockTheNext)
{
    auto failing = teardown()->serialized<void>([]() -> QCoro::Task<void> {
        throw StateError(QStringLiteral("kaputt"));
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the plain call and not be stored in the task.
        co_return;
    });
    // Queued before the failing task is awaited, so it has to get its turn although the action
    // ahead of it throws.
    auto next = teardown()->serialized<int>([]() -> QCoro::Task<int> { co_return 7; });
    EXPECT_THROW(test::waitFor(std::move(failing)), StateError);
    EXPECT_EQ(test::waitFor(std::move(next)), 7);
}

}  // namespace
}  // namespace sorvantik
