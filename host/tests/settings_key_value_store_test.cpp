#include "host/plugins/settings_key_value_store.h"

#include "tests/support/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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
