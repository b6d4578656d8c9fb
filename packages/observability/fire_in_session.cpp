#include "packages/observability/fire_in_session.h"

#include "packages/observability/app_logger.h"

namespace sorvantik::detail {

namespace {

QCoro::Task<void> watch(QCoro::Task<void> work, LogArea area, std::function<bool()> isAlive, QString label)
{
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    bool alive = false;
    try {
        alive = isAlive && isAlive();
    } catch (...) {
    }
    if (alive) {
        AppLogger::error(label + QStringLiteral(" fehlgeschlagen"), area, failure);
    } else {
        AppLogger::debug(label + QStringLiteral(" endet mit der Sitzung"), area);
    }
}

}  // namespace

void fireInSessionVoid(QCoro::Task<void> work, LogArea area, std::function<bool()> isAlive, QString label)
{
    // The task runs on by itself once dropped; it owns the work until the work ends.
    watch(std::move(work), area, std::move(isAlive), std::move(label));
}

}  // namespace sorvantik::detail
