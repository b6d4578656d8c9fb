#pragma once

#include "app/core/providers/view_model.h"

#include <qqmlregistration.h>

namespace sorvantik {

// A view-model that works in the root container wherever its page sits: its scope is the
// outermost one (the root view's), also below a scope of the session container. The screens of
// the shell reach the session controller, the router and the teardown there.
class RootScopedViewModel : public ViewModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using ViewModel::ViewModel;

    void componentComplete() override;
};

}  // namespace sorvantik
