#pragma once

#include "app/core/network/failures/timeout_exception.h"
#include "app/core/webuntis/single_shot_timer.h"
#include "packages/core/async/serial_queue.h"
#include "packages/injection/provider.h"
#include "packages/observability/fire_in_session.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace sorvantik {

// The wizard's waits end after a limit; tests hand in timers they fire themselves, so no test
// waits out a limit.
using LimitTimerFactory = std::function<std::unique_ptr<SingleShotTimer>()>;

// Timers on the event loop; read in the root container.
extern const Provider<LimitTimerFactory> onboardingTimersProvider;

namespace onboarding_limit {
constexpr std::chrono::milliseconds write{12000};
constexpr std::chrono::milliseconds bounds{20000};
constexpr std::chrono::milliseconds untis{30000};
constexpr std::chrono::milliseconds analysis{90000};
}  // namespace onboarding_limit

namespace detail {

template<typename T>
struct LimitRace
{
    std::shared_ptr<detail::QueueTurn> turn = std::make_shared<detail::QueueTurn>();
    bool settled = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
};

// Opens the turn from the event loop, never inside the caller's stack (a timer's callback).
void openLater(std::shared_ptr<detail::QueueTurn> turn);
QCoro::Task<void> awaitTurn(std::shared_ptr<detail::QueueTurn> turn);

// Parameters, not captures: they live in the frame for as long as the task runs.
template<typename T>
QCoro::Task<void> settleRace(QCoro::Task<T> task, std::shared_ptr<LimitRace<T>> race)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            if (!race->settled) {
                race->value = true;
            }
        } else {
            T value = co_await task;
            if (!race->settled) {
                race->value.emplace(std::move(value));
            }
        }
    } catch (...) {
        if (race->settled) {
            co_return;
        }
        race->error = std::current_exception();
    }
    if (!race->settled) {
        race->settled = true;
        openLater(race->turn);
    }
}

}  // namespace detail

// The task's result, or TimeoutException(step) once the limit has passed first. The task is not
// cancelled by the limit: it runs on, and its late result is dropped.
template<typename T>
QCoro::Task<T> withinLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, LimitTimerFactory timers, QString step)
{
    auto race = std::make_shared<detail::LimitRace<T>>();
    std::unique_ptr<SingleShotTimer> timer = timers();
    const std::weak_ptr<detail::LimitRace<T>> weak = race;
    timer->start(limit, [weak, step] {
        if (const auto running = weak.lock(); running && !running->settled) {
            running->settled = true;
            running->error = std::make_exception_ptr(TimeoutException(step));
            detail::openLater(running->turn);
        }
    });
    detach(detail::settleRace(std::move(task), race), LogArea::onboarding, step);
    co_await detail::awaitTurn(race->turn);
    timer->stop();
    if (race->error) {
        std::rethrow_exception(race->error);
    }
    if constexpr (!std::is_void_v<T>) {
        T result = std::move(*race->value);
        co_return result;
    }
}

}  // namespace sorvantik
