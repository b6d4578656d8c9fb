#pragma once

#include "packages/injection/container.h"
#include "packages/injection/provider.h"
#include "packages/retention/retention_action.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace sorvantik {

// Root: the open session container, or none (the session controller's state). The main
// navigation reaches the session's boot status and boot service through it.
extern const Provider<std::shared_ptr<Container>> openSessionContainerProvider;

// The classes' new-school-year notice: the dialog for `label`, then `acknowledge` awaited; when
// the teacher chose to promote and `context` still shows, `promote` runs before the promotion
// flow opens. Completes when all of this is done.
class IRolloverNoticePort
{
public:
    virtual ~IRolloverNoticePort() = default;
    virtual QCoro::Task<void> runRolloverNotice(QObject* context, std::function<QCoro::Task<void>()> acknowledge,
                                                QString label, std::function<void()> promote) = 0;
};

// The settings' prompt for a pending retention step; completes when it is done.
class IRetentionActionPort
{
public:
    virtual ~IRetentionActionPort() = default;
    virtual QCoro::Task<void> handleRetentionAction(QObject* context, RetentionAction action) = 0;
};

// Read from the session container. Bound by the parts that own the dialogs; until then reading
// one fails with the unbound-service error, which the main navigation logs.
extern const Provider<std::shared_ptr<IRolloverNoticePort>> rolloverNoticePortProvider;
extern const Provider<std::shared_ptr<IRetentionActionPort>> retentionActionPortProvider;

}  // namespace sorvantik
