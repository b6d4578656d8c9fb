/*
 * Drives a teardown in two phases: a begin call binds it to the current sign-in by token digest
 * and stores it, and a settle call later runs the steps its kind selects from one table. Both
 * phases share the preference teardownPending, so a settle without an argument can resume what an
 * earlier process left behind. The steps delegate to services read from the root container, while
 * this code decides their order, whether a record is stale, and when the record may go. Stored
 * text is compared before a settled record is removed, so a newer record survives the end of an
 * older run.
 */
#include "app/core/teardown/teardown_journal.h"

#include "app/core/auth/auth_condition.h"
#include "app/core/auth/lock_providers.h"
#include "app/core/database/app_database.h"
#include "app/core/prefs/app_prefs.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/result/step_collector.h"
#include "app/core/teardown/local_data_wipe.h"
#include "app/core/teardown/session_teardown.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/core/login_reason.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

// One row of the step table: the step's name, the kinds that run it, and what it does.
struct TeardownJournal::Step
{
    // UTF-8 text, since several names contain umlauts; run() converts it with fromUtf8.
    const char* name;
    bool revoked;
    bool signOut;
    QCoro::Task<void> (TeardownJournal::*action)();
};

// Rows run from top to bottom. A revocation takes the first three and the durability row, four in
// all; a sign-out takes six, with deleteAllSecureItems in place of the two single deletions.
// Durability comes after the secrets are deleted and before the local data is cleared, so the
// secure deletions are flushed before the longer database work starts.
const TeardownJournal::Step TeardownJournal::kSteps[] = {
    {"Geräte-Sperre", true, true, &TeardownJournal::wipeVault},
    {"Schlüssel", true, false, &TeardownJournal::deleteDataKey},
    {"Token", true, false, &TeardownJournal::deleteToken},
    {"Sicherer Speicher", false, true, &TeardownJournal::deleteAllSecureItems},
    {"Dauerhaft", true, true, &TeardownJournal::makeDurable},
    {"Lokale Daten", false, true, &TeardownJournal::clearTables},
    {"Konto-Einstellungen", false, true, &TeardownJournal::wipeAccountPreferences},
    {"Lokale Datenbank", false, true, &TeardownJournal::removeDatabase},
};

TeardownJournal::TeardownJournal(Container& root)
    : m_root(root)
{
}

