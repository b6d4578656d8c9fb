/*
 * Tests the consent gate on two levels. The first test compares document versions as plain data;
 * the fixture's tests run the enforcement service and the consent API against the harness's
 * account server. There the root and session containers share one access state, so a change made
 * through the session's service must show in the root's queries and in the database too.
 */
#include "app/core/access/access_providers.h"
#include "app/core/network/consent_api.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/account_client.h"
#include "tests/support/in_memory_key_value_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Each row gives the versions the server names and those the app offers. In "privacy ahead" the
// offered terms of 2025-01-01 are older than the server's 2025-02-01 and decide nothing, while
// privacy at 2025-02-01 is newer than 2025-01-01, so privacy is the result. The last two rows have
// no document present on both sides, which leaves the direction unknown.
TEST(ConsentMismatchTest, TheFirstDocumentTheAppIsAheadOnDecidesElseWhetherAnyWasCompared)
{
    using Versions = QMap<LegalDocId, QString>;
    const struct
    {
        const char* name;
        Versions server;
        Versions offered;
        ConsentMismatch expected;
    } cases[] = {
        {"terms ahead",
         {{LegalDocId::terms, "2025-02-01"}, {LegalDocId::privacy, "2025-02-01"}},
         {{LegalDocId::terms, "2025-03-01"}, {LegalDocId::privacy, "2025-02-01"}},
         ConsentClientAhead{LegalDocId::terms}},
        {"privacy ahead",
         {{LegalDocId::terms, "2025-02-01"}, {LegalDocId::privacy, "2025-01-01"}},
         {{LegalDocId::terms, "2025-01-01"}, {LegalDocId::privacy, "2025-02-01"}},
         ConsentClientAhead{LegalDocId::privacy}},
        {"equal",
         {{LegalDocId::terms, "2025-02-01"}, {LegalDocId::privacy, "2025-02-01"}},
         {{LegalDocId::terms, "2025-02-01"}, {LegalDocId::privacy, "2025-02-01"}},
         ConsentClientOutdated{}},
        {"app behind",
         {{LegalDocId::privacy, "2025-06-01"}},
         {{LegalDocId::privacy, "2025-02-01"}},
         ConsentClientOutdated{}},
        {"no header", {}, {{LegalDocId::terms, "2025-02-01"}}, ConsentDirectionUnknown{}},
        {"only the imprint named",
         {{LegalDocId::impressum, "2030-01-01"}},
         {{LegalDocId::terms, "2025-02-01"}},
         ConsentDirectionUnknown{}},
    };
    for (const auto& c : cases) {
        // A document the server did not name yields nullopt, not an empty string, so that it
        // counts as not compared.
        const auto serverVersionOf = [&](LegalDocId document) -> std::optional<QString> {
            return c.server.contains(document) ? std::optional(c.server.value(document)) : std::nullopt;
        };
        EXPECT_EQ(consentMismatchOf(serverVersionOf, c.offered), c.expected) << c.name;
    }
    EXPECT_EQ(consentVersionHeader(LegalDocId::impressum), "X-Impressum-Version");
}

// A root container and a session container over the harness's server and a real database file.
class ConsentGateTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_database = AppDatabase::detached(m_folder.filePath(QStringLiteral("konto.sqlite")));
        m_database->armWrites();
        m_root = std::make_unique<Container>(std::vector<Override>{
            appPrefsProvider.overrideWithValue(m_prefs),
            tableAccessProvider.overrideWithValue(m_database),
            apiClientProvider.overrideWithValue(m_account.client),
        });
        // The session takes over the root's access state as a value and has no database override
        // of its own: the read-only flag reaches the database through the root container that
        // built the state.
        m_session = std::make_unique<Container>(std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            sessionLifeProvider.overrideWithValue(m_life),
            appPrefsProvider.overrideWithValue(m_prefs),
            apiClientProvider.overrideWithValue(m_account.client),
            accessStateProvider.overrideWithValue(m_root->read(accessStateProvider)),
        });
    }
    void TearDown() override
    {
        // The session goes first because it uses the root's state, then the root, whose state
        // keeps a pointer to its container. The database is closed last, while its temporary
        // folder still exists.
        m_session.reset();
        m_root.reset();
        test::waitFor(m_database->close());
    }

    bool databaseReadonly() { return test::waitFor(m_database->isReadonly()); }

    // The order of these members matters: the client is constructed with the server, and the
    // folder is declared before the database so that it is destroyed after it.
    test::AccountServer m_server;
    test::AccountClient m_account{m_server};
    QTemporaryDir m_folder;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<AppPrefs> m_prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    std::shared_ptr<SessionLife> m_life = std::make_shared<SessionLife>();
    std::unique_ptr<Container> m_root;
    std::unique_ptr<Container> m_session;
};

