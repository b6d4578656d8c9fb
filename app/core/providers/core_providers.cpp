/*
 * Builds the base services: the database with its connection and fault signal, key management,
 * secure storage and field encryption. The database is put together in layers: the slot supplies
 * the connection, the health object takes the faults, and the database is built over both, while
 * the local preferences watch the result. Dispose hooks cannot wait, so they start detached tasks
 * that own what they close. Preferences and data key have no builder here and throw until a
 * container overrides them.
 */
#include "app/core/providers/core_providers.h"

#include "app/core/providers/platform_providers.h"
#include "app/core/database/connection/db_connection.h"
#include "app/core/prefs/local_prefs_store.h"
#include "app/core/providers/unimplemented_error.h"
#include "app/core/security/key_management_service.h"
#include "packages/injection/provider_kinds.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QQuickView>

namespace sorvantik {

namespace {

// The task keeps the database until it is closed.
QCoro::Task<void> closeDatabase(std::shared_ptr<AppDatabase> database)
{
    // The caller has detached this task and does not wait for its outcome, so a failed close ends
    // as a warning in the log.
    try {
        co_await database->close();
    } catch (const std::exception&) {
        AppLogger::warn(QStringLiteral("Datenbank ließ sich nicht sauber schließen"), LogArea::db,
                        std::current_exception());
    }
}

QCoro::Task<void> closeConnection(std::shared_ptr<DbConnection> connection)
{
    // The by-value parameter lives in the coroutine frame and keeps the connection alive until the
    // close has finished, even if the slot is gone by then.
    co_await connection->close();
}

}  // namespace

const Provider<std::shared_ptr<AppPrefs>>
    appPrefsProvider(QStringLiteral("appPrefsProvider"), [](Ref&) -> std::shared_ptr<AppPrefs> {
        // Throwing makes a forgotten override show up at the first read, not later as a null
        // pointer.
        throw UnimplementedError(QStringLiteral("appPrefsProvider must be overridden in main"));
    });

const Provider<std::shared_ptr<ConnectionSlot>> databaseConnectionProvider =
    rootShared<std::shared_ptr<ConnectionSlot>>(QStringLiteral("databaseConnectionProvider"), [](Ref& ref) {
        auto slot = std::make_shared<ConnectionSlot>();
        ref.onDispose([slot] {
            // Asked at disposal, not when the slot is built, because the slot may have replaced
            // its connection since. If it holds none, there is nothing to close.
            if (auto connection = slot->current()) {
                detach(closeConnection(connection), LogArea::db, QStringLiteral("Datenbankverbindung schließen"));
            }
        });
        return slot;
    });

const Provider<std::shared_ptr<DatabaseHealth>> localDatabaseHealthProvider =
    rootShared<std::shared_ptr<DatabaseHealth>>(QStringLiteral("localDatabaseHealthProvider"),
                                                [](Ref&) { return std::make_shared<DatabaseHealth>(); });

const Provider<std::shared_ptr<AppDatabase>> tableAccessProvider =
    rootShared<std::shared_ptr<AppDatabase>>(QStringLiteral("tableAccessProvider"), [](Ref& ref) {
        // Only read, not watched: a change of the health provider alone does not rebuild the
        // database.
        const auto health = ref.read(localDatabaseHealthProvider);
        // Has to run before the database is constructed; afterwards it would also wipe a fault
        // recorded during construction.
        health->resetForNewInstance();
        // The database keeps a reference to the health; the health is kept alive with it.
        auto database =
            std::shared_ptr<AppDatabase>(new AppDatabase(ref.watch(databaseConnectionProvider)->connection(), *health),
                                         [health](AppDatabase* db) { delete db; });
        // The hook's copy keeps the database alive until disposal, then the task's copy does until
        // the close is done. Whoever still holds the old pointer keeps a valid object, but one
        // whose connection is being closed.
        ref.onDispose([database] {
            AppLogger::debug(QStringLiteral("Datenbank-Provider wird entsorgt – schließe Verbindung"), LogArea::db);
            detach(closeDatabase(database), LogArea::db, QStringLiteral("Datenbank schließen"));
        });
        return database;
    });

const Provider<std::shared_ptr<DatabaseResource>> databaseProvider(QStringLiteral("databaseProvider"),
                                                                   [](Ref& ref) -> std::shared_ptr<DatabaseResource> {
                                                                       return ref.watch(tableAccessProvider);
                                                                   });

const Provider<std::shared_ptr<ILocalPrefsStore>>
    localPrefsStoreProvider(QStringLiteral("localPrefsStoreProvider"),
                            [](Ref& ref) -> std::shared_ptr<ILocalPrefsStore> {
                                return std::make_shared<LocalPrefsStore>(ref.watch(tableAccessProvider));
                            });

const Provider<std::shared_ptr<IKeyManagementService>> keyManagementServiceProvider =
    rootShared<std::shared_ptr<IKeyManagementService>>(
        QStringLiteral("keyManagementServiceProvider"), [](Ref&) -> std::shared_ptr<IKeyManagementService> {
            return std::make_shared<KeyManagementService>(KeyManagementService::standardParams());
        });

const Provider<std::shared_ptr<SecureStorageService>> secureStorageProvider =
    rootShared<std::shared_ptr<SecureStorageService>>(QStringLiteral("secureStorageProvider"), [](Ref& ref) {
        return std::make_shared<SecureStorageService>(ref.watch(platformEngineProvider).plugins->secureStore);
    });

const Provider<SessionKey> dekProvider(QStringLiteral("dekProvider"), [](Ref&) -> SessionKey {
    throw StateError(QStringLiteral(
        "dekProvider: kein DEK außerhalb der Sitzung – wird nur im Session-Container per Override gesetzt "
        "(Session-Scope-Redesign). Krypto lebt ausschließlich in-session."));
});

const Provider<std::shared_ptr<DataEncryptionService>>
    dataEncryptionServiceProvider(QStringLiteral("dataEncryptionServiceProvider"), [](Ref& ref) {
        // Watched, so a new session key brings a new service and no service goes on under a key
        // that has been replaced.
        const SessionKey key = ref.watch(dekProvider);
        // An override can still supply an empty holder, which would be dereferenced below. It ends
        // in the same error type as a missing override.
        if (!key) {
            throw StateError(QStringLiteral("dekProvider: kein DEK in dieser Sitzung"));
        }
        // The service keys itself from its own copy; the session's holder stays the only other one.
        return std::make_shared<DataEncryptionService>(key->bytes());
    });

const Provider<QString> clientIdProvider(QStringLiteral("clientIdProvider"), [](Ref& ref) {
    const auto clientId = ref.watch(appPrefsProvider)->read(PrefKeys::syncClientId);
    // A missing id and an empty one count alike, so a reader gets either a non-empty id or the
    // exception. The watch is on the preferences object, not on this key: writing the id later
    // does not by itself rebuild the provider.
    if (!clientId || clientId->isEmpty()) {
        throw StateError(QStringLiteral("Keine sync_client_id – die Start-Wiederherstellung legt sie an."));
    }
    return *clientId;
});

const Provider<std::shared_ptr<AppLifecycle>> appLifecycleProvider = rootShared<std::shared_ptr<AppLifecycle>>(
    QStringLiteral("appLifecycleProvider"), [](Ref& ref) -> std::shared_ptr<AppLifecycle> {
        // The window is dereferenced here, so the engine must have its main window before the
        // first read.
        return std::make_shared<WindowAppLifecycle>(*ref.watch(platformEngineProvider).window);
    });

}  // namespace sorvantik
