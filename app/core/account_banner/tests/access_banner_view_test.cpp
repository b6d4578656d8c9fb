/*
 * Runs the access banner and its consent dialog in a rendered QML view, with the access status,
 * the quarantine notice and the enforcement overridden in a container. Tests begin with show;
 * those about the dialog then click items found by object name and look at what the fake
 * enforcement has recorded. Banner items are searched below the view's root, dialog items in the
 * whole window. Answers arrive through coroutines, so after a click the tests wait for a condition
 * before they compare.
 */
#include "app/core/access/access_providers.h"
#include "app/core/account_banner/access_banner_model.h"
#include "app/core/legal/legal_doc_loader.h"
#include "app/core/network/failures/consent_version_mismatch_exception.h"
#include "app/core/network/failures/server_unavailable_exception.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/result/error_text.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_AccountBanner();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

// Taking the address of the generated registration function keeps the linker from dropping it from
// a static library, which would leave the QML import without its types.
[[maybe_unused]] const auto linkBannerTypes = &qml_register_types_Sorvantik_AccountBanner;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

// Records each consent and answers with the failure the test sets, or success.
class BannerFakeEnforcement final : public IAccessEnforcement
{
public:
    struct Sent
    {
        std::optional<QString> privacy;
        std::optional<QString> terms;
    };
    std::vector<Sent> sent;
    std::exception_ptr failure;

    QCoro::Task<void> refresh() override { co_return; }
    QCoro::Task<bool> applyServerStatus(AccessStatusRef, std::optional<QString>) override { co_return true; }
    QCoro::Task<void> loadFromCache() override { co_return; }
    QCoro::Task<void> resetForAccountSwitch() override { co_return; }
    QCoro::Task<void> acceptConsent(std::optional<QString> privacyVersion, std::optional<QString> termsVersion) override
    {
        // Recorded before a failure is thrown, so failed attempts count too; the consent test
        // relies on this when it waits for sizes 2 and 3 and ends at 4.
        sent.push_back({privacyVersion, termsVersion});
        // The pause makes the answer arrive later from the event loop, so the dialog passes
        // through its busy state. The failure is read only afterwards, which is why a test must
        // let one attempt finish before it sets the next failure.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
};

const QByteArray kBanner = R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.AccountBanner
ProviderScope {
    AccessBanner { objectName: "banner"; width: parent.width }
}
)";

class AccessBannerViewTest : public ::testing::Test
{
protected:
    void show(AccessStatus status, AsyncValue<QuarantineNotice> quarantine = AsyncValue<QuarantineNotice>::loading())
    {
        // The status is a fixed value and the fake never alters it, so the banner keeps its notice
        // even after an accepted consent.
        container = std::make_unique<Container>(std::vector<Override>{
            accessStatusProvider.overrideWithValue(std::make_shared<const AccessStatus>(status)),
            quarantineNoticeProvider.overrideWithValue(quarantine),
            accessEnforcementProvider.overrideWithValue(std::shared_ptr<IAccessEnforcement>(enforcement)),
        });
        ASSERT_TRUE(qml.load(kBanner));
        qobject_cast<ProviderScope*>(qml.root())->setContainer(container.get());
        qml.render();
    }
    void TearDown() override
    {
        // The scope lets go of the container while both still exist. The root is null when loading
        // the QML failed.
        if (auto* scope = qml.root() ? qobject_cast<ProviderScope*>(qml.root()) : nullptr) {
            scope->setContainer(nullptr);
        }
    }
    QQuickItem* item(const char* name) { return test::findItem(qml.root(), QString::fromLatin1(name)); }
    QQuickItem* inDialog(const char* name) { return qml.findInWindow(QString::fromLatin1(name)); }
    bool dialogOpen()
    {
        // A missing confirm button and an invisible one both count as a closed dialog.
        QQuickItem* confirm = inDialog("consentConfirm");
        return confirm != nullptr && confirm->isVisible();
    }
    void openDialog()
    {
        test::click(item("accessBannerAction"));
        // The dialog needs the loaded legal texts before it can show, so one check right after the
        // click could come too early.
        ASSERT_TRUE(test::waitUntil([&] { return dialogOpen(); }));
        qml.render();
    }
    // The expected versions are read from the documents themselves, so a new legal text needs no
    // change in these tests.
    QString privacyVersion() { return test::waitFor(loadLegalDoc(LegalDocId::privacy)).fassung; }
    QString termsVersion() { return test::waitFor(loadLegalDoc(LegalDocId::terms)).fassung; }

    std::shared_ptr<BannerFakeEnforcement> enforcement = std::make_shared<BannerFakeEnforcement>();
    // Members are destroyed in reverse order: the view goes first, then the container, then the
    // test's own hold on the enforcement.
    std::unique_ptr<Container> container;
    test::QmlView qml{QSize(1000, 800)};
};

