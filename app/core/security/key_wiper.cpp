#include "app/core/security/key_wiper.h"

#include "packages/crypto/secure_memory.h"

namespace sorvantik {

void KeyWiper::wipeNow()
{
    for (QByteArray* key : m_keys) {
        secureWipeIfSole(*key);
    }
    for (QString* text : m_texts) {
        // A text shared with others is theirs to wipe; one of its own is wiped where it lies.
        secureWipeIfSole(*text);
        text->clear();
    }
}

}  // namespace sorvantik
