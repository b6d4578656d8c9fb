#pragma once

#include "app/core/platform/app_lifecycle.h"
#include "app/core/providers/view_model.h"
#include "packages/core/async/stream.h"

#include <qqmlregistration.h>

namespace sorvantik {

// The device lock's watch on the app being hidden and shown again: a hide notes the moment,
// a return after the auto-lock delay locks and goes to "/lock". It lives as long as the root
// view and works in the container of its scope.
class LockLifecycleGateModel : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LockLifecycleGateModel)

public:
    explicit LockLifecycleGateModel(QObject* parent = nullptr);

private:
    void follow(const std::shared_ptr<AppLifecycle>& lifecycle);
    void changed(AppLifecycleState state);
    void handleResume();

    Subscription m_lifecycle;
};

}  // namespace sorvantik
