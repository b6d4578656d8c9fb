#pragma once

#include "app/core/presentation/presentation_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/override.h"
#include "packages/retention/retention_action.h"

#include <QCoroTask>
#include <QObject>

#include <vector>

namespace sorvantik {

// Carries out the retention step the start decided (context: an object of the screen that asks;
// session: its session container): the announced purge without a question, the announcement
// (stored first when it is new) or its reminder, or the question. Completes when the whole flow,
// its dialog and what follows it, has ended; every step after a wait stops silently once the
// screen is gone.
QCoro::Task<void> handleRetentionAction(QObject* context, Container& session, RetentionAction action);

// The export offered before a purge: the scope's school years as one archive, built under the
// progress dialog and delivered at the button (`context`) that asked, then a toast.
QCoro::Task<void> exportScope(QObject* context, Container& session, RetentionScope scope);

// The main navigation's port to the retention prompts, over the session container it is bound in.
class RetentionActionFlow final : public IRetentionActionPort
{
public:
    explicit RetentionActionFlow(Container& session);
    QCoro::Task<void> handleRetentionAction(QObject* context, RetentionAction action) override;

private:
    Container* m_session;
};

// The settings' bindings of every session: the retention prompts behind the main navigation's port.
std::vector<Override> settingsSessionBindings();

}  // namespace sorvantik
