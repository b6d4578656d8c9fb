#pragma once

#include "app/features/export/full_export_data.h"
#include "packages/core/text/decimal_separator.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

struct ClassSheet;

// The fixed "README.txt" of the archive.
const QString& fullExportReadme();

// A sheet's workbook bytes written with `created` as its creation time; none when the writer made
// nothing.
using DatedWorkbookEncoder = std::function<std::optional<QByteArray>(const ClassSheet&, Instant created)>;

// The archive: per class its whole-year workbook at its archive path (none when the writer made no
// bytes), then "daten.json", then "README.txt". Every entry and every workbook is dated
// `data.exportedAt`, so the same data give the same bytes. Throws for a class whose school year is
// not "NN/NN" and for any other fault. Pure; runs on a worker.
QByteArray buildFullExportZipBytes(const FullExportData& data, DecimalSeparator separator,
                                   const DatedWorkbookEncoder& encoder = {});

}  // namespace sorvantik
