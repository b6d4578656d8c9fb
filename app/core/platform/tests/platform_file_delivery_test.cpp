/*
 * Runs file deliveries against real temporary folders, with scripted panels and a replaceable
 * rename step. A save stages its file in the app's temporary folder, asks the save panel for a
 * target and renames the file onto it; if that fails it tries the replace channel and then a copy.
 * The fixture shares the folders, the panels, the channel registry and the errno for the rename.
 * Tests script the panel's answer before they await a delivery, then read both folders for content
 * and leftovers.
 */
#include "app/core/platform/platform_file_delivery.h"

#include "packages/observability/app_observability.h"
#include "packages/observability/tests/recording_reporter.h"
#include "tests/support/wait_for.h"

#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <utility>
#include <sys/stat.h>

using namespace sorvantik;

namespace {

// Answers the panels with scripted paths (none = cancelled) and records how they overlapped.
class ScriptedPanels : public FilePanels
{
public:
    std::optional<QString> saveAnswer;
    std::optional<QString> openAnswer;
    int open = 0;
    // The highest number of save panels open at one moment: 1 while saves queue, 2 as soon as two
    // of them overlap. The open panel does not count here.
    int maxOpen = 0;
    // Counts both kinds of panel, so 0 proves that a delivery ended before anybody was asked for a
    // path.
    int shown = 0;
    // Runs once while the save panel is open, that is while a save is between staging and finishing.
    std::function<QCoro::Task<void>()> whileSavePanelOpen;

    QCoro::Task<std::optional<QString>> showSavePanel(QString) override
    {
        ++shown;
        // The increment happens inside the comparison, so the panel being opened already counts:
        // the first one gives 1.
        maxOpen = std::max(maxOpen, ++open);
        // Runs once; held here, since the running lambda's captures must outlive its waits.
        const auto hook = std::exchange(whileSavePanelOpen, nullptr);
        if (hook) {
            auto running = hook();
            co_await running;
        }
        // Keeps the panel open over a turn of the event loop. Without the wait a second save could
        // never arrive between the increment and the decrement, and an overlap would go unnoticed.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --open;
        // The answer is copied, not moved out, so a later panel in the same test gets the same
        // path.
        co_return std::as_const(saveAnswer);
    }
    QCoro::Task<std::optional<QString>> showOpenPanel(QString, QStringList) override
    {
        ++shown;
        co_return std::as_const(openAnswer);
    }
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened apart from an empty one when contents are
    // compared.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // A failed ASSERT returns from this helper only, which is why it returns void; the calling
    // test records the failure and goes on. It also lets coroutines use the helper, where a plain
    // return is not allowed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

int modeOf(const QString& path)
{
    struct stat info
    {
    };
    // The mask drops the file type and keeps the permission and special bits: a regular file with
    // st_mode 0100600 gives 0600. A failed stat gives -1, which no mode can equal. Links are
    // followed, so the result describes the file behind them.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

class FileDeliveryTest : public ::testing::Test
{
protected:
    QTemporaryDir temp;    // the app's temporary folder
    QTemporaryDir target;  // the teacher's folder
    SystemScreens screens;
    MethodChannelRegistry channels;
    // Shared with the delivery, so a test can change the answers and read the counters after
    // make().
    std::shared_ptr<ScriptedPanels> panels = std::make_shared<ScriptedPanels>();
    int renameError = 0;  // 0: rename works; otherwise the errno it fails with

    std::unique_ptr<PlatformFileDelivery> make()
    {
        return std::make_unique<PlatformFileDelivery>(
            screens, panels, channels, temp.path(), [this](const QString& s, const QString& t) {
                // Read through the fixture at each rename, not when the delivery is made, so a
                // test may set renameError after make().
                return renameError != 0 ? renameError : PlatformFileDelivery::posixRename(s, t);
            });
    }
    QStringList tempEntries() const
    {
        // Hidden entries are listed too, so a leftover dot file or staging folder fails the
        // emptiness checks.
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QString targetPath() const { return target.filePath("Noten_5a.xlsx"); }
};

}  // namespace

TEST_F(FileDeliveryTest, CancelledSaveLeavesNothingBehind)
{
    auto delivery = make();
    panels->saveAnswer.reset();
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "data", "Noten_5a.xlsx", "", "")), DeliveryResult::cancelled);
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_FALSE(screens.anyOpen());
    EXPECT_EQ(delivery->lastSavedName(), QString());
}

