/*
 * Drives openExternal with a launcher whose answer is set before each call, showing that a refusal
 * and a thrown StateError both come back as false, and pins parts of the site's addresses and
 * their display form.
 */
#include "app/core/platform/external_link.h"
#include "app/core/platform/website_links.h"

#include "packages/core/app_error.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

class ScriptedLauncher : public UrlLauncher
{
public:
    enum class Answer { accept, refuse, fail } answer = Answer::accept;
    QList<QUrl> opened;

    QCoro::Task<bool> openUrl(QUrl url) override
    {
        // Recorded before the answer is decided, so a failing call counts too.
        opened << url;
        if (answer == Answer::fail) {
            // Thrown inside a coroutine, so it surfaces at the co_await and not at the call.
            throw StateError("kein Browser");
        }
        co_return answer == Answer::accept;
    }
};

}  // namespace

TEST(ExternalLinkTest, AnswersWhetherTheBrowserTookTheAddress)
{
    ScriptedLauncher launcher;
    const QUrl page = accountUri();
    EXPECT_TRUE(test::waitFor(openExternal(launcher, page, LogArea::account, "Kontoverwaltung")));

    launcher.answer = ScriptedLauncher::Answer::refuse;
    EXPECT_FALSE(test::waitFor(openExternal(launcher, page, LogArea::account, "Kontoverwaltung")));

    launcher.answer = ScriptedLauncher::Answer::fail;
    EXPECT_FALSE(test::waitFor(openExternal(launcher, updateTarget(), LogArea::update, "Update-Ziel")));
    // Three calls, three attempts: a refusal or failure is not retried.
    EXPECT_EQ(launcher.opened.size(), 3);
}

TEST(ExternalLinkTest, AddressesOfTheWebSite)
{
    EXPECT_EQ(accountUri().scheme(), "https");
    EXPECT_EQ(updateTarget().path(), "/download");
    EXPECT_EQ(displayAddress(QUrl("https://sorvantik.app/konto")), "sorvantik.app/konto");
}