// A preference store that throws a std::exception counts as holding no record, so a caller cannot
// tell a failed read from an empty store.
std::optional<TeardownRecord> TeardownJournal::pending() const
{
    try {
        const auto stored = m_root.read(appPrefsProvider)->read(PrefKeys::teardownPending);
        return stored ? TeardownRecord::decode(*stored) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A durability failure is only logged, because the token may still be readable. A failed read does
// reach the caller: beginRevocation goes on without a token, while signOutToken refuses to start.
QCoro::Task<std::optional<QString>> TeardownJournal::boundToken(TeardownKind kind)
{
    // Keeps the journal alive while the coroutine is suspended. It requires that a shared_ptr owns
    // the journal; otherwise shared_from_this throws std::bad_weak_ptr.
    const auto self = shared_from_this();
    try {
        auto durable = m_root.read(secureStorageDurabilityProvider)->ensureDurable();
        co_await std::move(durable);
    } catch (...) {
        AppLogger::error(teardownKindLabel(kind) + QStringLiteral(": Der sichere Speicher blieb ungeschrieben"),
                         LogArea::auth, std::current_exception());
    }
    auto reading = m_root.read(secureStorageProvider)->getAuthToken();
    co_return co_await std::move(reading);
}

QCoro::Task<RevocationBegun> TeardownJournal::beginRevocation(LoginReason reason, QString rejectedToken)
{
    const auto self = shared_from_this();
    std::optional<QString> token;
    // The refused token wins over the stored one, because secure storage may hold a different
    // token by now and the record must name the sign-in that was rejected.
    if (!rejectedToken.isEmpty()) {
        token = rejectedToken;
    } else {
        try {
            auto reading = boundToken(TeardownKind::revoked);
            token = co_await std::move(reading);
        } catch (...) {
            AppLogger::error(QStringLiteral("Widerruf: Das Token ließ sich nicht lesen"), LogArea::auth,
                             std::current_exception());
        }
    }
    auto beginning = begin(TeardownKind::revoked, reason, token);
    const TeardownRecord record = co_await std::move(beginning);
    co_return RevocationBegun{record};
}

QCoro::Task<std::optional<QString>> TeardownJournal::signOutToken()
{
    const auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        auto reading = boundToken(TeardownKind::signOut);
        std::optional<QString> token = co_await std::move(reading);
        co_return token;
    } catch (...) {
        failure = std::current_exception();
    }
    throw SignOutNotBegun(failure, errorToString(failure));
}

QCoro::Task<TeardownRecord> TeardownJournal::beginSignOut(std::optional<QString> token)
{
    return begin(TeardownKind::signOut, LoginReason::signedOut, std::move(token));
}

// Only the token's digest goes into the record, so the preferences never hold the token itself.
// The flag and the record share one try block: if the flag cannot be written, the record is not
// written either, and the caller still gets a record to settle.
QCoro::Task<TeardownRecord> TeardownJournal::begin(TeardownKind kind, LoginReason reason, std::optional<QString> token)
{
    const auto self = shared_from_this();
    TeardownRecord record{kind, wireName(reason), token ? std::optional<QString>(tokenDigest(*token)) : std::nullopt};
    try {
        const auto prefs = m_root.read(appPrefsProvider);
        // The deliveries flag is written before the record, so a crash between the two writes can
        // leave a flag without a record but not a new record without its flag.
        auto flagging = prefs->write(PrefKeys::staleDeliveries, true);
        co_await std::move(flagging);
        const auto storedText = prefs->read(PrefKeys::teardownPending);
        const auto stored = storedText ? TeardownRecord::decode(*storedText) : std::nullopt;
        // Two sign-ins count as different only when both digests are known. A stored sign-out
        // (rank 1) with digest A is replaced by a revocation (rank 0) with digest B, but stays if
        // the revocation has digest A or none. Equal ranks do not keep the stored record, so a
        // second revocation overwrites the first.
        const bool boundElsewhere = stored && stored->token && record.token && *stored->token != *record.token;
        // A stored sign-out of the same sign-in is never replaced by its revocation.
        const bool keepStored = stored && teardownKindRank(stored->kind) > teardownKindRank(kind) && !boundElsewhere;
        if (!keepStored) {
            auto writing = prefs->write(PrefKeys::teardownPending, record.encode());
            co_await std::move(writing);
        }
    } catch (...) {
        AppLogger::error(teardownKindLabel(kind) + QStringLiteral(": Das Journal blieb ungeschrieben"), LogArea::auth,
                         std::current_exception());
    }
    // This is the requested record even when a stored sign-out was kept. Settling it runs the
    // revocation steps, and the sign-out's differing text then stays stored for a later settle.
    co_return record;
}

QCoro::Task<TeardownSettled> TeardownJournal::exclusive(std::function<QCoro::Task<TeardownSettled>()> action)
{
    auto queued = m_root.read(sessionTeardownServiceProvider)->serialized<TeardownSettled>(std::move(action));
    co_return co_await std::move(queued);
}

QCoro::Task<TeardownSettled> TeardownJournal::settleRevocation(RevocationBegun begun)
{
    return settle(begun.record);
}

QCoro::Task<TeardownSettled> TeardownJournal::settle(std::optional<TeardownRecord> begun)
{
    const auto self = shared_from_this();
    // The action refers to begun in this coroutine's frame, which lives until the await below has
    // finished; the action must not be kept beyond that.
    std::function<QCoro::Task<TeardownSettled>()> action = [this, &begun]() -> QCoro::Task<TeardownSettled> {
        if (begun) {
            // A begun record runs without a look at the store, so one that could not be written is
            // carried out too. Its own encoding serves as the text to compare on removal, which
            // works because encode gives equal records equal text.
            auto running = run(*begun, begun->encode());
            co_return co_await std::move(running);
        }
        // Read inside the queued action, so it sees what is stored when its turn comes and not
        // what was there when settle was called.
        const auto raw = m_root.read(appPrefsProvider)->read(PrefKeys::teardownPending);
        if (!raw) {
            co_return TeardownSettled(NoTeardownPending{});
        }
        const auto record = TeardownRecord::decode(*raw);
        if (!record) {
            AppLogger::condition(toCondition(AuthCondition::teardownJournalUnreadable),
                                 QStringLiteral("Abbau: Das Journal ist unlesbar und fällt"), LogArea::auth);
            auto dropping = dropIfStill(*raw);
            co_await std::move(dropping);
            co_return TeardownSettled(NoTeardownPending{});
        }
        auto running = run(*record, *raw);
        co_return co_await std::move(running);
    };
    auto settling = exclusive(action);
    co_return co_await std::move(settling);
}

// Checks that the record still fits the present sign-in, then runs the steps of its kind. raw is
// the text the record came from and is needed only to remove exactly that record.
QCoro::Task<TeardownSettled> TeardownJournal::run(TeardownRecord record, QString raw)
{
    const auto self = shared_from_this();
    const QString label = teardownKindLabel(record.kind);
    std::optional<QString> token;
    std::exception_ptr unreadable;
    // The token has to be read before the steps, which delete it. If the read fails, nothing is
    // run, since the record might belong to an earlier sign-in.
    try {
        auto reading = m_root.read(secureStorageProvider)->getAuthToken();
        token = co_await std::move(reading);
    } catch (...) {
        unreadable = std::current_exception();
    }
    if (unreadable) {
        AppLogger::error(label + QStringLiteral(": Das Token ließ sich nicht lesen"), LogArea::auth, unreadable);
        co_return TeardownSettled(TeardownIncomplete{
            record,
            StateError(label + QStringLiteral(" unvollständig – Token nicht lesbar: ") + errorToString(unreadable))});
    }
    // A revocation without a digest is never stale: its sign-in's token may still be the one here,
    // and a new sign-in withdraws the record before it saves its own token.
    const bool bindable = record.token || record.kind != TeardownKind::revoked;
    // Without a token in storage the steps run, which lets a teardown resume after its token
    // deletion had already succeeded. A sign-out without a digest is dropped once a token is
    // found, because an empty optional never equals a digest.
    if (token && bindable && record.token != tokenDigest(*token)) {
        AppLogger::warn(label + QStringLiteral(": Das Journal galt einer früheren Anmeldung und fällt ungetan"),
                        LogArea::auth);
        auto dropping = dropIfStill(raw);
        co_await std::move(dropping);
        co_return TeardownSettled(TeardownStale{});
    }

    StepCollector steps(label, LogArea::auth);
    // The loop does not stop at a recorded failure, so later steps still get their turn. A resumed
    // record starts again from the first row, so each step must tolerate work that is already
    // done.
    for (const Step& step : kSteps) {
        if (record.kind == TeardownKind::revoked ? step.revoked : step.signOut) {
            const auto action = step.action;
            auto running = steps.run(QString::fromUtf8(step.name), [this, action] { return (this->*action)(); });
            co_await std::move(running);
        }
    }
    // Removing the record is itself a collected step: if it fails, the outcome is
    // TeardownIncomplete although the teardown steps succeeded.
    if (steps.failures().isEmpty()) {
        auto removing = steps.run(QStringLiteral("Journal"), [this, &raw] { return removeIfStill(raw); });
        co_await std::move(removing);
    }
    if (const auto failure = steps.failure()) {
        co_return TeardownSettled(TeardownIncomplete{record, *failure});
    }
    co_return TeardownSettled(TeardownDone{record});
}

QCoro::Task<void> TeardownJournal::removeIfStill(QString raw)
{
    const auto prefs = m_root.read(appPrefsProvider);
    // An absent record or a different text compares unequal and is left alone, for example a
    // sign-out stored while a revocation was running.
    if (prefs->read(PrefKeys::teardownPending) == raw) {
        auto removing = prefs->remove(PrefKeys::teardownPending);
        co_await std::move(removing);
    }
}

QCoro::Task<void> TeardownJournal::dropIfStill(QString raw)
{
    const auto self = shared_from_this();
    try {
        auto removing = removeIfStill(raw);
        co_await std::move(removing);
    } catch (...) {
        AppLogger::error(QStringLiteral("Abbau: Das Journal blieb stehen"), LogArea::auth, std::current_exception());
    }
}

// Removes whatever is stored without comparing. It must finish before the new token is saved, as a
// revocation without a digest would otherwise run against the new sign-in and delete its token.
QCoro::Task<void> TeardownJournal::withdraw()
{
    return m_root.read(appPrefsProvider)->remove(PrefKeys::teardownPending);
}

QCoro::Task<void> TeardownJournal::discardStaleDeliveries()
{
    const auto self = shared_from_this();
    const auto prefs = m_root.read(appPrefsProvider);
    // A missing flag counts as nothing to do, just like a stored false.
    if (prefs->read(PrefKeys::staleDeliveries) != true) {
        co_return;
    }
    m_root.read(toastSinkProvider)->withdraw(NoticeTopic::leftSave);
    auto discarding = m_root.read(fileDeliveryProvider)->discardDeliveries();
    co_await std::move(discarding);
    // The flag goes last, so a failed or interrupted discard is tried again on the next call.
    auto removing = prefs->remove(PrefKeys::staleDeliveries);
    co_await std::move(removing);
}

// ---- the steps ----

QCoro::Task<void> TeardownJournal::wipeVault()
{
    return m_root.read(localVaultServiceProvider)->wipeVaultArtifacts();
}

QCoro::Task<void> TeardownJournal::deleteDataKey()
{
    return m_root.read(secureStorageProvider)->deleteDek();
}

QCoro::Task<void> TeardownJournal::deleteToken()
{
    return m_root.read(secureStorageProvider)->deleteAuthToken();
}

QCoro::Task<void> TeardownJournal::deleteAllSecureItems()
{
    return m_root.read(secureStorageProvider)->deleteAll();
}

QCoro::Task<void> TeardownJournal::makeDurable()
{
    return m_root.read(secureStorageDurabilityProvider)->ensureDurable();
}

QCoro::Task<void> TeardownJournal::clearTables()
{
    const auto self = shared_from_this();
    // Held from before the wipe so that the health check asks the same instance; a faulted
    // database can be replaced in its provider during clearLocalTables, and the new one would show
    // no fault.
    const auto database = m_root.read(tableAccessProvider);
    try {
        auto clearing = clearLocalTables(m_root, rootDatabase(m_root));
        co_await std::move(clearing);
    } catch (...) {
        // A faulted database is removed by the next step; only a healthy one's failure stands.
        if (!database->health().fault()) {
            throw;
        }
    }
}

QCoro::Task<void> TeardownJournal::wipeAccountPreferences()
{
    return m_root.read(appPrefsProvider)->wipeAccountScoped();
}

QCoro::Task<void> TeardownJournal::removeDatabase()
{
    return removeLocalDatabase(m_root);
}

}  // namespace sorvantik
