#pragma once

#include <QByteArray>

namespace sorvantik {

// A fixed 32-byte key: bytes offset, offset + 1, … offset + 31.
inline QByteArray testKey(char offset = 0)
{
    QByteArray key;
    for (int i = 0; i < 32; ++i) {
        key.append(static_cast<char>(i + offset));
    }
    return key;
}

}  // namespace sorvantik
