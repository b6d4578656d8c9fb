#include "app/core/presentation/root_scoped_view_model.h"

namespace sorvantik {

void RootScopedViewModel::componentComplete()
{
    ViewModel::componentComplete();
    ProviderScope* outermost = scope();
    while (outermost != nullptr) {
        ProviderScope* outer = ProviderScope::of(outermost->parentItem());
        if (outer == nullptr) {
            break;
        }
        outermost = outer;
    }
    if (outermost != nullptr && outermost != scope()) {
        setScope(outermost);
    }
}

}  // namespace sorvantik
