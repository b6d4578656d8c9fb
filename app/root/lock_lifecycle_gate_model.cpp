/*
 * Turns changes of the app's lifecycle into calls on the device lock. The constructor watches the
 * lifecycle provider, follow() listens to the object it delivers, and changed() passes hidden to
 * the lock controller and resumed to handleResume(); other states do nothing. The decision to lock
 * is the controller's, so this model keeps only its subscription.
 */
#include "app/root/lock_lifecycle_gate_model.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/providers/core_providers.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

LockLifecycleGateModel::LockLifecycleGateModel(QObject* parent)
    : ViewModel(parent)
{
    watch(appLifecycleProvider, [this](const std::shared_ptr<AppLifecycle>& lifecycle) { follow(lifecycle); });
}

void LockLifecycleGateModel::follow(const std::shared_ptr<AppLifecycle>& lifecycle)
{
    m_lifecycle = lifecycle->changes().listen([this](const AppLifecycleState& state) { changed(state); });
}

void LockLifecycleGateModel::changed(AppLifecycleState state)
{
    Container* current = container();
    if (current == nullptr) {
        return;
    }
    // A failure here must not escape into the window's signal handling.
    try {
        if (state == AppLifecycleState::hidden) {
            current->notifier(deviceLockControllerProvider)->noteBackgrounded();
        } else if (state == AppLifecycleState::resumed) {
            handleResume();
        }
    } catch (...) {
        AppLogger::error(QStringLiteral("Geräte-Sperre: Der Wechsel in den Hintergrund ließ sich nicht verfolgen"),
                         LogArea::auth, std::current_exception());
    }
}

void LockLifecycleGateModel::handleResume()
{
    // Dereferenced without a check because changed(), the caller, has already returned when there
    // is no container.
    Container& current = *container();
    const auto controller = current.notifier(deviceLockControllerProvider);
    if (!controller->consumeResumeShouldLock()) {
        return;
    }
    // The resume target is read before go() below moves the navigator to "/lock"; read afterwards,
    // it would no longer describe the page the user left.
    const auto navigator = current.read(navigatorProvider);
    fireInSession(
        controller->lock(navigator->currentResumeTarget()), LogArea::auth, [] { return true; },
        QStringLiteral("Geräte-Sperre: Sperren"));
    navigator->go(QStringLiteral("/lock"));
}

}  // namespace sorvantik
