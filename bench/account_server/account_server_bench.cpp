// Authorised status requests against the account server on loopback, each over a connection of
// its own as the app sends them.
#include "app/core/network/user_api.h"
#include "tests/support/account_client.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace sorvantik;

void BM_AuthorisedStatus(benchmark::State& state)
{
    test::AccountServer server;
    test::AccountClient account(server);
    account.addAccount(test::kTeacherEmail, test::kTeacherPassword);
    account.signIn(test::kTeacherEmail, test::kTeacherPassword);
    UserApi user(account.client);
    for (auto _ : state) {
        const auto status = test::waitFor(user.getUserStatus());
        benchmark::DoNotOptimize(status);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AuthorisedStatus)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