// The name the teacher gave the file in the save panel is kept for the toast that follows.
TEST_F(FileDeliveryTest, ASaveKeepsTheNameChosenInThePanel)
{
    auto delivery = make();
    panels->saveAnswer = target.filePath("Noten Herbst.xlsx");
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "new", "Noten_5a.xlsx", "", "")), DeliveryResult::done);
    EXPECT_EQ(delivery->lastSavedName(), QStringLiteral("Noten Herbst.xlsx"));
}

TEST_F(FileDeliveryTest, SaveReplacesTheTargetInOneStep)
{
    auto delivery = make();
    writeFile(targetPath(), "old");
    panels->saveAnswer = targetPath();
    // renameError is still 0, so the step under test passes through to the real posixRename.
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "new", "Noten_5a.xlsx", "", "")), DeliveryResult::done);
    EXPECT_EQ(readFile(targetPath()), "new");
    EXPECT_TRUE(tempEntries().isEmpty());
}

TEST_F(FileDeliveryTest, FailedRenameFallsBackToTheChannelThenToACopy)
{
    struct Case
    {
        const char* name;
        std::optional<MethodResult> channelAnswer;  // none: the channel is not served
        QByteArray expectedTarget;
        QString secondWarning;  // after "rename failed"; empty: none
    };
    // Each row makes the rename fail and varies what comes next. Only the answer "replaced" ends
    // the save at the channel; a refusal, an unknown success value and an unserved channel each
    // lead to the copy and to a warning of their own.
    const Case cases[] = {
        {"channel replaces", MethodResult::success(QStringLiteral("replaced")), "kept-by-channel", {}},
        {"channel refuses", MethodResult::error("replace_failed", "POSIX 18"), "new",
         "W [delivery] Speichern: Das System ersetzte nicht (replace_failed: POSIX 18), die App kopiert"},
        {"unknown answer", MethodResult::success(QStringLiteral("ok?")), "new",
         "W [delivery] Speichern: Unbekannte Antwort beim Ersetzen, die App kopiert"},
        {"no channel", std::nullopt, "new", "W [delivery] Speichern: Kein Kanal zum Ersetzen, die App kopiert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        // The registry outlives a pass of the loop. Without the removal the last row would still
        // find the handler of the row before it, which refers to that pass's call counter.
        channels.removeHandler("sorvantik/file_replace");
        int calls = 0;
        if (c.channelAnswer) {
            channels.setHandler(
                "sorvantik/file_replace",
                [&, answer = *c.channelAnswer](const QString&, const QVariantMap& args) -> QCoro::Task<MethodResult> {
                    ++calls;
                    EXPECT_TRUE(args.value("source").toString().endsWith("Noten_5a.xlsx"));
                    // The handler writes text of its own, so the target's content shows who
                    // delivered: "kept-by-channel" for the channel, "new" for the app's copy.
                    if (answer.kind() == MethodResult::Kind::success && answer.value().toString() == "replaced") {
                        writeFile(args.value("target").toString(), "kept-by-channel");
                    }
                    co_return answer;
                });
        }
        writeFile(targetPath(), "old");
        // EXDEV is what rename gives across file systems. Its value on Linux is 18, the number in
        // the expected warning.
        renameError = EXDEV;
        panels->saveAnswer = targetPath();
        auto delivery = make();
        EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "new", "Noten_5a.xlsx", "", "")), DeliveryResult::done);
        EXPECT_EQ(readFile(targetPath()), c.expectedTarget);
        // A served channel is asked exactly once, even when it refuses; there is no second try
        // before the copy.
        EXPECT_EQ(calls, c.channelAnswer ? 1 : 0);
        EXPECT_TRUE(tempEntries().isEmpty());
        // The whole log is compared in order: the rename warning comes first in each row, then the
        // channel's warning if the row has one.
        QStringList warnings{"W [delivery] Speichern: Umbenennen ging nicht (errno 18), das System ersetzt"};
        if (!c.secondWarning.isEmpty()) {
            warnings.append(c.secondWarning);
        }
        EXPECT_EQ(test::LogCapture::lines(), warnings);
        // Only the target remains in the teacher's folder: the copy went through a temporary file.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Noten_5a.xlsx"});
    }
}

TEST_F(FileDeliveryTest, FailedCopyGivesFailedAndKeepsTheOldTarget)
{
    auto delivery = make();
    renameError = EXDEV;
    // The parent folder does not exist and no channel is served, so the copy, the last resort, has
    // nowhere to create its file.
    panels->saveAnswer = target.filePath("missing-folder/Noten.xlsx");
    test::LogCapture log;
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "new", "Noten.xlsx", "", "")), DeliveryResult::failed);
    EXPECT_TRUE(tempEntries().isEmpty());
    // Filtered because the failed rename has logged a warning before the final error.
    EXPECT_EQ(test::LogCapture::lines().filter("Auslieferung fehlgeschlagen"),
              QStringList{"E [delivery] Auslieferung fehlgeschlagen"});
    EXPECT_EQ(log.reporter->reports.size(), 1u);
}

