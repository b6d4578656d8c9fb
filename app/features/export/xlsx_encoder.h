#pragma once

#include "app/features/export/class_sheet.h"

#include <QByteArray>

#include <optional>

namespace sorvantik {

// The sheet as xlsx bytes; none when the writer made no file. The writer writes only files: it
// works in a temporary folder of its own, removed on every path. Safe on any thread.
std::optional<QByteArray> encodeXlsx(const ClassSheet& sheet);

}  // namespace sorvantik
