/*
 * Stores the furniture of a class and keeps each position encrypted through the shared mapper.
 * Reads go from row through mapper to entity, once or as a watched stream. Saving a layout first
 * loads the rows it names, compares them with the wanted state and sends only the differences, as
 * one batch in one transaction. The coroutines copy the shared pointers they need before their
 * first suspension and touch no member afterwards.
 */
#include "app/features/classes/data/room_element_repository_impl.h"

#include "app/core/database/app_database.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/watch/watch_guard.h"
#include "app/core/database/id_in_list.h"
#include "packages/observability/app_logger.h"

#include <QHash>
#include <QUuid>

namespace sorvantik {

namespace {

const QString selectOfClass = QStringLiteral("SELECT * FROM room_elements WHERE class_id = ?");

}  // namespace

RoomElementRepositoryImpl::RoomElementRepositoryImpl(std::shared_ptr<AppDatabase> database,
                                                     std::shared_ptr<DataEncryptionService> encryption)
    : m_database(std::move(database))
    , m_encryption(encryption)
    , m_mapper(std::make_shared<RoomElementMapper>(std::move(encryption)))
{
}

Stream<QList<RoomElementEntity>> RoomElementRepositoryImpl::watchElementsForClass(QString classId)
{
    // The stream calls the row function long after this method has returned, so the lambda owns
    // the mapper instead of capturing this.
    const std::shared_ptr<RoomElementMapper> mapper = m_mapper;
    return watchGuarded<RoomElementEntity>(*m_database, selectOfClass, {classId}, [mapper](const SqlRow& row) {
        return mapper->fromRow(db::RoomElementsTable::map(row));
    });
}

QCoro::Task<QList<RoomElementEntity>> RoomElementRepositoryImpl::getElementsForClass(QString classId)
{
    // The call holds what it needs: the repository may go away while the database answers.
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<RoomElementMapper> mapper = m_mapper;
    auto query = selectRows<db::RoomElementsTable>(*database, QStringLiteral("class_id = ?"), {classId});
    const QList<db::RoomElement> rows = co_await query;
    QList<RoomElementEntity> elements;
    elements.reserve(rows.size());
    for (const db::RoomElement& row : rows) {
        elements.append(mapper->fromRow(row));
    }
    co_return elements;
}

QCoro::Task<QString> RoomElementRepositoryImpl::createElement(QString classId, QString type, double x, double y)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // The id has to exist before the row is built, because the position is encrypted under it.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The false is the vertical flag: a new element lies horizontal.
    const db::RoomElement row{id, classId, type, false, m_mapper->encryptPosition(id, XyPos(x, y)), Instant::now()};
    auto inserting = insertRow<db::RoomElementsTable>(*database, row);
    co_await inserting;
    co_return id;
}

QCoro::Task<> RoomElementRepositoryImpl::deleteElement(QString id)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    // An id without a row matches nothing and completes normally, so deleting twice is harmless.
    auto removing = database->remove(QStringLiteral("DELETE FROM room_elements WHERE id = ?"), id);
    co_await removing;
}

QCoro::Task<> RoomElementRepositoryImpl::saveElementLayout(RoomElementLayoutMap layout)
{
    if (layout.isEmpty()) {
        co_return;
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<RoomElementMapper> mapper = m_mapper;
    // Taken once, so all rows changed by one save carry the same time.
    const Instant now = Instant::now();
    QStringList ids;
    for (const auto& entry : layout) {
        ids.append(entry.first);
    }
    QList<SqlValue> args;
    const QString where = idInList(QStringLiteral("id"), ids, args);
    auto reading = selectRows<db::RoomElementsTable>(*database, where, args);
    const QList<db::RoomElement> rows = co_await reading;
    // Keyed by id because the layout drives the loop below; the order in which the rows arrive
    // does not matter.
    QHash<QString, db::RoomElement> stored;
    for (const db::RoomElement& row : rows) {
        stored.insert(row.id, row);
    }
    // Every changed element in one batch: one trip to the worker for the whole plan.
    QList<SqlStatement> updates;
    for (const auto& [id, entry] : layout) {
        const auto found = stored.constFind(id);
        if (found == stored.constEnd()) {
            continue;  // deleted meanwhile: nothing is inserted
        }
        const db::RoomElement& row = *found;
        std::optional<XyPos> pos;
        // Caught for each element, so one unreadable position does not stop the save. The position
        // then stays empty, which the comparison below counts as a change, and the row is
        // overwritten. A NULL position takes the same way without a warning.
        try {
            pos = mapper->position(row);
        } catch (...) {
            AppLogger::warn(QStringLiteral("room_elements[\"") + id
                                + QStringLiteral("\"] x/y unlesbar – wird überschrieben (Heilung)"),
                            LogArea::crypto, std::current_exception());
        }
        // Coordinates are compared exactly, with no tolerance. A board stored horizontal at (680,
        // 20) and sent as such is skipped; sent vertical at the same place, it is rewritten.
        if (row.type == entry.type && row.vertical == entry.vertical && pos && pos->x() == entry.x
            && pos->y() == entry.y) {
            continue;
        }
        db::RoomElementsCompanion update;
        // All three values are written even if only one differs. The class id is left out, so a
        // layout cannot move an element to another class.
        update.set<&db::RoomElement::type>(entry.type);
        update.set<&db::RoomElement::vertical>(entry.vertical);
        update.set<&db::RoomElement::encryptedPos>(
            std::optional<QString>(mapper->encryptPosition(id, XyPos(entry.x, entry.y))));
        update.set<&db::RoomElement::updatedAt>(now);
        if (auto statement = updateCompanionStatement<db::RoomElementsTable>(update, QStringLiteral("id = ?"), {id})) {
            updates.append(std::move(*statement));
        }
    }
    // An unchanged layout ends here, before a transaction is opened.
    if (updates.isEmpty()) {
        co_return;
    }
    // Captures the list by reference and is itself a named local: both must live until the
    // transaction has been awaited, since a suspended lambda coroutine still reads its captures
    // through the closure.
    auto write = [&](DbScope& scope) -> QCoro::Task<void> {
        auto updating = scope.batch(std::move(updates));
        co_await updating;
    };
    auto transaction = database->transaction(write);
    co_await transaction;
}

}  // namespace sorvantik
