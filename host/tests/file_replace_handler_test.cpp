#include "host/file_replace_handler.h"

#include "tests/support/wait_for.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sorvantik;

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

MethodResult call(const QString& method, const QVariantMap& args)
{
    FileReplaceHandler handler;
    return sorvantik::test::waitFor(handler.handle(method, args));
}

class FileReplaceTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    // Only the named files remain: no staging folder is left behind.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
};

}  // namespace

TEST_F(FileReplaceTest, BadArgumentsAreRefused)
{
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
    EXPECT_EQ(call("move", {{"source", path("a")}, {"target", path("b")}}).kind(),
              MethodResult::Kind::notImplemented);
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
    const MethodResult r = call("replace", {{"source", path("source.xlsx")}, {"target", path("nope/target.xlsx")}});
    EXPECT_EQ(r.kind(), MethodResult::Kind::error);
    EXPECT_EQ(r.code(), "replace_failed");
    EXPECT_EQ(entries(), QStringList{"source.xlsx"});
}
