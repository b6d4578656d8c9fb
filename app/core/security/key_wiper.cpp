#include "app/core/security/key_wiper.h"

#include "packages/crypto/secure_memory.h"

namespace sorvantik {

void KeyWiper::wipeNow()
{
    for (QByteArray* key : m_keys) {
        secureWipeIfSole(*key);
    }
    for (QString* text : m_texts) {
        // A text shared with the caller detaches here; the caller's copy is the caller's to drop.
        text->fill(QChar(u'\0'));
        text->clear();
    }
}

}  // namespace sorvantik
