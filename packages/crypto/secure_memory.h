#pragma once

#include <QByteArray>

namespace sorvantik {

// Overwrites the bytes with zeroes in a way the compiler cannot drop, then empties the array.
// The buffer is wiped in place, so implicitly shared copies of the same key are wiped too.
void secureWipe(QByteArray& bytes);

}  // namespace sorvantik