TEST_F(FileDeliveryTest, ACopyThatBreaksOffKeepsTheExistingTarget)
{
    // The target's file system refuses to grow past 4 KiB: the copy fails after its first block.
    const QByteArray big(256 * 1024, 'n');
    writeFile(targetPath(), "old");
    panels->saveAnswer = targetPath();
    struct rlimit previous
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, an error the copy can report.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    // The limit is lowered inside the rename step because by then the 256 KiB file has been
    // staged. Set any earlier, it would break the staging and the copy would never be reached.
    PlatformFileDelivery delivery(screens, panels, channels, temp.path(), [&](const QString&, const QString&) {
        const struct rlimit small
        {
            // Only the soft limit drops. The hard limit keeps its old value, since a process
            // without privileges could not raise it again afterwards.
            4096, previous.rlim_max
        };
        ::setrlimit(RLIMIT_FSIZE, &small);
        return EXDEV;
    });
    test::LogCapture log;
    const DeliveryResult result = test::waitFor(delivery.deliverBytes({}, big, "Noten_5a.xlsx", "", ""));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Limit and signal handling belong to the whole process, so both are restored before the first
    // check, and no failing assertion can leave them changed for later tests.
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_EQ(result, DeliveryResult::failed);
    EXPECT_EQ(readFile(targetPath()), "old");
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Noten_5a.xlsx"});
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_EQ(test::LogCapture::lines().filter("Auslieferung fehlgeschlagen"),
              QStringList{"E [delivery] Auslieferung fehlgeschlagen"});
    ASSERT_EQ(log.reporter->reports.size(), 1u);
}

TEST_F(FileDeliveryTest, AStagingFolderThatCannotBeMadeFailsTheSave)
{
    // A plain file stands where the app's temporary folder would go.
    writeFile(temp.filePath("blocked"), "kein Ordner");
    PlatformFileDelivery delivery(screens, panels, channels, temp.filePath("blocked/tmp"));
    panels->saveAnswer = targetPath();
    test::LogCapture log;
    EXPECT_EQ(test::waitFor(delivery.deliverBytes({}, "new", "Noten_5a.xlsx", "", "")), DeliveryResult::failed);
    // deliverBytes turns the failure into a result and logs it, while writeAndDeliver below throws
    // it to its caller.
    EXPECT_EQ(test::LogCapture::lines(), QStringList{"E [delivery] Auslieferung fehlgeschlagen"});

    FileDelivery::WriteCallback write = [](QString path) -> QCoro::Task<void> {
        writeFile(path, "backup");
        co_return;
    };
    EXPECT_THROW(test::waitFor(delivery.writeAndDeliver({}, "Backup.sqlite", "", "", write)), FileSystemException);
    // Staging comes before the panel, so neither attempt asked for a target.
    EXPECT_EQ(panels->shown, 0);
}

TEST_F(FileDeliveryTest, ThrowingWriteCallbackLeavesNoStagingFolder)
{
    auto delivery = make();
    panels->saveAnswer = targetPath();
    FileDelivery::WriteCallback failing = [](QString) -> QCoro::Task<void> {
        throw StateError("VACUUM INTO ging schief");
        // Never reached, but it makes the lambda a coroutine: the error then travels through the
        // awaited task instead of leaving the call itself.
        co_return;
    };
    EXPECT_THROW(test::waitFor(delivery->writeAndDeliver({}, "Backup.sqlite", "", "", failing)), StateError);
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_EQ(panels->shown, 0);
}

TEST_F(FileDeliveryTest, TwoSavesShowTheirPanelsOneAfterTheOther)
{
    auto delivery = make();
    panels->saveAnswer = targetPath();
    auto first = delivery->deliverBytes({}, "one", "Noten_5a.xlsx", "", "");
    // Started before the first save is awaited. QCoro tasks run eagerly up to their first wait, so
    // both deliveries are in progress together and only the queue keeps their panels apart.
    auto second = delivery->deliverBytes({}, "two", "Noten_5a.xlsx", "", "");
    EXPECT_EQ(test::waitFor(std::move(first)), DeliveryResult::done);
    EXPECT_EQ(test::waitFor(std::move(second)), DeliveryResult::done);
    EXPECT_EQ(panels->maxOpen, 1);
    // Both saves go to one target, so the last content also shows that they ran in the order of
    // the calls.
    EXPECT_EQ(readFile(targetPath()), "two");
}

