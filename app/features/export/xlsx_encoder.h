#pragma once

#include "app/features/export/class_sheet.h"
#include "packages/core/time/instant.h"

#include <QByteArray>

#include <optional>

namespace sorvantik {

// The sheet as xlsx bytes; none when the writer made no file. The writer writes only files: it
// works in a temporary folder of its own, removed on every path. Safe on any thread. With a
// creation time the workbook carries it (to the second) instead of now, and the same sheet gives
// the same bytes.
std::optional<QByteArray> encodeXlsx(const ClassSheet& sheet, std::optional<Instant> created = std::nullopt);

}  // namespace sorvantik
