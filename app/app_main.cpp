#include "app/app_main.h"

#include "app/core/observability/client_error_reporter.h"
#include "app/core/observability/error_reporting_client.h"
#include "app/core/observability/reporting_setup.h"
#include "app/core/platform/main_heap.h"
#include "app/root/root_container.h"
#include "app/root/root_shutdown.h"
#include "app/root/startup_sequence.h"
#include "packages/observability/app_observability.h"

#include <QCoreApplication>

namespace sorvantik {

QCoro::Task<void> appMain(Engine& engine)
{
    // The screens are made on this thread; their memory comes from one reserve on huge pages.
    constexpr std::size_t kScreenHeapReserve = 32 * 1024 * 1024;
    reserveMainHeap(kScreenHeapReserve);
    // The client lives as long as the application.
    auto* client = new ErrorReportingClient(errorReportingOptions(kReportingEnvironment), QCoreApplication::instance());
    AppObservability::setReporter(std::make_shared<ClientErrorReporter>(client));
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
        if (hasRootContainer()) {
            shutDownRoot(rootContainer());
        }
    });

    const Engine host = engine;
    auto run = client->run([host] { return bootAndRun(productionStartup(host)); });
    co_await run;
}

}  // namespace sorvantik
