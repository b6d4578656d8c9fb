/*
 * Defines the provider family in which each member runs loadLegalDoc for its own id.
 */
#include "app/core/legal/legal_providers.h"

#include "app/core/legal/legal_doc_loader.h"

namespace sorvantik {

const Family<FutureProvider<LegalDoc>, LegalDocId>
    legalDocProvider(QStringLiteral("legalDocProvider"), [](Ref&, const LegalDocId& id) { return loadLegalDoc(id); });

}  // namespace sorvantik
