#pragma once

#include "app/core/services/sync/tests/sync_adapter_fixture.h"
#include "tests/support/account_client.h"

#include <memory>

namespace sorvantik::test {

// A real database against the account server of the harness, one server per suite on an ephemeral
// port: reset before every test, with the teacher's account made again (not yet signed in).
class SyncServerTest : public SyncAdapterTest
{
public:
    static void SetUpTestSuite() { s_server = std::make_unique<AccountServer>(); }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        SyncAdapterTest::SetUp();
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        accountId = account.addAccount(kTeacherEmail, kTeacherPassword);
    }

    static AccountServer& server() { return *s_server; }
    // An admin path under the account's sync data: "records", "raw", "conflicts", …
    QString syncPath(const char* tail) const
    {
        return QStringLiteral("/admin/accounts/%1/sync/%2").arg(accountId, QString::fromLatin1(tail));
    }

    AccountClient account{server()};
    QString accountId;

private:
    static inline std::unique_ptr<AccountServer> s_server;
};

}  // namespace sorvantik::test
