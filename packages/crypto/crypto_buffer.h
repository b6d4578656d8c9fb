#pragma once

#include <QStringView>
#include <QVarLengthArray>

namespace sorvantik {

// Scratch bytes of one encryption or decryption: field values, associated data and cipher texts fit
// on the stack; longer ones spill to the heap.
using CryptoBuffer = QVarLengthArray<char, 256>;

// Appends the text as UTF-8, exactly as QString::toUtf8 writes it (an unpaired surrogate as "?").
void appendUtf8(CryptoBuffer& buffer, QStringView text);

}  // namespace sorvantik
