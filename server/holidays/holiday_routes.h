#pragma once

#include "server/core/server_state.h"
#include "server/holidays/holiday_catalog.h"
#include "server/http/router.h"

namespace sorvantik::server {

// GET /holidays for signed-in devices, and the harness's POST /admin/holidays that puts another
// data set in place until the next reset.
class HolidayRoutes
{
public:
    HolidayRoutes(ServerState& state, HolidayCatalog start);

    void install(Router& router);
    void installAdmin(Router& router);
    // Back to the data set the server started with.
    void reset() { m_current = m_start; }

private:
    QCoro::Task<HttpResponse> holidays(HttpRequest request, QStringList params);
    QCoro::Task<HttpResponse> replace(HttpRequest request, QStringList params);

    ServerState& m_state;
    HolidayCatalog m_start;
    // Read by handlers on the pool; replaced only by the harness, while no handler runs.
    HolidayCatalog m_current;
};

}  // namespace sorvantik::server