TEST_F(FileDeliveryTest, PickHandsAPrivateCopyToTheAction)
{
    auto delivery = make();
    writeFile(target.filePath("backup.sqlite"), "db");
    panels->openAnswer = target.filePath("backup.sqlite");

    QString seen;
    std::function<QCoro::Task<int>(QString)> action = [&](QString path) -> QCoro::Task<int> {
        seen = path;
        EXPECT_EQ(readFile(path), "db");
        co_return 42;
    };
    EXPECT_EQ(test::waitFor(delivery->withPickedFile<int>({"sqlite", "db"}, "Datenbank", {}, action)), 42);
    // The action received a path in the pick folder, not the chosen file. The copy is gone once
    // the action ends, and the original stays.
    EXPECT_TRUE(seen.startsWith(delivery->pickFolder()));
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_EQ(readFile(target.filePath("backup.sqlite")), "db");

    std::function<QCoro::Task<int>(QString)> throwing = [](QString) -> QCoro::Task<int> {
        throw StateError("kein Backup dieses Kontos");
        co_return 0;
    };
    // An action that throws must not skip the cleanup, and its error reaches the caller unchanged.
    EXPECT_THROW(test::waitFor(delivery->withPickedFile<int>({"sqlite"}, "Datenbank", {}, throwing)), StateError);
    EXPECT_TRUE(tempEntries().isEmpty());

    panels->openAnswer.reset();
    bool ran = false;
    std::function<QCoro::Task<int>(QString)> unused = [&](QString) -> QCoro::Task<int> {
        ran = true;
        co_return 1;
    };
    // A cancelled panel gives an empty optional, which differs from any number an action could
    // return.
    EXPECT_FALSE(test::waitFor(delivery->withPickedFile<int>({"sqlite"}, "Datenbank", {}, unused)).has_value());
    EXPECT_FALSE(ran);
}

TEST_F(FileDeliveryTest, LegacyFilesAndLeftFoldersAreDiscarded)
{
    auto delivery = make();
    writeFile(temp.filePath("Sorvantik_Export_alt.zip"), "x");
    writeFile(temp.filePath("andere.txt"), "y");
    writeFile(temp.filePath("sorvantik_notizen.txt"), "z");  // not the legacy prefix: case matters
    ASSERT_TRUE(QDir().mkpath(delivery->deliveryFolder()));
    ASSERT_TRUE(QDir().mkpath(delivery->pickFolder()));

    test::waitFor(delivery->discardDeliveries());
    const QStringList others{"andere.txt", "sorvantik_notizen.txt"};
    EXPECT_EQ(tempEntries(), others);

    // The first discard removed this folder as well, so it is made again to give discardStalePicks
    // something to remove by itself.
    ASSERT_TRUE(QDir().mkpath(delivery->pickFolder()));
    test::waitFor(delivery->discardStalePicks());
    EXPECT_EQ(tempEntries(), others);

    // No save ran in this test, so nothing is reported as interrupted and the left version comes
    // back as not saved, with no screen still open.
    EXPECT_TRUE(delivery->takeInterruptedSaves().isEmpty());
    const auto outcome = test::waitFor(delivery->saveLeftVersion({}));
    ASSERT_TRUE(std::holds_alternative<LeftVersionNotSaved>(outcome));
    EXPECT_TRUE(std::get<LeftVersionNotSaved>(outcome).stillOpen.isEmpty());
}

TEST_F(FileDeliveryTest, ASaveSweepsTheLegacyFilesFirst)
{
    auto delivery = make();
    writeFile(temp.filePath("Sorvantik_Backup_2025-01-31.sqlite"), "x");
    writeFile(temp.filePath("sorvantik_notizen.txt"), "z");
    ASSERT_TRUE(QDir().mkpath(temp.filePath("Sorvantik_Ordner")));  // a folder, not a legacy file
    panels->saveAnswer = targetPath();
    bool sweptBeforeWriting = false;
    FileDelivery::WriteCallback write = [&](QString path) -> QCoro::Task<void> {
        // Looked up inside the callback, since a check after the save could not tell a sweep
        // before the writing from one after it.
        sweptBeforeWriting = !QFile::exists(temp.filePath("Sorvantik_Backup_2025-01-31.sqlite"));
        writeFile(path, "new");
        co_return;
    };
    EXPECT_EQ(test::waitFor(delivery->writeAndDeliver({}, "Noten_5a.xlsx", "", "", write)), DeliveryResult::done);
    EXPECT_TRUE(sweptBeforeWriting);
    // QDir sorts by name without regard to case, so "notizen" comes before "Ordner" despite its
    // small first letter.
    EXPECT_EQ(tempEntries(), (QStringList{"sorvantik_notizen.txt", "Sorvantik_Ordner"}));
    EXPECT_EQ(readFile(targetPath()), "new");
}

