/*
 * Checks warnIfReadonly against a real database, first writable and then read-only, with a loaded
 * QML item as the context. The toast controller is a single instance shared by the whole process,
 * so the fixture dismisses its toast before and after the test.
 */
#include "app/core/access/feedback/readonly_feedback.h"

#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/core_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "tests/support/qml_view.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The check before a dialog that writes, over a real database and a shown item as context.
class ReadonlyFeedbackTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        container = std::make_unique<Container>(std::vector<Override>{tableAccessProvider.overrideWithValue(db)});
        // The context has to count as mounted, or warnIfReadonly would return false without
        // raising the notice that the test looks for.
        ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nItem { objectName: \"page\" }\n")));
        ToastController::instance().dismiss();
    }
    void TearDown() override
    {
        ToastController::instance().dismiss();
        // The container holds the database through its override, so it goes before the base class
        // tears the database down.
        container.reset();
        EncryptedDatabaseTest::TearDown();
    }

    std::unique_ptr<Container> container;
    test::QmlView qml;
};

TEST_F(ReadonlyFeedbackTest, WritableSaysYesQuietlyReadonlySaysNoWithTheNoticeAndTheAccountAction)
{
    // The writable pass comes first and must leave no toast; otherwise the toast found after the
    // second call would prove nothing about the read-only case.
    EXPECT_TRUE(test::waitFor(warnIfReadonly(*container, qml.root())));
    EXPECT_FALSE(ToastController::instance().current().has_value());

    test::waitFor(db->setReadonly(true));
    EXPECT_FALSE(test::waitFor(warnIfReadonly(*container, qml.root())));
    const std::optional<ToastRequest>& toast = ToastController::instance().current();
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(toast->kind, ToastKind::info);
    EXPECT_EQ(toast->message, readonlyWriteNotice);
    ASSERT_TRUE(toast->action.has_value());
    EXPECT_EQ(toast->action->label, QStringLiteral("Zum Konto"));
    // Outside a routed page the action has no router and does nothing.
    toast->action->onPressed();
}

}  // namespace
}  // namespace sorvantik
