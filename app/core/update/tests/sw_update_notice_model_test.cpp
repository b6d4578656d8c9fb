#include "app/core/update/sw_update_notice_model.h"

#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

struct SignalReset
{
    ~SignalReset() { swUpdateSignal().setValue(false); }
};

}  // namespace

TEST(SwUpdateNoticeModelTest, StaysQuietUntilTheSignalIsRaised)
{
    SignalReset reset;
    SwUpdateNoticeModel model;
    int reloads = 0;
    model.setReloadHook([&] { ++reloads; });
    model.setSessionOpen(true);
    EXPECT_FALSE(model.bannerShown());
    EXPECT_EQ(reloads, 0);
}

TEST(SwUpdateNoticeModelTest, ShowsTheBarInASessionAndReloadsWithoutOne)
{
    SignalReset reset;
    SwUpdateNoticeModel inSession;
    int reloads = 0;
    inSession.setReloadHook([&] { ++reloads; });
    inSession.setSessionOpen(true);
    swUpdateSignal().setValue(true);
    EXPECT_TRUE(inSession.bannerShown());
    EXPECT_EQ(reloads, 0);

    // The session ends while the bar shows: reload half a second later unless it came back.
    inSession.setSessionOpen(false);
    inSession.setSessionOpen(true);
    test::runEventsFor(SwUpdateNoticeModel::kSessionEndDelayMs + 150);
    EXPECT_EQ(reloads, 0);
    inSession.setSessionOpen(false);
    test::runEventsFor(SwUpdateNoticeModel::kSessionEndDelayMs + 150);
    EXPECT_EQ(reloads, 1);

    // A notice made after the signal was raised handles it at once.
    SwUpdateNoticeModel noSession;
    int direct = 0;
    noSession.setReloadHook([&] { ++direct; });
    swUpdateSignal().setValue(false);
    swUpdateSignal().setValue(true);
    EXPECT_EQ(direct, 1);
    EXPECT_FALSE(noSession.bannerShown());
}