TEST_F(ConsentGateTest, ANewTermsVersionMakesTheAccountReadOnlyUntilTheTeacherConsents)
{
    m_account.addAccount(test::kTeacherEmail, test::kTeacherPassword);
    m_account.signIn(test::kTeacherEmail, test::kTeacherPassword);
    // Raises the required versions after sign-in, so the refresh below finds a consent missing.
    m_server.adminOk("POST", QStringLiteral("/admin/legal"), {{"terms", "2026-02-01"}, {"privacy", "2026-02-01"}});
    const auto service = m_session->read(accessEnforcementProvider);

    test::waitFor(service->refresh());
    EXPECT_TRUE(m_session->read(isReadonlyProvider));
    EXPECT_TRUE(m_root->read(accessQueriesProvider)->isReadonly());
    EXPECT_TRUE(databaseReadonly());
    // The address arrives with the fetched status and is stored in the preferences both containers
    // share.
    EXPECT_EQ(m_prefs->read(PrefKeys::lastLoggedInUser), test::kTeacherEmail);

    try {
        // 2026-01-01 is older than the server's 2026-02-01 for both documents, so the app is ahead
        // on none and the mismatch reads as an outdated client. The refusal must leave the account
        // read-only.
        test::waitFor(service->acceptConsent(QStringLiteral("2026-01-01"), QStringLiteral("2026-01-01")));
        ADD_FAILURE() << "old versions are refused";
    } catch (const ConsentVersionMismatchException& refused) {
        EXPECT_EQ(refused.mismatch(), ConsentMismatch(ConsentClientOutdated{}));
    }
    EXPECT_TRUE(m_session->read(isReadonlyProvider));

    test::waitFor(service->acceptConsent(QStringLiteral("2026-02-01"), QStringLiteral("2026-02-01")));
    EXPECT_FALSE(m_session->read(isReadonlyProvider));
    EXPECT_FALSE(m_session->read(accessStatusProvider)->needsConsent());
    EXPECT_FALSE(databaseReadonly());
}

// A 409 whose detail is not about versions must stay an ordinary failure, and a 403 must not end
// the session even with account_disabled in its body. Only the 401 row expects a report at the
// port.
TEST_F(ConsentGateTest, OtherRefusalsOfTheConsentAreApiFailuresAndOnly401EndsTheSession)
{
    m_account.addAccount(test::kTeacherEmail, test::kTeacherPassword);
    m_account.signIn(test::kTeacherEmail, test::kTeacherPassword);
    ConsentApi api(m_account.client);
    const struct
    {
        int status;
        const char* body;
        const char* message;
        bool teardown;
    } cases[] = {
        {409, R"({"detail":"anders"})", "Zustimmung fehlgeschlagen (409).", false},
        {403, R"({"detail":"account_disabled"})", "Zustimmung fehlgeschlagen (403).", false},
        {500, "", "Zustimmung fehlgeschlagen (500).", false},
        {401, R"({"detail":"session_revoked"})", "Sitzung abgelaufen", true},
    };
    for (const auto& c : cases) {
        // Cleared in each round so that the count below belongs to this row alone.
        m_account.port->reports.clear();
        m_server.fault({{"path", "/auth/consent"}}, {{"respond", {{"status", c.status}, {"body_raw", c.body}}}});
        try {
            test::waitFor(api.acceptConsent(QStringLiteral("2026-01-01"), std::nullopt));
            ADD_FAILURE() << c.status;
        } catch (const AppError& error) {
            EXPECT_EQ(error.message().toStdString(), c.message);
        }
        EXPECT_EQ(m_account.port->reports.size(), c.teardown ? 1u : 0u) << c.status;
    }
}

}  // namespace
}  // namespace sorvantik
