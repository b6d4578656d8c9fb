/*
 * Ties the decryptor to the encryption service: a new service yields a new decryptor, and disposal
 * revokes the old one even while others hold it.
 */
#include "app/core/providers/field_decryptor_provider.h"

#include "app/core/providers/core_providers.h"

namespace sorvantik {

const Provider<std::shared_ptr<FieldDecryptor>>
    fieldDecryptorProvider(QStringLiteral("fieldDecryptorProvider"), [](Ref& ref) {
        auto decryptor = std::make_shared<FieldDecryptor>(*ref.watch(dataEncryptionServiceProvider));
        ref.onDispose([decryptor] { decryptor->revoke(); });
        return decryptor;
    });

}  // namespace sorvantik
