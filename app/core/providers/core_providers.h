#pragma once

#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/database/database_health.h"
#include "app/core/platform/app_lifecycle.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/security/i_key_management_service.h"
#include "app/core/services/secure_storage/secure_storage_service.h"
#include "packages/core/database_resource.h"
#include "packages/core/local_prefs_store.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/crypto/secret_bytes.h"
#include "packages/injection/provider.h"

#include <memory>

namespace sorvantik {

// The preferences; only the root container's override (made by the entry point) builds them.
// Elsewhere: UnimplementedError "appPrefsProvider must be overridden in main".
extern const Provider<std::shared_ptr<AppPrefs>> appPrefsProvider;

// Root-shared: the connection that main database objects share (a closed one is replaced); its end
// closes the connection.
extern const Provider<std::shared_ptr<ConnectionSlot>> databaseConnectionProvider;
// Root-shared: the database's fault signal, and the main database bound to it. Rebuilding the
// database clears a recorded fault first; its end closes the connection.
extern const Provider<std::shared_ptr<DatabaseHealth>> localDatabaseHealthProvider;
extern const Provider<std::shared_ptr<AppDatabase>> tableAccessProvider;
// The same database through its resource interface.
extern const Provider<std::shared_ptr<DatabaseResource>> databaseProvider;
// The device-local preferences over the database.
extern const Provider<std::shared_ptr<ILocalPrefsStore>> localPrefsStoreProvider;

// Root-shared: the key derivations (Argon2id 64 MiB, 3 iterations, 4 lanes) and the keychain.
extern const Provider<std::shared_ptr<IKeyManagementService>> keyManagementServiceProvider;
extern const Provider<std::shared_ptr<SecureStorageService>> secureStorageProvider;

// The session's data key: its 32 bytes in the one holder that wipes them when the last reader
// lets go, never a text; only a session container has it, by override.
using SessionKey = std::shared_ptr<const SecretBytes>;
extern const Provider<SessionKey> dekProvider;
extern const Provider<std::shared_ptr<DataEncryptionService>> dataEncryptionServiceProvider;

// This device's synchronisation client id ("sync_client_id").
extern const Provider<QString> clientIdProvider;

// Root-shared: where the app stands on the desktop, from the host's main window.
extern const Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider;

}  // namespace sorvantik
