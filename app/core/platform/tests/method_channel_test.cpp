/*
 * Sends calls through a channel to a coroutine handler held in a registry and checks what the
 * caller gets back. A success returns as a value, while an error or an unknown method arrives as
 * an exception. Each test owns its registry, so no handler leaks from one into the next.
 */
#include "app/core/platform/method_channel.h"

#include "tests/support/wait_for.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

QCoro::Task<MethodResult> echo(const QString& method, const QVariantMap& args)
{
    if (method == "echo") {
        co_return MethodResult::success(args.value("text"));
    }
    if (method == "fail") {
        co_return MethodResult::error("boom", "kaputt", 7);
    }
    co_return MethodResult::notImplemented();
}

}  // namespace

TEST(MethodChannelTest, AnswersFlowBackAsValuesOrExceptions)
{
    MethodChannelRegistry registry;
    registry.setHandler("test/echo", echo);
    const MethodChannel channel("test/echo", registry);

    EXPECT_EQ(sorvantik::test::waitFor(channel.invokeMethod("echo", {{"text", "hallo"}})).toString(), "hallo");

    try {
        sorvantik::test::waitFor(channel.invokeMethod("fail"));
        FAIL() << "expected PlatformException";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), "boom");
        EXPECT_EQ(e.message(), "kaputt");
        EXPECT_EQ(e.details().toInt(), 7);
    }

    // A served channel that declines the method throws the same type as an unserved one, so only
    // the reason tells the two apart.
    try {
        sorvantik::test::waitFor(channel.invokeMethod("unknown"));
        FAIL() << "expected MissingPluginException";
    } catch (const MissingPluginException& e) {
        EXPECT_EQ(e.reason(), MissingPluginException::Reason::methodNotImplemented);
    }
}

TEST(MethodChannelTest, UnservedChannelFailsAsMissingPlugin)
{
    MethodChannelRegistry registry;
    const MethodChannel channel("sorvantik/screen_protection", registry);
    try {
        sorvantik::test::waitFor(
            channel.invokeMethod("apply", {{"recentsHidden", true}, {"screenshotsBlocked", false}}));
        FAIL() << "expected MissingPluginException";
    } catch (const MissingPluginException& e) {
        EXPECT_EQ(e.reason(), MissingPluginException::Reason::channelNotServed);
    } catch (const PlatformException&) {
        FAIL() << "an unserved channel is not a platform error";
    }

    // The channel object existed before this handler was set and removed again, so it must see the
    // registry's present state and not one remembered from its construction.
    registry.setHandler("sorvantik/screen_protection", echo);
    registry.removeHandler("sorvantik/screen_protection");
    EXPECT_THROW(sorvantik::test::waitFor(channel.invokeMethod("apply")), MissingPluginException);
}
