#pragma once

#include "app/core/router/frame_scheduler.h"

#include <memory>

class QObject;

namespace sorvantik {

// The app's "after the frame" as the container of the object's ProviderScope provides it. Without
// a scope the wiring is broken: that is reported loudly, and the result is null.
std::shared_ptr<IFrameScheduler> frameSchedulerOf(QObject* object);

}  // namespace sorvantik
