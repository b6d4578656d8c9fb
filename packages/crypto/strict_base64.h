#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace sorvantik {

// Decodes standard Base64 with "=" padding and nothing else: no white space, no URL alphabet,
// no missing padding, no set spare bits before the padding, no empty text: each byte string has
// exactly one accepted text. Throws FormatException; the message never repeats the input.
QByteArray decodeBase64Strict(QByteArrayView text);

}  // namespace sorvantik
