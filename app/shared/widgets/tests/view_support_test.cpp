#include "tests/support/qml_view.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

namespace sorvantik {
namespace {

// View tests here replace their view (the new one is made before the old one goes); the views'
// warning collection must survive that, or the next warning recursed until the stack ran out.
TEST(QmlViewSupportTest, ReplacedViewsLeaveTheWarningCollectionSound)
{
    auto first = std::make_unique<test::QmlView>();
    auto second = std::make_unique<test::QmlView>();
    first.reset();  // the older view goes first
    qWarning("Inline.qml:1: a warning while the newer view lives");
    EXPECT_EQ(second->takeWarnings().size(), 1);
    second.reset();
    qWarning("Inline.qml:1: a warning with no view alive");

    test::QmlView third;
    qWarning("Inline.qml:1: a warning for the next view");
    EXPECT_EQ(third.takeWarnings().size(), 1);
}

}  // namespace
}  // namespace sorvantik
