#pragma once

#include "packages/crypto/crypto_buffer.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace sorvantik {

// The text form of a sealed value: Base64(header) ":" Base64(nonce) ":" Base64(cipher text and tag),
// written and read in one pass without intermediate arrays.
QString joinSealedText(QByteArrayView header, QByteArrayView nonce, QByteArrayView sealed);

// The three parts, still in Base64; none when the text is empty or has not exactly three parts.
std::optional<std::array<QStringView, 3>> splitSealedText(QStringView text);

// Decodes one part as decodeBase64Strict does (standard alphabet, "=" padding, nothing else) and
// appends the bytes to `out`; throws decodeBase64Strict's FormatException for anything else.
void decodeSealedPart(QStringView part, CryptoBuffer& out);

}  // namespace sorvantik
