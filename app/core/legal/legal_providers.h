#pragma once

#include "app/core/legal/legal_doc.h"
#include "packages/access/legal_doc_id.h"
#include "packages/injection/family.h"
#include "packages/injection/future_provider.h"

namespace sorvantik {

// Each document loaded once and kept for the container's life; a failed load stays failed until
// the member is invalidated.
extern const Family<FutureProvider<LegalDoc>, LegalDocId> legalDocProvider;

}  // namespace sorvantik
