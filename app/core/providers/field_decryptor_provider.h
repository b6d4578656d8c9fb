#pragma once

#include "packages/crypto/field_decryptor.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The session key's decrypting side for the database worker and the main thread, with the one cache
// of opened fields. Revoked when the session closes (SessionController, before the container goes
// after the next frame) and when its container is disposed.
extern const Provider<std::shared_ptr<FieldDecryptor>> fieldDecryptorProvider;

}  // namespace sorvantik
