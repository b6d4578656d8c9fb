#pragma once

#include <QByteArray>

namespace sorvantik {

// Overwrites key material with zeroes in a way the compiler cannot drop; the array keeps its
// size. A buffer that is implicitly shared with other arrays is left to them: this array gets a
// zeroed buffer of its own, and the last owner wipes the shared one.
void secureWipe(QByteArray& bytes);

}  // namespace sorvantik
