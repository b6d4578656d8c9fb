#include "app/features/classes/data/seed_default_room_elements.h"

#include "app/core/database/tables/table_writes.h"
#include "app/features/classes/data/room_element_mapper.h"
#include "packages/core/room_element_type.h"
#include "packages/schema/room_elements_table.h"

namespace sorvantik {

namespace {

// The standard room's width: the seeds are centred in it whatever room the class has.
constexpr double standardRoomWidth = 1600;

}  // namespace

QCoro::Task<> seedDefaultRoomElements(const SqlExecutor& executor, const DataEncryptionService& encryption,
                                      QString classId)
{
    const Instant now = Instant::now();
    const std::pair<QString, double> seeds[] = {{RoomElementType::board(), 20}, {RoomElementType::desk(), 80}};
    QList<SqlStatement> seeding;
    for (const auto& [kind, y] : seeds) {
        const QString id = RoomElementType::seedId(classId, kind);
        const XyPos pos((standardRoomWidth - RoomElementType::sizeOf(kind).width) / 2, y);
        const db::RoomElement row{
            id, classId, kind, false, encryption.encryptField(pos.toWire(), RoomElementMapper::positionContext(id)),
            now};
        // DO NOTHING only on the id: OR IGNORE would also swallow NOT NULL and CHECK failures.
        SqlStatement statement = insertStatement<db::RoomElementsTable>(db::RoomElementsTable::toColumns(row),
                                                                        QStringLiteral("ON CONFLICT(id) DO NOTHING"));
        seeding.append(std::move(statement));
    }
    auto running = executor.batch(std::move(seeding));
    co_await running;
}

}  // namespace sorvantik
