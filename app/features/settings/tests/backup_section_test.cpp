/*
 * Drives the backup section's rows with key presses in a real QML view and checks the questions,
 * messages and service calls that follow. The fixture builds a container whose toasts, dialogs and
 * backup service are fakes that record what they are asked. A typical test moves the focus to a
 * row, presses Return, waits until the scripted service has been called and then compares the
 * records. The fakes live as long as the fixture, so a test that acts several times clears their
 * lists in between or counts on. QML warnings collected at the end of a test make it fail in
 * TearDown.
 */
#include "app/core/providers/provider_scope.h"
#include "app/core/services/backup/backup_service.h"
#include "app/core/session/session_providers.h"
#include "app/core/teardown/tests/teardown_fixture.h"
#include "app/features/settings/backup_section_model.h"
#include "packages/core/async/serial_queue.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QCoroSignal>
#include <QKeyEvent>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Answers with the results the test queues and records what it was asked.
class ScriptedBackupService final : public BackupService
{
public:
    // The base class gets null for its other collaborators; the overrides below answer from the
    // fields alone and do not call into it.
    explicit ScriptedBackupService(Container& root)
        : BackupService(root, nullptr, nullptr, nullptr)
    {
    }
    // Taken from the front, one per import; an empty list answers `cancelled`. The tests wait for
    // the list to become empty as the sign that the import was called.
    QList<BackupResult> imports;
    // One entry per import call, so its size is also the number of calls.
    QList<bool> accepted;
    bool unsynced = false;
    // Flips `unsynced` after the first import, as a write meanwhile would.
    bool changesAfterFirstImport = false;
    BackupResult exportResult = BackupResult::done;
    // Counted inside the copy itself, so it rises only if the runner given to exportDatabase()
    // really runs the copy.
    int copies = 0;

    QCoro::Task<BackupResult> exportDatabase(ShareAnchor, CopyRunner aroundCopy) override
    {
        // The lambda's coroutine reaches `this` through its closure, so the closure must outlive
        // it. As a named local it stays in this coroutine's frame until the co_await below has
        // finished.
        std::function<QCoro::Task<void>()> copy = [this]() -> QCoro::Task<void> {
            ++copies;
            co_return;
        };
        co_await aroundCopy(copy);
        co_return exportResult;
    }
    QCoro::Task<BackupResult> importDatabase(bool acceptUnsynced) override
    {
        accepted.append(acceptUnsynced);
        // Set before the result is returned, so a caller that asks hasUnsyncedChanges() after this
        // import already sees the change.
        if (changesAfterFirstImport) {
            unsynced = true;
        }
        co_return imports.isEmpty() ? BackupResult::cancelled : imports.takeFirst();
    }
    QCoro::Task<bool> hasUnsyncedChanges() override { co_return unsynced; }
};

// Holds the fakes, the container and the view; the tests reach the section only through named
// items and key events.
class BackupSectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<Container>(std::vector<Override>{
            toastSinkProvider.overrideWithValue(std::shared_ptr<IToastSink>(toasts)),
            signOutDialogsProvider.overrideWithValue(std::shared_ptr<IDialogHelper>(dialogs)),
            backupServiceProvider.overrideWith([this](Ref& ref) -> std::shared_ptr<BackupService> {
                // Kept with its concrete type as well, because the tests script fields that
                // BackupService does not have.
                service = std::make_shared<ScriptedBackupService>(ref.container());
                return service;
            }),
        });
        // Runs the factory above now, since that is what fills `service`, and the tests use it
        // before they press a key.
        root->read(backupServiceProvider);
        qml = std::make_unique<test::QmlView>(QSize(600, 400));
        ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Settings\n"
                                         "ProviderScope { BackupSection { width: 560 } }\n")));
        // The scope is the root item that the QML text creates, so the container can be set only
        // after loading. The assertion above leaves SetUp if loading failed.
        qobject_cast<ProviderScope*>(qml->root())->setContainer(root.get());
        // focusRow() tests for active focus, which an item gets only in an active window.
        qml->view().requestActivate();
        qml->render();
    }

    void TearDown() override
    {
        // The view goes first, so that no item or model is left using the container when it is
        // disposed.
        qml.reset();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
        root->dispose();
    }

    QQuickItem* item(const char* name) const { return test::findItem(qml->root(), QString::fromLatin1(name)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Both events go straight to the window. One round of the event loop follows; work that
        // needs more rounds may still be pending on return, which is why several tests wait
        // afterwards.
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QCoreApplication::sendEvent(&qml->view(), &down);
        QCoreApplication::sendEvent(&qml->view(), &up);
        QCoreApplication::processEvents();
    }
    // Tab from the first row until the named row has the focus.
    bool focusRow(const char* name)
    {
        // A missing row gives false without a single Tab. The limit of eight ends the loop when
        // the row cannot be reached, instead of hanging the test.
        QQuickItem* row = item(name);
        for (int i = 0; i < 8 && row != nullptr && !row->hasActiveFocus(); ++i) {
            press(Qt::Key_Tab);
        }
        return row != nullptr && row->hasActiveFocus();
    }
    // Must run while the view still exists: TearDown destroys it before it looks at the list.
    void collectWarnings() { warnings += qml->takeWarnings(); }

    std::shared_ptr<test::FakeToasts> toasts = std::make_shared<test::FakeToasts>();
    std::shared_ptr<test::FakeDialogs> dialogs = std::make_shared<test::FakeDialogs>();
    std::shared_ptr<ScriptedBackupService> service;
    std::unique_ptr<Container> root;
    std::unique_ptr<test::QmlView> qml;
    QStringList warnings;
};

