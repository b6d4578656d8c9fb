#pragma once

#include <QString>

namespace sorvantik {

// The label of a marker type id, or the id itself for a type this version does not know (a
// newer device may have written it).
QString translateEntryType(const QString& typeId);

}  // namespace sorvantik
