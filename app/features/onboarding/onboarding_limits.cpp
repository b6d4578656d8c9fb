/*
 * Supplies the event-loop timers and the wake-up that withinLimit waits on.
 */
#include "app/features/onboarding/onboarding_limits.h"

#include <QCoroSignal>
#include <QTimer>

namespace sorvantik {

const Provider<LimitTimerFactory> onboardingTimersProvider(QStringLiteral("onboardingTimersProvider"), [](Ref&) {
    return LimitTimerFactory([] { return std::make_unique<QtSingleShotTimer>(); });
});

namespace detail {

void openLater(std::shared_ptr<detail::QueueTurn> turn)
{
    QTimer::singleShot(0, turn.get(), [turn] { turn->open(); });
}

QCoro::Task<void> awaitTurn(std::shared_ptr<detail::QueueTurn> turn)
{
    // A turn that is already open has sent its signal, and waiting for it then would not end.
    if (!turn->isOpen()) {
        auto opened = qCoro(turn.get(), &detail::QueueTurn::opened);
        co_await opened;
    }
}

}  // namespace detail

}  // namespace sorvantik
