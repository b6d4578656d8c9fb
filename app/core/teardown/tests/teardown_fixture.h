/*
 * Provides the device and containers that the teardown tests run on. SetUp builds a root container
 * around in-memory storage, a real database and recording fakes; buildRoot() can be called again
 * with further overrides, and openSession() adds a separate session container with sync engine and
 * channel. Tests act through services read from the root and then look at the fakes and the
 * storage. The session must be disposed before the root, and the root before the database fixture
 * goes down.
 */
#pragma once

#include "app/core/auth/lock_providers.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/security/tests/vault_fixture.h"
#include "app/core/teardown/teardown_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/fake_file_delivery.h"
#include "tests/support/fake_lock_ports.h"
#include "tests/support/scripted_sync_connectivity.h"
#include "tests/support/wait_until.h"

#include <QStringList>

#include <iterator>

namespace sorvantik::test {

// Records toasts without showing them. Errors from showError() go into their own list, so tests
// can compare them without the format used for the others.
class FakeToasts final : public IToastSink
{
public:
    QStringList errors;
    // "kind|message|action label|topic|subject"; topic and subject empty for one-shot toasts.
    QStringList shown;
    // Kept as objects besides their labels in `shown`; toasts without an action add nothing, so
    // the indexes of the two lists can differ.
    QList<ToastAction> actions;
    QList<NoticeTopic> withdrawn;
    int withdrawAlls = 0;

    void show(ToastKind kind, const QString& message, std::optional<ToastAction> action) override
    {
        record(kind, message, action, QString(), std::nullopt);
    }
    void showUntilDismissed(ToastKind kind, const QString& message, std::optional<ToastAction> action,
                            NoticeTopic topic, std::optional<QString> subject) override
    {
        // Indexed by the enum's numeric value, so the order has to follow NoticeTopic. value()
        // returns an empty string for an index outside the list.
        static const QStringList kTopics{"restore", "interruptedSave", "leftSave"};
        record(kind, message, action, kTopics.value(static_cast<int>(topic)), subject);
    }
    void showError(const QString& message) override { errors.append(message); }
    void withdraw(NoticeTopic topic, const std::optional<QString>&) override { withdrawn.append(topic); }
    void withdrawAll() override { ++withdrawAlls; }

private:
    void record(ToastKind kind, const QString& message, const std::optional<ToastAction>& action, const QString& topic,
                const std::optional<QString>& subject)
    {
        static const QStringList kKinds{"success", "error", "info"};
        // Missing parts become empty strings, so an entry has five fields whatever was passed. An
        // info toast with the text "Text" and nothing else is recorded as "info|Text|||".
        shown.append(QStringList{kKinds.value(static_cast<int>(kind)), message, action ? action->label : QString(),
                                 topic, subject.value_or(QString())}
                         .join(u'|'));
        if (action) {
            actions.append(*action);
        }
    }
};

// The dialog kit: answers every confirmation with `confirm` and records what it was asked.
class FakeDialogs final : public IDialogHelper
{
public:
    bool confirm = true;
    QStringList asked;  // "title|confirm label|cancel label|destructive"
    int progressRuns = 0;

