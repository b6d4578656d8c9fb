#pragma once

#include <QByteArray>
#include <QString>

namespace sorvantik {

// Overwrites key material with zeroes in a way the compiler cannot drop; the array keeps its
// size. The caller's own buffer is wiped, also when other arrays share it (they hold the same
// secret and see the zeroes too): wiping a detached copy would leave the secret in memory.
// Bytes the array does not own (raw or static data, which may be read-only) are let go of: the
// array gets a zeroed buffer of its own.
void secureWipe(QByteArray& bytes);

// Wipes the bytes when this array is their only holder; a buffer shared with the caller's array
// is the caller's to wipe. For by-value parameters that a callee has copied what it needs from.
void secureWipeIfSole(QByteArray& bytes);

// The same for a text that holds a secret (a key's Base64, a token, a password): its UTF-16
// buffer is overwritten where it lies; the text keeps its length.
void secureWipe(QString& text);
void secureWipeIfSole(QString& text);

}  // namespace sorvantik
