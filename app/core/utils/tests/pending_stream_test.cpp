/*
 * Checks that a pending stream calls none of its three handlers, neither after a pass of the event
 * loop nor on cancel, and is still active before the cancel.
 */
#include "app/core/utils/pending_stream.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace sorvantik {
namespace {

TEST(PendingStreamTest, NeverEmitsNorEnds)
{
    bool heard = false;
    Subscription subscription = pendingStream<int>().listen(
        [&](const int&) { heard = true; }, [&](std::exception_ptr) { heard = true; }, [&] { heard = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(heard);
    EXPECT_TRUE(subscription.isActive());
    subscription.cancel();
    EXPECT_FALSE(heard);
}

}  // namespace
}  // namespace sorvantik
