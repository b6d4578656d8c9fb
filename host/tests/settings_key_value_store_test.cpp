#include "host/plugins/settings_key_value_store.h"

#include "tests/support/wait_for.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>
#include <sys/resource.h>

using namespace sorvantik;

TEST(SettingsKeyValueStoreTest, ValuesKeepTheirTypeAcrossARestart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        SettingsKeyValueStore store(file);
        EXPECT_TRUE(test::waitFor(store.set("lock_enabled", true)));
        EXPECT_TRUE(test::waitFor(store.set("lock_grace_seconds", qint64(0))));
        EXPECT_TRUE(test::waitFor(store.set("theme_color", QStringLiteral("i:not a number"))));
        EXPECT_TRUE(test::waitFor(store.set("gone", QStringLiteral("x"))));
        EXPECT_TRUE(test::waitFor(store.remove("gone")));
    }
    SettingsKeyValueStore reopened(file);
    const QVariantMap all = reopened.readAll();
    EXPECT_EQ(all.value("lock_enabled").typeId(), QMetaType::Bool);
    EXPECT_EQ(all.value("lock_enabled").toBool(), true);
    EXPECT_EQ(all.value("lock_grace_seconds").typeId(), QMetaType::LongLong);
    EXPECT_EQ(all.value("lock_grace_seconds").toLongLong(), 0);
    EXPECT_EQ(all.value("theme_color").toString(), "i:not a number");
    EXPECT_FALSE(all.contains("gone"));
}

namespace {

// While it lives, no file of this process may grow past one byte: writes fail as on a full disk,
// while reading still works.
class FullDisk
{
public:
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = m_saved;
        tiny.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

}  // namespace

TEST(SettingsKeyValueStoreTest, ARefusedChangeIsTakenBackAndLaterChangesCountOnTheirOwn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    SettingsKeyValueStore store(file);
    ASSERT_TRUE(test::waitFor(store.set("theme_color", QStringLiteral("FF000000"))));
    {
        FullDisk full;
        EXPECT_FALSE(test::waitFor(store.set("onboarding_completed", true)));
        EXPECT_FALSE(test::waitFor(store.remove("theme_color")));
    }
    // The disk has room again: the next change is judged by itself, and neither refused change
    // reaches the file with it.
    EXPECT_TRUE(test::waitFor(store.set("lock_enabled", true)));

    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_TRUE(text.contains("theme_color=s:FF000000")) << text.constData();
    EXPECT_TRUE(text.contains("lock_enabled")) << text.constData();
    EXPECT_FALSE(text.contains("onboarding_completed")) << text.constData();
}

// Changes are written on the store's writer thread: made one after the other without waiting,
// they still reach the file in their order, and those still being written when the store goes
// (the end of the program) are written before it is gone.
TEST(SettingsKeyValueStoreTest, ChangesMadeWithoutWaitingReachTheFileInTheirOrderBeforeTheStoreGoes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    std::vector<QCoro::Task<bool>> writes;
    {
        SettingsKeyValueStore store(file);
        writes.push_back(store.set("lock_grace_seconds", qint64(30)));
        writes.push_back(store.set("gone", QStringLiteral("x")));
        writes.push_back(store.set("lock_grace_seconds", qint64(60)));
        writes.push_back(store.remove("gone"));
        writes.push_back(store.set("gone", QStringLiteral("back")));
        writes.push_back(store.remove("never_there"));
        writes.push_back(store.set("lock_enabled", true));
    }
    for (QCoro::Task<bool>& write : writes) {
        EXPECT_TRUE(test::waitFor(std::move(write)));
    }
    const QVariantMap all = SettingsKeyValueStore(file).readAll();
    EXPECT_EQ(all.value("lock_grace_seconds").toLongLong(), 60);
    EXPECT_EQ(all.value("gone").toString(), "back");
    EXPECT_EQ(all.value("lock_enabled").toBool(), true);
    EXPECT_FALSE(all.contains("never_there"));
}
