/*
 * Ties the identity in the preferences to a mark with the same text in secure storage, so that a
 * start can notice when the two do not belong together. bindDeviceIdentity() reads the mark and
 * adopts, keeps or renews the identity. The sighting it returns goes to armDeviceMark(), which
 * stores the current identity as the mark, confirms it and then sets the armed flag. A sighting
 * that does not decide keeps armDeviceMark() from writing anything. Both functions log exceptions
 * from their steps instead of passing them on.
 */
#include "app/core/session/device_identity.h"

#include "app/core/auth/auth_condition.h"
#include "app/core/database/connection/native.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

#include <QRegularExpression>

namespace sorvantik {

namespace {

// Lower-case hexadecimal only: an upper-case mark was not written by us.
bool hasClientIdShape(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    return shape.match(text).hasMatch();
}

// Both a well-formed mark and no mark at all are answers that decide. A failed read or a malformed
// text gives the default sighting, so that an unreadable store is not mistaken for an empty one.
QCoro::Task<DeviceMarkSighting> seeDeviceMark(std::shared_ptr<SecureStorageService> storage)
{
    std::optional<QString> mark;
    try {
        auto reading = storage->readDeviceMark();
        mark = co_await std::move(reading);
    } catch (...) {
        AppLogger::error(
            QStringLiteral("Start: Die Marke des Geräts ließ sich nicht lesen; der Start entscheidet nichts"),
            LogArea::auth, std::current_exception());
        co_return DeviceMarkSighting{};
    }
    if (mark && !hasClientIdShape(*mark)) {
        AppLogger::condition(
            toCondition(AuthCondition::deviceMarkNotAnIdentity),
            QStringLiteral("Start: Die Marke des Geräts ist keine Kennung; der Start entscheidet nichts"),
            LogArea::auth);
        co_return DeviceMarkSighting{};
    }
    co_return DeviceMarkSighting{true, mark};
}

// None when the keychain could not be read.
QCoro::Task<std::optional<bool>> ownsAccountStorage(std::shared_ptr<SecureStorageService> storage)
{
    try {
        // Either the key or the vault is enough to count as owned; the vault is not asked for once
        // the key is found.
        auto readingKey = storage->hasDek();
        if (co_await std::move(readingKey)) {
            co_return true;
        }
        auto readingVault = storage->getVault();
        const std::optional<QString> vault = co_await std::move(readingVault);
        co_return vault.has_value();
    } catch (...) {
        AppLogger::error(
            QStringLiteral("Start: Der sichere Speicher ließ sich nicht lesen; der Start entscheidet nichts"),
            LogArea::auth, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> databaseExists()
{
    try {
        auto checking = localDatabaseExists();
        co_return co_await std::move(checking);
    } catch (...) {
        // A failed check counts as no database, which keeps bindSteps() from adopting the mark.
        co_return false;
    }
}

QCoro::Task<void> markEarlierInstall(std::shared_ptr<AppPrefs> prefs)
{
    // The pending flag is written before the armed flag is removed. If the run ends between the
    // two, the next start still finds the flag and renews the identity.
    auto flagging = prefs->write(PrefKeys::earlierInstallPending, true);
    co_await std::move(flagging);
    if (prefs->read(PrefKeys::deviceMarkArmed)) {
        auto disarming = prefs->remove(PrefKeys::deviceMarkArmed);
        co_await std::move(disarming);
    }
}

QCoro::Task<void> noteEarlierInstall(std::shared_ptr<AppPrefs> prefs)
{
    // Stays false when the check throws, so an unknown state is marked as an earlier install, just
    // like a missing database.
    bool exists = false;
    try {
        auto checking = localDatabaseExists();
        exists = co_await std::move(checking);
    } catch (...) {
        AppLogger::error(
            QStringLiteral("Start: Ob die Datenbank liegt, ließ sich nicht sagen; die frühere Installation "
                           "gilt als zu räumen"),
            LogArea::auth, std::current_exception());
    }
    if (exists) {
        AppLogger::warn(QStringLiteral("Start: Die Prefs fehlen, die Datenbank liegt; der sichere Speicher bleibt"),
                        LogArea::auth);
        co_return;
    }
    auto marking = markEarlierInstall(prefs);
    co_await std::move(marking);
}

QCoro::Task<void> renewDeviceIdentity(std::shared_ptr<AppPrefs> prefs)
{
    // markEarlierInstall() takes its own copy of the pointer, so its task does not depend on the
    // lambda's capture.
    auto renewing = prefs->renewDeviceIdentity([prefs] { return markEarlierInstall(prefs); });
    co_await std::move(renewing);
}

QCoro::Task<DeviceMarkSighting> bindSteps(std::shared_ptr<AppPrefs> prefs,
                                          std::shared_ptr<SecureStorageService> storage)
{
    // Read before the steps below, which can set the flag themselves; a flag set during this start
    // must not count as one left by an earlier start.
    const bool earlierOnEntry = prefs->read(PrefKeys::earlierInstallPending) == true;
    auto seeing = seeDeviceMark(storage);
    const DeviceMarkSighting sighting = co_await std::move(seeing);

    if (!prefs->read(PrefKeys::syncClientId)) {
        // The preferences have no identity, but a valid mark exists. If the database is there too,
        // the device takes its old identity back from the mark instead of getting a new one.
        if (sighting.decides && sighting.mark && !earlierOnEntry) {
            auto checking = databaseExists();
            const bool exists = co_await std::move(checking);
            if (exists) {
                auto adopting = prefs->adoptDeviceIdentity(*sighting.mark);
                co_await std::move(adopting);
                co_return sighting;
            }
        }
        auto ensuring = prefs->ensureDeviceIdentity([prefs] { return noteEarlierInstall(prefs); });
        co_await std::move(ensuring);
        // The callback may just have marked an earlier install. The mark is then not compared with
        // the identity, and armDeviceMark() also holds back while the flag is set.
        if (prefs->read(PrefKeys::earlierInstallPending) == true) {
            co_return sighting;
        }
    }

    if (earlierOnEntry) {
        auto renewing = renewDeviceIdentity(prefs);
        co_await std::move(renewing);
    } else if (sighting.decides && sighting.mark != prefs->read(PrefKeys::syncClientId)) {
        // The armed flag is set once mark and identity have agreed, so a different or missing mark
        // now means that the preferences and the secure storage do not belong together.
        if (prefs->read(PrefKeys::deviceMarkArmed) == true) {
            AppLogger::warn(QStringLiteral("Start: Die Prefs gehören einem anderen Gerät; die Kennung wechselt"),
                            LogArea::auth);
            auto renewing = renewDeviceIdentity(prefs);
            co_await std::move(renewing);
        } else {
            // Without the armed flag a mismatch proves nothing, as the mark may not have been
            // written yet. Account data in secure storage then decides: if there is some, the
            // identity stays and armDeviceMark() can write the mark.
            auto asking = ownsAccountStorage(storage);
            const std::optional<bool> owns = co_await std::move(asking);
            // Ownership is unknown, so the default sighting replaces the real one and
            // armDeviceMark() leaves the mark alone as well.
            if (!owns) {
                co_return DeviceMarkSighting{};
            }
            if (!*owns) {
                AppLogger::warn(
                    QStringLiteral(
                        "Start: Der sichere Speicher gehört keiner Sitzung dieses Geräts; die Kennung wechselt"),
                    LogArea::auth);
                auto renewing = renewDeviceIdentity(prefs);
                co_await std::move(renewing);
            }
        }
    }
    co_return sighting;
}

}  // namespace

QCoro::Task<DeviceMarkSighting> bindDeviceIdentity(Container& root)
{
    try {
        auto binding = bindSteps(root.read(appPrefsProvider), root.read(secureStorageProvider));
        // Awaiting inside the try block is what brings exceptions of the steps to the handler
        // below.
        co_return co_await std::move(binding);
    } catch (...) {
        // A preference the store refused: the identity stays as it is and nothing is armed.
        AppLogger::error(QStringLiteral("Start: Die Kennung des Geräts ließ sich nicht binden"), LogArea::auth,
                         std::current_exception());
    }
    co_return DeviceMarkSighting{};
}

QCoro::Task<void> armDeviceMark(Container& root, DeviceMarkSighting sighting)
{
    try {
        const auto prefs = root.read(appPrefsProvider);
        // The identity is read afresh, since binding may have changed it after the mark was seen.
        const std::optional<QString> identity = prefs->read(PrefKeys::syncClientId);
        if (!sighting.decides || prefs->read(PrefKeys::earlierInstallPending) == true || !identity) {
            co_return;
        }
        // A missing mark differs from the identity too and is written; a matching one goes
        // straight to the armed flag.
        if (sighting.mark != identity) {
            const auto storage = root.read(secureStorageProvider);
            auto writing = storage->writeDeviceMark(*identity);
            co_await std::move(writing);
            auto durable = root.read(secureStorageDurabilityProvider)->ensureDurable();
            co_await std::move(durable);
            auto reading = storage->readDeviceMark();
            const std::optional<QString> readBack = co_await std::move(reading);
            // The armed flag may follow only a mark that reads back. Arming without one would make
            // the next start see a mismatch and renew the identity.
            if (readBack != identity) {
                AppLogger::condition(
                    toCondition(AuthCondition::deviceMarkNotDurable),
                    QStringLiteral("Start: Die Marke des Geräts hielt nicht; das Gerät bleibt ohne Marke"),
                    LogArea::auth);
                co_return;
            }
        }
        if (prefs->read(PrefKeys::deviceMarkArmed) != true) {
            auto arming = prefs->write(PrefKeys::deviceMarkArmed, true);
            co_await std::move(arming);
        }
    } catch (...) {
        AppLogger::error(
            QStringLiteral("Start: Die Marke des Geräts ließ sich nicht schreiben; das Gerät bleibt ohne Marke"),
            LogArea::auth, std::current_exception());
    }
}

}  // namespace sorvantik
