/*
 * Defines the root provider that gives the navigation the open session's container, and two ports
 * that stay unbound here and need an override in the session container.
 */
#include "app/core/presentation/presentation_providers.h"

#include "app/core/providers/unbound_service.h"
#include "app/core/session/session_providers.h"

namespace sorvantik {

const Provider<std::shared_ptr<Container>> openSessionContainerProvider(QStringLiteral("openSessionContainerProvider"),
                                                                        [](Ref& ref) {
                                                                            // Watched rather than read, so a session opening or
                                                                            // closing reaches those who watch this provider.
                                                                            return ref.watch(sessionControllerProvider);
                                                                        });

// Without an override, reading this fails, so readers have to catch.
const Provider<std::shared_ptr<IRolloverNoticePort>> rolloverNoticePortProvider =
    unboundProvider<std::shared_ptr<IRolloverNoticePort>>(QStringLiteral("rolloverNoticePortProvider"));

const Provider<std::shared_ptr<IRetentionActionPort>> retentionActionPortProvider =
    unboundProvider<std::shared_ptr<IRetentionActionPort>>(QStringLiteral("retentionActionPortProvider"));

}  // namespace sorvantik
