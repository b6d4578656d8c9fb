#pragma once

#include "app/core/legal/legal_doc.h"
#include "packages/access/legal_doc_id.h"

#include <QCoroTask>
#include <QString>

namespace sorvantik {

// Reads the document's asset below `bundleRoot` (the application's bundle is ":/"), checks its
// structure and that it is the document asked for. A document that carries another key fails
// with StateError: assets/legal/agb.json trägt "impressum", erwartet "terms".
LegalDoc readLegalDoc(LegalDocId id, const QString& bundleRoot);

// The shipped document.
QCoro::Task<LegalDoc> loadLegalDoc(LegalDocId id);

}  // namespace sorvantik
