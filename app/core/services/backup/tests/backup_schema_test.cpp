#include "app/core/database/app_database.h"
#include "app/core/services/backup/backup_file_check.h"
#include "tests/support/golden_file.h"
#include "tests/support/wait_for.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A restore takes only a file whose schema text equals a fresh database's of the same version. A
// trigger, index or table changed without a version step would turn every earlier backup of that
// version into "kein Sorvantik-Backup"; pinned here, such a change fails this test instead. A new
// version writes its own file (SORVANTIK_UPDATE_GOLDEN=1); the file of a released version never
// changes.
TEST(BackupSchemaTest, TheSchemaOfTheCurrentVersionIsTheOnePinnedForIt)
{
    const SchemaRows rows = test::waitFor(currentSchemaRows());
    ASSERT_FALSE(rows.isEmpty());
    QByteArray text;
    for (const QStringList& row : rows) {
        text += row.mid(0, 3).join(QLatin1Char(' ')).toUtf8() + '\n' + row.value(3).toUtf8() + "\n\n";
    }
    const QString path = QStringLiteral(SORVANTIK_GOLDEN_DIR "/schema_v%1.sql").arg(AppDatabase::schemaVersion);
    ASSERT_TRUE(QFileInfo::exists(path) || qEnvironmentVariableIsSet("SORVANTIK_UPDATE_GOLDEN"))
        << "No pinned schema for version " << AppDatabase::schemaVersion << ": " << path.toStdString();
    test::expectGoldenFile(path, text);
}

}  // namespace
}  // namespace sorvantik
