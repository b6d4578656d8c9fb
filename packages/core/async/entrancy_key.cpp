#include "packages/core/async/entrancy_key.h"

namespace sorvantik {

EntrancyKey EntrancyKey::fresh()
{
    // Only touched on the event loop.
    static uint64_t next = 0;
    return EntrancyKey(Kind::fresh, ++next, {});
}

}  // namespace sorvantik
