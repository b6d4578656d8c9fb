#pragma once

#include "packages/observability/log_area.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <utility>

namespace sorvantik {

namespace detail {
void fireInSessionVoid(QCoro::Task<void> work, LogArea area, std::function<bool()> isAlive, QString label);
}

// Starts handling of background work that nobody awaits and returns at once. Success is
// ignored. A failure is logged as an error "<label> fehlgeschlagen" (and reported) while the
// session that started the work is alive; after it ended, only a debug line
// "<label> endet mit der Sitzung" is written.
template<typename T>
void fireInSession(QCoro::Task<T> work, LogArea area, std::function<bool()> isAlive, QString label)
{
    if constexpr (std::is_void_v<T>) {
        detail::fireInSessionVoid(std::move(work), area, std::move(isAlive), std::move(label));
    } else {
        auto discardValue = [](QCoro::Task<T> task) -> QCoro::Task<void> { co_await std::move(task); };
        detail::fireInSessionVoid(discardValue(std::move(work)), area, std::move(isAlive), std::move(label));
    }
}

// Starts work that nobody awaits and that is not tied to a session. A task that is simply dropped
// runs on, but its failure vanishes; this one logs it as an error "<label> fehlgeschlagen".
template<typename T>
void detach(QCoro::Task<T> work, LogArea area, QString label)
{
    fireInSession(
        std::move(work), area, [] { return true; }, std::move(label));
}

}  // namespace sorvantik
