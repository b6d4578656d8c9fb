#include "app/core/presentation/root_scoped_view_model.h"

namespace sorvantik {

void RootScopedViewModel::componentComplete()
{
    // The outermost scope is found before any watch starts: watching first in the nearest scope of a
    // session container would build the shell's root services there, which refuse it with an error
    // and its stack each, on every sign-in.
    ProviderScope* outermost = scope() != nullptr ? scope() : ProviderScope::of(parent());
    while (outermost != nullptr) {
        ProviderScope* outer = ProviderScope::of(outermost->parentItem());
        if (outer == nullptr) {
            break;
        }
        outermost = outer;
    }
    if (outermost == nullptr) {
        // Nothing to follow: the base says so loudly.
        ViewModel::componentComplete();
        return;
    }
    setScope(outermost);
}

}  // namespace sorvantik