    QCoro::Task<bool> showConfirmDialog(QObject*, QString title, QString, QString confirmLabel,
                                        ConfirmDialogOptions options) override
    {
        // The body text is not recorded, so tests using this fake check title, buttons and style
        // but not the explanation.
        asked.append(QStringList{title, confirmLabel, options.cancelLabel,
                                 options.isDestructive ? QStringLiteral("destruktiv") : QStringLiteral("normal")}
                         .join(u'|'));
        co_return confirm;
    }
    QCoro::Task<void> runWithProgress(QObject*, std::function<QCoro::Task<void>()> action,
                                      std::optional<QString>) override
    {
        // Counted before the action starts, so a run whose action throws is counted too.
        ++progressRuns;
        // The action is a by-value parameter and lives in this coroutine's frame, so its captures
        // last until the awaited task ends. An exception from it passes on to the caller.
        auto running = action();
        co_await std::move(running);
    }
};

// A sync engine that does no work: it reports the `unsynced` value set by the test and remembers
// whether it was disposed.
class FakeSyncOrchestrator final : public SyncOrchestrator
{
public:
    bool unsynced = false;
    bool disposed = false;
    QCoro::Task<void> performSync() override { co_return; }
    QCoro::Task<bool> hasUnsyncedChanges() override { co_return unsynced; }
    QCoro::Task<int64_t> retryAllQuarantined() override { co_return 0; }
    void dispose() override { disposed = true; }
};

// One device with a real database (in the test's own data folder), a keychain and preferences in
// memory, the real vault, the root's teardown and journal, and fakes for what later parts bring.
class TeardownTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Comes after the database fixture's SetUp, because the root takes over the connection
        // slot prepared there.
        buildRoot();
    }

    void TearDown() override
    {
        // Tests that never opened a session have no container here.
        if (m_session) {
            m_session->dispose();
        }
        m_root->dispose();
        DatabaseTest::TearDown();
    }

    // Further overrides (a real account server client, a real router, the real session
    // controller) come after the standard ones and replace them.
    void buildRoot(std::vector<Override> extra = {})
    {
        std::vector<Override> overrides;
        overrides.push_back(appPrefsProvider.overrideWithValue(device.prefs));
        overrides.push_back(secureStorageProvider.overrideWithValue(device.storage));
        overrides.push_back(secureStorageDurabilityProvider.overrideWithValue(
            std::shared_ptr<SecureStorageDurability>(device.durability)));
        overrides.push_back(localVaultServiceProvider.overrideWithValue(device.vault));
        overrides.push_back(databaseConnectionProvider.overrideWithValue(m_slot));
        overrides.push_back(sessionCloserProvider.overrideWithValue(std::shared_ptr<ISessionCloser>(closer)));
        overrides.push_back(navigatorProvider.overrideWithValue(std::shared_ptr<INavigator>(navigator)));
        overrides.push_back(toastSinkProvider.overrideWithValue(std::shared_ptr<IToastSink>(toasts)));
        overrides.push_back(signOutDialogsProvider.overrideWithValue(std::shared_ptr<IDialogHelper>(dialogs)));
        overrides.push_back(fileDeliveryProvider.overrideWithValue(std::shared_ptr<FileDelivery>(deliveries)));
        overrides.push_back(signInPortBinding());
        // Appended last on purpose, since a later override of the same provider replaces an
        // earlier one.
        std::move(extra.begin(), extra.end(), std::back_inserter(overrides));
        // Calling this again swaps the container, but fakes and device belong to the fixture, so a
        // new root writes to the same recordings and storage.
        m_root = std::make_unique<Container>(std::move(overrides));
    }

    // A session container whose sync engine and channel have started; without `syncEngine` the
    // engine's build fails, as in a build that binds no engine.
    void openSession(bool syncEngine = true)
    {
        // This container has no link to the root: it knows only the overrides listed here.
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            syncConnectivityProvider.overrideWithValue(connectivity),
        };
        if (syncEngine) {
            overrides.push_back(syncServiceProvider.overrideWithValue(std::shared_ptr<SyncOrchestrator>(orchestrator)));
        }
        m_session = std::make_unique<Container>(std::move(overrides));
        try {
            // Reading the provider forces the engine to be built now. A failure is accepted only
            // when the caller asked for a session without an engine.
            m_session->read(syncServiceProvider);
        } catch (const std::exception&) {
            EXPECT_FALSE(syncEngine);
        }
        // The channel is live, so a disconnect shows as its close.
        channelJournal->clear();
        // Started but not awaited, as the tests only need a channel that can later be closed.
        auto connecting = m_session->read(syncConnectivityProvider)->connect(QStringLiteral("tok"));
        Q_UNUSED(connecting);
        // A plain pointer without ownership; m_session keeps the container alive, and the next
        // openSession() replaces both.
        closer->session = m_session.get();
    }

    Container& root() { return *m_root; }
    std::shared_ptr<SessionTeardown> teardown() { return m_root->read(sessionTeardownServiceProvider); }
    std::shared_ptr<TeardownJournal> journal() { return m_root->read(teardownJournalProvider); }
    std::shared_ptr<AppDatabase> database() { return m_root->read(tableAccessProvider); }

    std::optional<QString> item(const char* key) const { return device.item(QString::fromLatin1(key)); }
    // The raw text of the pending teardown record; empty when nothing is left to finish.
    std::optional<QString> stored() const { return device.prefs->read(PrefKeys::teardownPending); }
    // Waits until the router was sent somewhere `count` times in all.
    bool routedTimes(int count)
    {
        // Accepts more routes than asked for, so callers compare the whole list afterwards. The
        // count runs from the last time the list was cleared.
        return waitUntil([&] { return navigator->locations.size() >= count; });
    }

    VaultDevice device;
    std::shared_ptr<FakeSessionCloser> closer = std::make_shared<FakeSessionCloser>();
    std::shared_ptr<FakeNavigator> navigator = std::make_shared<FakeNavigator>();
    std::shared_ptr<FakeToasts> toasts = std::make_shared<FakeToasts>();
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::shared_ptr<FakeFileDelivery> deliveries = std::make_shared<FakeFileDelivery>();
    std::shared_ptr<FakeSyncOrchestrator> orchestrator = std::make_shared<FakeSyncOrchestrator>();
    // Must stay declared before `connectivity`, whose initializer uses it; members are initialized
    // in declaration order.
    std::shared_ptr<QStringList> channelJournal = std::make_shared<QStringList>();
    std::shared_ptr<SyncConnectivityManager> connectivity = test::scriptedSyncConnectivity(channelJournal);
    bool channelClosed() const { return channelJournal->contains(QStringLiteral("ws.closed")); }

private:
    // Declared before the session and after the fakes, so on destruction the session goes first,
    // then the root, then the fakes they use.
    std::unique_ptr<Container> m_root;
    std::unique_ptr<Container> m_session;
};

}  // namespace sorvantik::test
