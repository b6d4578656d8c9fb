#include "app/core/utils/mounted.h"
#include "tests/support/qml_view.h"

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Utils();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkUtilsTypes = &qml_register_types_Sorvantik_Utils;

// What is made in an Offstage is out of the window (its making draws no frame) but counts as
// mounted, in its owner's window, while the owner is in it; an item taken out of the window does not.
TEST(OffstageTest, WhatIsMadeInItCountsAsMountedWhileItsOwnerIsInTheWindow)
{
    test::QmlView qml(QSize(200, 200));
    ASSERT_TRUE(qml.load(QByteArray(R"(
import QtQuick
import Sorvantik.Utils
Item {
    Item {
        objectName: "owner"
        Offstage { Item { objectName: "made"; QtObject { objectName: "madeModel" } } }
    }
    Item { objectName: "shown"; QtObject { objectName: "shownModel" } }
    Item { objectName: "taken"; QtObject { objectName: "takenModel" } }
}
)")));
    auto* owner = qml.find(QStringLiteral("owner"));
    auto* made = qml.find(QStringLiteral("made"));
    auto* taken = qml.find(QStringLiteral("taken"));
    ASSERT_TRUE(owner && made && taken);
    taken->setParentItem(nullptr);
    EXPECT_EQ(made->window(), nullptr);

    struct Case
    {
        const char* model;
        bool mounted;
    };
    for (const Case& c : {Case{"shownModel", true}, Case{"madeModel", true}, Case{"takenModel", false}}) {
        SCOPED_TRACE(c.model);
        QObject* model = qml.root()->findChild<QObject*>(QString::fromLatin1(c.model));
        EXPECT_EQ(isMounted(model), c.mounted);
        // Dialogs of a page being made open over the window it is made for.
        EXPECT_EQ(windowOf(model), c.mounted ? &qml.view() : nullptr);
    }
    // Its owner taken out of the window, what is made for it is not mounted either.
    owner->setParentItem(nullptr);
    EXPECT_FALSE(isMounted(qml.root()->findChild<QObject*>(QStringLiteral("madeModel"))));
}

}  // namespace
}  // namespace sorvantik
