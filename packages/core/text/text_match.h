#pragma once

#include <QString>

namespace sorvantik {

// The key under which two names count as the same name (class names from WebUntis, promotion
// planning): NFC, each run of white space one blank, trimmed, lower case.
QString textMatchKey(const QString& text);

}  // namespace sorvantik