TEST_F(AccessBannerViewTest, ConsentNeedsTheTickAndSendsBothVersions)
{
    // Three quarantined entries are present as well, yet the text expected below is the consent
    // one.
    show(AccessStatus(false, true, false, std::nullopt), AsyncValue<QuarantineNotice>::data({QuarantineSyncFailed{3}}));
    EXPECT_EQ(item("accessBannerText")->property("text"),
              QStringLiteral("Aktualisierte AGB – bitte zustimmen, um weiter zu bearbeiten."));
    // The button stands out from the strip, whatever the app's button style draws.
    auto* buttonFill = item("accessBannerAction")->property("background").value<QQuickItem*>();
    ASSERT_NE(buttonFill, nullptr);
    EXPECT_NE(buttonFill->property("color"), item("banner")->property("color"));
    openDialog();
    QQuickItem* confirm = inDialog("consentConfirm");
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(inDialog("consentUpdate")->isVisible());
    // The view is 800 high and 45 % of that is 360, which lies within the bounds of 200 and 460
    // and is therefore not clamped.
    EXPECT_EQ(inDialog("consentDocuments")->height(), 800 * 0.45);

    QQuickItem* accept = inDialog("consentAccept");
    test::click(accept);
    EXPECT_TRUE(confirm->isEnabled());
    // Takes the tick off again; the third click sets it once more, and it has to stay set for the
    // four attempts that follow.
    test::click(accept);
    EXPECT_FALSE(confirm->isEnabled());
    test::click(accept);

    // A server fault is described as it is, not as a lost connection; the tick stays.
    enforcement->failure = std::make_exception_ptr(ServerUnavailableException(500));
    test::click(confirm);
    ASSERT_TRUE(test::waitUntil([&] { return !inDialog("consentError")->property("text").toString().isEmpty(); }));
    EXPECT_EQ(inDialog("consentError")->property("text"), describeError(enforcement->failure));
    EXPECT_FALSE(inDialog("consentUpdate")->isVisible());
    EXPECT_TRUE(confirm->isEnabled());

    // The server ahead: no update offered.
    enforcement->failure =
        std::make_exception_ptr(ConsentVersionMismatchException(ConsentClientAhead{LegalDocId::terms}));
    test::click(confirm);
    // The attempt is recorded before it is answered, so the size alone would be met too early. The
    // button is enabled again only when busy has ended, and both together mark the end of the
    // attempt.
    ASSERT_TRUE(test::waitUntil([&] { return enforcement->sent.size() == 2 && confirm->isEnabled(); }));
    qml.render();
    EXPECT_FALSE(inDialog("consentUpdate")->isVisible());
    // An outdated app: the update is offered.
    enforcement->failure = std::make_exception_ptr(ConsentVersionMismatchException(ConsentClientOutdated{}));
    test::click(confirm);
    ASSERT_TRUE(test::waitUntil([&] { return enforcement->sent.size() == 3 && confirm->isEnabled(); }));
    qml.render();
    EXPECT_TRUE(inDialog("consentUpdate")->isVisible());

    enforcement->failure = nullptr;
    // The same dialog goes on after three failures; this fourth attempt succeeds and closes it.
    test::click(confirm);
    ASSERT_TRUE(test::waitUntil([&] { return !dialogOpen(); }));
    ASSERT_EQ(enforcement->sent.size(), 4u);
    EXPECT_EQ(enforcement->sent.back().privacy, privacyVersion());
    EXPECT_EQ(enforcement->sent.back().terms, termsVersion());
}

TEST_F(AccessBannerViewTest, AcknowledgementSendsOnlyThePrivacyVersion)
{
    show(AccessStatus(true, false, true, std::nullopt));
    EXPECT_EQ(item("accessBannerText")->property("text"), QStringLiteral("Aktualisierte Datenschutzerklärung."));
    openDialog();
    EXPECT_FALSE(inDialog("consentAccept")->isVisible());
    QQuickItem* confirm = inDialog("consentConfirm");
    // This mode has no tick to wait for: canConfirm depends on busy alone, so the button can be
    // used from the start.
    EXPECT_TRUE(confirm->isEnabled());
    test::click(confirm);
    ASSERT_TRUE(test::waitUntil([&] { return !dialogOpen(); }));
    ASSERT_EQ(enforcement->sent.size(), 1u);
    EXPECT_EQ(enforcement->sent[0].privacy, privacyVersion());
    EXPECT_EQ(enforcement->sent[0].terms, std::nullopt);
}

TEST_F(AccessBannerViewTest, LaterClosesWithoutAnAnswerAndTheBannerStays)
{
    show(AccessStatus(false, true, false, std::nullopt));
    openDialog();
    test::click(inDialog("consentLater"));
    ASSERT_TRUE(test::waitUntil([&] { return !dialogOpen(); }));
    EXPECT_TRUE(enforcement->sent.empty());
    EXPECT_TRUE(item("banner")->isVisible());
}

TEST_F(AccessBannerViewTest, WithoutANoticeTheBannerTakesNoSpace)
{
    // A default status with a quarantine value still loading leaves nothing to say. The height is
    // checked besides the visibility, since a hidden item can still report an implicit height.
    show(AccessStatus());
    EXPECT_FALSE(item("banner")->isVisible());
    EXPECT_EQ(item("banner")->implicitHeight(), 0);
}

}  // namespace
}  // namespace sorvantik
