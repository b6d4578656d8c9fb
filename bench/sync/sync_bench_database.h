#pragma once

// The device database both sync benchmarks start from: the real file in a temporary data folder,
// writes armed, one class and one pupil present: written as pulled rows (nothing owed), or as local
// edits waiting in the outbox.
#include "app/core/database/app_database.h"
#include "app/core/database/connection/connection_slot.h"
#include "app/core/services/sync/sync_table_registry.h"
#include "tests/support/wait_for.h"

#include <QDate>
#include <QTemporaryDir>

#include <memory>

namespace sorvantik::bench {

// A grade of the pupil "s1" as the sync record JSON writes it; `round` changes its value.
inline SyncRecordJson benchGrade(int i, qint64 round)
{
    auto row = SyncRecordJson::parse(
        R"({"id":"","student_id":"s1","assessment_id":null,"date":"","encrypted_value":"","encrypted_note":null,"grading_system_id":"de_1_6","updated_at":"2024-03-01T12:00:00.000Z"})");
    row["id"] = QStringLiteral("g%1").arg(i).toStdString();
    row["date"] = QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate).toStdString();
    row["encrypted_value"] = QStringLiteral("enc:%1").arg(round).toStdString();
    return row;
}

struct SyncBenchDatabase
{
    QTemporaryDir home;
    DatabaseHealth health;
    ConnectionSlot slot;
    std::unique_ptr<AppDatabase> owned;
    std::shared_ptr<AppDatabase> database;

    enum class Parents { pulled, local };

    explicit SyncBenchDatabase(Parents parents = Parents::pulled)
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        owned = std::make_unique<AppDatabase>(slot.connection(), health);
        owned->armWrites();
        database = std::shared_ptr<AppDatabase>(owned.get(), [](AppDatabase*) {});
        const QList<SqlStatement> rows{
            kSyncTableSpecByName()
                .at(QStringLiteral("school_classes"))
                .upsert(SyncRecordJson::parse(
                    R"({"id":"c1","encrypted_name":"enc:n","encrypted_subject":null,"school_year":"24/25","semester1_oral_weight":50,"semester2_oral_weight":50,"semester1_weight":50,"exam_grading_system":"enc:e","participation_system":"enc:p","encrypted_room_size":null,"color_index":0,"updated_at":"2024-03-01T12:00:00.000Z"})")),
            kSyncTableSpecByName()
                .at(QStringLiteral("students"))
                .upsert(SyncRecordJson::parse(
                    R"({"id":"s1","class_id":"c1","encrypted_first_name":"enc:f","encrypted_last_name":"enc:l","seat":null,"updated_at":"2024-03-01T12:00:00.000Z"})"))};
        const auto write = [&](DbScope& scope) -> QCoro::Task<void> {
            for (const SqlStatement& statement : rows) {
                co_await scope.run(statement);
            }
        };
        sorvantik::test::waitFor(parents == Parents::pulled ? database->runWithoutOutbox(write)
                                                            : database->transaction(write));
    }
    ~SyncBenchDatabase()
    {
        sorvantik::test::waitFor(owned->close());
        slot.forget();
    }
};

}  // namespace sorvantik::bench