TEST_F(FileDeliveryTest, DiscardWhileASaveRunsDoesNotFailAndTheSaveDeliversNothing)
{
    auto delivery = make();
    writeFile(targetPath(), "old");
    writeFile(temp.filePath("Sorvantik_Export_alt.zip"), "x");
    panels->saveAnswer = targetPath();
    bool busyStaging = false;
    std::exception_ptr discardFailure;
    panels->whileSavePanelOpen = [&]() -> QCoro::Task<void> {
        // Shows that a staging folder existed at the moment of the discard; otherwise the test
        // would pass with nothing to remove.
        busyStaging = QDir(delivery->deliveryFolder()).exists();
        try {
            auto discarding = delivery->discardDeliveries();
            co_await discarding;
        } catch (...) {
            // Kept for a check after the save. Let through, the error would pass from the panel
            // into the delivery and could produce the same failed result that the test expects
            // anyway.
            discardFailure = std::current_exception();
        }
    };
    test::LogCapture log;
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "new", "Noten_5a.xlsx", "", "")), DeliveryResult::failed);
    EXPECT_TRUE(busyStaging);
    EXPECT_FALSE(discardFailure);
    // The staged file went with the discard: the teacher's file stays as it was.
    EXPECT_EQ(readFile(targetPath()), "old");
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Noten_5a.xlsx"});
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_EQ(test::LogCapture::lines().filter("Auslieferung fehlgeschlagen"),
              QStringList{"E [delivery] Auslieferung fehlgeschlagen"});

    // The queue goes on: the next save delivers.
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "newer", "Noten_5a.xlsx", "", "")), DeliveryResult::done);
    EXPECT_EQ(readFile(targetPath()), "newer");
}

TEST_F(FileDeliveryTest, AFileNameThatIsAPathIsRefusedBeforeAnythingIsWritten)
{
    auto delivery = make();
    panels->saveAnswer = targetPath();
    // A backslash is an ordinary character in Linux file names, yet it is refused just as a slash
    // is.
    for (const QString& name :
         {QStringLiteral("../Noten.xlsx"), QStringLiteral("sub/Noten.xlsx"), QStringLiteral("/tmp/Noten.xlsx"),
          QStringLiteral(".."), QStringLiteral("."), QStringLiteral(""), QStringLiteral("a\\Noten.xlsx")}) {
        SCOPED_TRACE(name.toStdString());
        test::LogCapture log;
        EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "new", name, "", "")), DeliveryResult::failed);
        EXPECT_EQ(test::LogCapture::lines(), QStringList{"E [delivery] Auslieferung fehlgeschlagen"});

        bool written = false;
        FileDelivery::WriteCallback write = [&](QString) -> QCoro::Task<void> {
            written = true;
            co_return;
        };
        // The same names go through both entry points: here the refusal arrives as an exception,
        // above as a failed result.
        EXPECT_THROW(test::waitFor(delivery->writeAndDeliver({}, name, "", "", write)), ArgumentError);
        EXPECT_FALSE(written);
        EXPECT_TRUE(tempEntries().isEmpty());
    }
    // Counted over seven names with two attempts each: none of the fourteen reached a panel.
    EXPECT_EQ(panels->shown, 0);
    EXPECT_FALSE(QFile::exists(targetPath()));
}

TEST_F(FileDeliveryTest, SavingOverAPrivateFileOrALinkKeepsThem)
{
    auto delivery = make();
    panels->saveAnswer = targetPath();
    writeFile(targetPath(), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(targetPath()).constData(), 0600), 0);
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "new", "Noten_5a.xlsx", "", "")), DeliveryResult::done);
    EXPECT_EQ(readFile(targetPath()), "new");
    // A replacing file brings its own mode along, so the target's 0600 has to be carried over to
    // it or a private file would open up to others.
    EXPECT_EQ(modeOf(targetPath()), 0600);

    // The teacher chose a link: the file it points to is replaced, the link stays.
    const QString link = target.filePath("Verknüpfung.xlsx");
    ASSERT_TRUE(QFile::link(targetPath(), link));
    panels->saveAnswer = link;
    EXPECT_EQ(test::waitFor(delivery->deliverBytes({}, "newer", "Noten_5a.xlsx", "", "")), DeliveryResult::done);
    // A rename onto the link's own path would put a plain file in its place and leave the linked
    // file at "new". The save has to resolve the link first.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(targetPath()), "newer");
    EXPECT_EQ(modeOf(targetPath()), 0600);
}
