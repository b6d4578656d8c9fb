#pragma once

#include "packages/webuntis/untis_import_finding.h"
#include "packages/webuntis/untis_rejection.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// The banner title for a refusal of WebUntis.
QString untisRejectionTitle(const UntisRejection& rejection);
// The short hint for a refusal; it continues a sentence (no full stop, no capital unless a noun).
QString untisRejectionHint(const UntisRejection& rejection);
// One sentence or two on what an import did not take over cleanly; none for no findings.
std::optional<QString> untisFindingsSummary(const QList<UntisImportFinding>& findings);

}  // namespace sorvantik
