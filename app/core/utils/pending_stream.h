#pragma once

#include "packages/core/async/stream.h"

namespace sorvantik {

// A stream that, once listened to, never emits and never ends: the "not yet" of a source that
// has nothing to watch.
template<typename T>
Stream<T> pendingStream()
{
    return Stream<T>();
}

}  // namespace sorvantik