// Runs one restore per result, with nothing unsynced, so exactly one question is expected each
// time.
TEST_F(BackupSectionTest, EveryRestoreResultShowsItsOwnMessageAndWithdrawsAnEarlierOne)
{
    struct Case
    {
        BackupResult result;
        bool withdraws;
        QString shown;
    };
    // The pattern of a recorded failure, with %1 as its message: `failed` becomes "error|Fehler
    // beim Wiederherstellen.|Verstanden|restore|".
    const QString sticky = QStringLiteral("error|%1|Verstanden|restore|");
    // A result either withdraws the earlier message and shows a new one, or does neither.
    // `unsyncedChanges` has no row here, because it leads to a second question, as the next test
    // shows.
    const Case cases[] = {
        {BackupResult::done, true, QStringLiteral("success|Backup wiederhergestellt.|||")},
        {BackupResult::cancelled, false, QString()},
        {BackupResult::alreadyRunning, false, QString()},
        {BackupResult::localDataCleared, false, QString()},
        {BackupResult::unsupportedOnWeb, true,
         sticky.arg(QStringLiteral("Auf dem Web nicht verfügbar – bitte in der App nutzen."))},
        {BackupResult::noFileDialog, true,
         sticky.arg(QStringLiteral("Auf diesem Gerät gibt es keinen Dialog zum Wählen einer Datei."))},
        {BackupResult::notABackup, true, sticky.arg(QStringLiteral("Diese Datei ist kein Sorvantik-Backup."))},
        {BackupResult::tooOld, true,
         sticky.arg(QStringLiteral("Dieses Backup stammt aus einer älteren App-Version und lässt sich nicht mehr "
                                   "einspielen. Deine Daten liegen auf dem Server."))},
        {BackupResult::tooNew, true,
         sticky.arg(QStringLiteral("Dieses Backup stammt aus einer neueren App-Version. Nach einem Update lässt es "
                                   "sich einspielen."))},
        {BackupResult::tooLarge, true,
         sticky.arg(QStringLiteral("Diese Datei ist zu groß für ein Sorvantik-Backup (mehr als 1 GB) und wurde nicht "
                                   "eingespielt. Deine Daten sind unverändert."))},
        {BackupResult::foreignAccount, true,
         sticky.arg(QStringLiteral("Das Backup gehört zu einem anderen Konto. Deine Daten sind unverändert."))},
        {BackupResult::sessionClosed, true,
         sticky.arg(QStringLiteral("Nichts eingespielt, die App war zwischendurch gesperrt oder abgemeldet."))},
        {BackupResult::failed, true, sticky.arg(QStringLiteral("Fehler beim Wiederherstellen."))},
    };
    ASSERT_TRUE(focusRow("restoreBackupRow"));
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.result).toStdString());
        // Cleared for each case, so that the sizes and lists below speak of this restore alone.
        toasts->shown.clear();
        toasts->withdrawn.clear();
        dialogs->asked.clear();
        service->imports = {c.result};
        press(Qt::Key_Return);
        // The list becomes empty inside importDatabase(), before the section has handled the
        // result; the extra round of events lets the message appear.
        ASSERT_TRUE(test::waitUntil([&] { return service->imports.isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->asked,
                  QStringList{QStringLiteral("Backup wiederherstellen?|Wiederherstellen|Abbrechen|destruktiv")});
        EXPECT_EQ(toasts->withdrawn.size(), c.withdraws ? 1 : 0);
        EXPECT_EQ(toasts->shown, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
    }
    // `accepted` is not cleared in the loop, so 13 cases leave 13 times false. The parentheses
    // matter: braces would make a list of two elements.
    EXPECT_EQ(service->accepted, QList<bool>(std::size(cases), false));
    // Texts the section shows only when it is gone.
    EXPECT_EQ(restoreFailureText(BackupResult::unsyncedChanges),
              QStringLiteral("Nichts eingespielt, es gab inzwischen neue Änderungen."));
    EXPECT_EQ(
        restoreFailureText(BackupResult::unverifiable),
        QStringLiteral("Backup nicht eingespielt: Es enthält keine Daten, die sich deinem Konto zuordnen lassen."));
    collectWarnings();
}

TEST_F(BackupSectionTest, NewChangesMeanwhileAskAgainWithTheWarningAndACancelKeepsTheEarlierMessage)
{
    // The first import is refused and sets `unsynced`; the section then asks with the warning and
    // imports again, this time accepting the loss, and gets `done`.
    service->imports = {BackupResult::unsyncedChanges, BackupResult::done};
    service->changesAfterFirstImport = true;
    ASSERT_TRUE(focusRow("restoreBackupRow"));
    // The Enter key of the number pad; the other tests use Return, and the row must answer to
    // both.
    press(Qt::Key_Enter);
    ASSERT_TRUE(test::waitUntil([&] { return service->imports.isEmpty(); }));
    EXPECT_EQ(dialogs->asked,
              (QStringList{QStringLiteral("Backup wiederherstellen?|Wiederherstellen|Abbrechen|destruktiv"),
                           QStringLiteral("Nicht synchronisierte Änderungen|Wiederherstellen|Abbrechen|destruktiv")}));
    // The warning's confirmation accepts the loss: no second question follows.
    EXPECT_EQ(service->accepted, (QList<bool>{false, true}));
    EXPECT_EQ(toasts->shown, QStringList{QStringLiteral("success|Backup wiederhergestellt.|||")});

    toasts->shown.clear();
    toasts->withdrawn.clear();
    // From here the dialog refuses. The import count staying at 2 shows that nothing was started,
    // and the empty `withdrawn` that the earlier success message was left alone.
    dialogs->confirm = false;
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(service->accepted.size(), 2);
    EXPECT_TRUE(toasts->withdrawn.isEmpty());
    EXPECT_TRUE(toasts->shown.isEmpty());
    collectWarnings();
}

// Starts the restore at the session controller, not by the row, so the rows must follow the shared
// state and not their own key press.
TEST_F(BackupSectionTest, TheRestoreRowGivesWayWhileARestoreRunsAnywhere)
{
    QQuickItem* restoreRow = item("restoreBackupRow");
    QQuickItem* runningRow = item("restoreRunningRow");
    ASSERT_TRUE(restoreRow && runningRow);
    EXPECT_TRUE(restoreRow->isVisible());
    EXPECT_FALSE(runningRow->isVisible());

    // Keeps the restore running for as long as the test needs to look at the rows.
    auto gate = std::make_shared<detail::QueueTurn>();
    std::function<QCoro::Task<int>()> body = [gate]() -> QCoro::Task<int> {
        // Waiting for the signal of a gate that is already open would never end, so the state is
        // tested first.
        if (!gate->isOpen()) {
            co_await qCoro(gate.get(), &detail::QueueTurn::opened);
        }
        co_return 1;
    };
    auto running = root->notifier(sessionControllerProvider)->restoreSection(body);
    QCoreApplication::processEvents();
    EXPECT_FALSE(restoreRow->isVisible());
    EXPECT_TRUE(runningRow->isVisible());
    gate->open();
    // Waits for the restore to end and checks that the body's result comes through
    // restoreSection(); only then may the rows change back.
    EXPECT_EQ(test::waitFor(std::move(running)), 1);
    EXPECT_TRUE(restoreRow->isVisible());
    EXPECT_FALSE(runningRow->isVisible());
    collectWarnings();
}

// Runs one backup per result; unlike a failed restore, a failed backup shows a message with no
// button or key.
TEST_F(BackupSectionTest, TheBackupCopiesBehindTheProgressDialogAndTellsItsOutcome)
{
    struct Case
    {
        BackupResult result;
        QStringList shown;
    };
    const Case cases[] = {
        {BackupResult::done, {QStringLiteral("success|Backup erstellt.|||")}},
        {BackupResult::cancelled, {}},
        {BackupResult::unsupportedOnWeb,
         {QStringLiteral("error|Auf dem Web nicht verfügbar – bitte in der App nutzen.|||")}},
        {BackupResult::failed, {QStringLiteral("error|Fehler beim Erstellen des Backups.|||")}},
    };
    ASSERT_TRUE(focusRow("createBackupRow"));
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.result).toStdString());
        toasts->shown.clear();
        service->exportResult = c.result;
        press(Qt::Key_Return);
        // Never reset, so the expected counts run from 1 to 4 over the cases.
        ++copies;
        ASSERT_TRUE(test::waitUntil([&] { return service->copies == copies; }));
        QCoreApplication::processEvents();
        // The scripted service copies before it returns any result, so even a cancelled or failed
        // backup counts one progress dialog.
        EXPECT_EQ(dialogs->progressRuns, copies);
        EXPECT_EQ(toasts->shown, c.shown);
    }
    collectWarnings();
}

TEST_F(BackupSectionTest, TheWipeAsksFirstAndACancelLeavesEverything)
{
    // Makes the fake dialog answer no; the question is still recorded, and no progress dialog may
    // follow it.
    dialogs->confirm = false;
    ASSERT_TRUE(focusRow("wipeLocalDataRow"));
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs->asked, QStringList{QStringLiteral("Lokale Daten löschen?|Daten löschen|Abbrechen|destruktiv")});
    EXPECT_EQ(dialogs->progressRuns, 0);
    collectWarnings();
}

}  // namespace
}  // namespace sorvantik
