#include "packages/crypto/decrypt_notice_store.h"

namespace sorvantik {

DecryptNoticeStore& decryptNotices()
{
    static DecryptNoticeStore store;
    return store;
}

}  // namespace sorvantik
