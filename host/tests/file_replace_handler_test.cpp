/*
 * Exercises the replace operation on real files, through the same entry point the channel calls. A
 * typical test lays out files in its own temporary folder, sends a request and then checks the
 * answer, the contents and the folder listing, so a leftover staging folder fails it just as wrong
 * content does. The later tests cover what a plain copy and rename would get wrong: permission
 * bits, links, special files and remains of an earlier run.
 */
#include "host/file_replace_handler.h"

#include "tests/support/wait_for.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace sorvantik;

namespace {

// A failed assertion leaves only this helper; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives -1,
// which equals no real mode.
int modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Blocks until the handler's coroutine has finished. Each call uses a new handler, so nothing
// carries over between requests.
MethodResult call(const QString& method, const QVariantMap& args)
{
    FileReplaceHandler handler;
    return sorvantik::test::waitFor(handler.handle(method, args));
}

// The test framework builds a new fixture for each test, so each one starts in an empty folder
// that is deleted afterwards.
class FileReplaceTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Only the named files remain: no staging folder is left behind.
    QStringList entries() const
    {
        // Staging folders start with a dot and show up only with Hidden; System adds pipes and
        // dangling links. Sorting by name lets tests compare against a fixed list.
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

}  // namespace

TEST_F(FileReplaceTest, BadArgumentsAreRefused)
{
    // One argument missing, one of the wrong type, then none at all. QVariant would convert 42 or
    // true to a string, so the handler has to check the type and not merely convert.
    const QVariantMap cases[] = {
        {{"source", path("a")}},
        {{"target", path("b")}},
        {{"source", 42}, {"target", path("b")}},
        {{"source", path("a")}, {"target", true}},
        {},
    };
    for (const QVariantMap& args : cases) {
        const MethodResult r = call("replace", args);
        EXPECT_EQ(r.kind(), MethodResult::Kind::error);
        EXPECT_EQ(r.code(), "bad_args");
        EXPECT_EQ(r.message(), "source und target werden gebraucht");
    }
}

TEST_F(FileReplaceTest, OtherMethodsAreNotImplemented)
{
    // The arguments are valid, so only the method name can cause this answer.
    EXPECT_EQ(call("move", {{"source", path("a")}, {"target", path("b")}}).kind(), MethodResult::Kind::notImplemented);
}

TEST_F(FileReplaceTest, ReplacesAnExistingTargetAndKeepsTheSource)
{
    writeFile(path("source.xlsx"), "new content");
    writeFile(path("target.xlsx"), "old content");
    const MethodResult r = call("replace", {{"source", path("source.xlsx")}, {"target", path("target.xlsx")}});
    EXPECT_EQ(r.kind(), MethodResult::Kind::success);
    EXPECT_EQ(r.value().toString(), "replaced");
    EXPECT_EQ(readFile(path("target.xlsx")), "new content");
    EXPECT_EQ(readFile(path("source.xlsx")), "new content");
    EXPECT_EQ(entries(), (QStringList{"source.xlsx", "target.xlsx"}));
}

TEST_F(FileReplaceTest, MovesTheCopyWhereNoTargetExists)
{
    writeFile(path("source.pdf"), "pdf");
    // The target gets a folder of its own, so the listing of that folder shows whether staging
    // left anything beside the new file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    const MethodResult r = call("replace", {{"source", path("source.pdf")}, {"target", path("out/Klassenliste.pdf")}});
    EXPECT_EQ(r.kind(), MethodResult::Kind::success);
    EXPECT_EQ(readFile(path("out/Klassenliste.pdf")), "pdf");
    EXPECT_TRUE(QFile::exists(path("source.pdf")));
    EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Klassenliste.pdf"});
}

TEST_F(FileReplaceTest, MissingSourceLeavesTheTargetUnchanged)
{
    writeFile(path("target.xlsx"), "old content");
    const MethodResult r = call("replace", {{"source", path("missing.xlsx")}, {"target", path("target.xlsx")}});
    EXPECT_EQ(r.kind(), MethodResult::Kind::error);
    EXPECT_EQ(r.code(), "replace_failed");
    EXPECT_EQ(r.message(), "POSIX 2");  // ENOENT
    EXPECT_EQ(readFile(path("target.xlsx")), "old content");
    EXPECT_EQ(entries(), QStringList{"target.xlsx"});
}

TEST_F(FileReplaceTest, MissingTargetFolderFailsWithoutLeftovers)
{
    writeFile(path("source.xlsx"), "x");
    // The folder "nope" does not exist, so there is nowhere to stage the copy. The listing below
    // also proves that the handler does not create it.
    const MethodResult r = call("replace", {{"source", path("source.xlsx")}, {"target", path("nope/target.xlsx")}});
    EXPECT_EQ(r.kind(), MethodResult::Kind::error);
    EXPECT_EQ(r.code(), "replace_failed");
    EXPECT_EQ(entries(), QStringList{"source.xlsx"});
}

TEST_F(FileReplaceTest, TheReplacedFileKeepsItsPermissionBits)
{
    writeFile(path("source.xlsx"), "new");
    // The modes lie on both sides of what a new file usually gets: created with 0666 under a umask
    // of 022 it would end up as 0644, so 0666 survives only if the bits are set explicitly.
    for (const int mode : {0600, 0640, 0755, 0666}) {
        // Printed in decimal on a failure: 0600 appears as 384.
        SCOPED_TRACE(mode);
        writeFile(path("target.xlsx"), "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path("target.xlsx")).constData(), static_cast<mode_t>(mode)), 0);
        EXPECT_EQ(call("replace", {{"source", path("source.xlsx")}, {"target", path("target.xlsx")}}).kind(),
                  MethodResult::Kind::success);
        EXPECT_EQ(readFile(path("target.xlsx")), "new");
        EXPECT_EQ(modeOf(path("target.xlsx")), mode);
    }
}

TEST_F(FileReplaceTest, ALinkAsTargetKeepsPointingAtTheReplacedFile)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("real"));
    writeFile(path("source.xlsx"), "new");
    // The link is what the request names; the file is where the new content must arrive.
    struct Case
    {
        const char* name;
        QString link;
        QString pointsTo;  // as written into the link
        QString file;      // the file that gets replaced
        QString second;    // a further link in between, if any
    };
    // Relative link texts resolve against the folder holding the link, not the working directory.
    // In the chain, chain.xlsx leads to middle.xlsx and that one to real/c.xlsx, so following a
    // single step would overwrite the middle link.
    const Case cases[] = {
        {"absolute", path("abs.xlsx"), path("real/a.xlsx"), path("real/a.xlsx"), {}},
        {"relative", path("rel.xlsx"), "real/b.xlsx", path("real/b.xlsx"), {}},
        {"chain", path("chain.xlsx"), "middle.xlsx", path("real/c.xlsx"), path("middle.xlsx")},
        {"dangling", path("new.xlsx"), "real/d.xlsx", path("real/d.xlsx"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.second.isEmpty()) {
            ASSERT_EQ(::symlink("real/c.xlsx", QFile::encodeName(c.second).constData()), 0);
        }
        // The dangling case leaves real/d.xlsx absent, so the replace has to create it through the
        // link.
        if (QString(c.name) != "dangling") {
            writeFile(c.file, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(c.file).constData(), 0600), 0);
        }
        ASSERT_EQ(::symlink(QFile::encodeName(c.pointsTo).constData(), QFile::encodeName(c.link).constData()), 0);
        const MethodResult r = call("replace", {{"source", path("source.xlsx")}, {"target", c.link}});
        EXPECT_EQ(r.kind(), MethodResult::Kind::success) << r.message().toStdString();
        // A rename onto the link's own path would turn the link into a regular file and leave the
        // file behind it untouched.
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_FALSE(QFileInfo(c.file).isSymLink());
        EXPECT_EQ(readFile(c.file), "new");
        if (QString(c.name) != "dangling") {
            EXPECT_EQ(modeOf(c.file), 0600);
        }
    }
    // Staging belongs in the folder of the resolved file, so this is where leftovers would appear.
    EXPECT_EQ(QDir(path("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"a.xlsx", "b.xlsx", "c.xlsx", "d.xlsx"}));
}

TEST_F(FileReplaceTest, ASourceThatIsNotARegularFileIsRefused)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    // An ordinary open for reading waits on a pipe until a writer comes, and none does here, so a
    // handler that opened it that way would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    writeFile(path("target.xlsx"), "old");
    for (const QString& source : {path("folder"), QStringLiteral("/dev/null"), path("pipe")}) {
        SCOPED_TRACE(source.toStdString());
        const MethodResult r = call("replace", {{"source", source}, {"target", path("target.xlsx")}});
        EXPECT_EQ(r.kind(), MethodResult::Kind::error);
        EXPECT_EQ(r.message(), "POSIX 22");  // EINVAL
        EXPECT_EQ(readFile(path("target.xlsx")), "old");
    }
    // The folder and the pipe are still there: a refused source is not consumed.
    EXPECT_EQ(entries(), (QStringList{"folder", "pipe", "target.xlsx"}));
}

TEST_F(FileReplaceTest, StagingFoldersOfAKilledReplaceAreSwept)
{
    const QDir folder(dir.path());
    // Left by a killed replace: our prefix, mkdtemp's six characters, plain files inside.
    ASSERT_TRUE(folder.mkpath(".sorvantik-replace-a1B2c3"));
    writeFile(path(".sorvantik-replace-a1B2c3/target.xlsx"), "half");
    // An empty staging folder has to go as well, as left by a replace killed before its copy
    // began.
    ASSERT_TRUE(folder.mkpath(".sorvantik-replace-Qw3rTy"));
    // Not ours to remove: another name, something that is not a folder, a folder holding a folder.
    ASSERT_TRUE(folder.mkpath(".sorvantik-replace-notes"));
    // The name fits the pattern with its six characters, so only the check for a folder spares it.
    writeFile(path(".sorvantik-replace-x1y2z3"), "a file");
    // The name fits here too; the nested folder is what marks it as foreign.
    ASSERT_TRUE(folder.mkpath(".sorvantik-replace-Zz9Zz9/inner"));
    writeFile(path("source.xlsx"), "new");

    // An ordinary replace does the sweeping; no separate request is needed.
    EXPECT_EQ(call("replace", {{"source", path("source.xlsx")}, {"target", path("target.xlsx")}}).kind(),
              MethodResult::Kind::success);
    // Both matching folders are gone, while "notes", with five characters after the prefix instead
    // of six, stays.
    EXPECT_EQ(entries(), (QStringList{".sorvantik-replace-Zz9Zz9", ".sorvantik-replace-notes",
                                      ".sorvantik-replace-x1y2z3", "source.xlsx", "target.xlsx"}));
}
