/*
 * Turns room element rows into entities and seals or opens their positions, each encrypted under a
 * context of element id and column, so that writing and reading must name the same id.
 */
#include "app/features/classes/data/room_element_mapper.h"

#include "app/core/database/tables/field_id_of.h"
#include "packages/schema/room_elements_table.h"

namespace sorvantik {

FieldCryptoContext RoomElementMapper::positionContext(const QString& elementId)
{
    return FieldCryptoContext{elementId, fieldIdOf<db::RoomElementsTable, &db::RoomElement::encryptedPos>()};
}

std::optional<XyPos> RoomElementMapper::position(const db::RoomElement& row) const
{
    // NULL means an element without a position and is no error; only a stored text can throw
    // below.
    if (!row.encryptedPos) {
        return std::nullopt;
    }
    return XyPos::fromWire(m_encryption->decryptField(*row.encryptedPos, positionContext(row.id)));
}

RoomElementEntity RoomElementMapper::fromRow(const db::RoomElement& row) const
{
    return RoomElementEntity{row.id, row.type, row.vertical, position(row), row.updatedAt};
}

QString RoomElementMapper::encryptPosition(const QString& elementId, const XyPos& pos) const
{
    return m_encryption->encryptField(pos.toWire(), positionContext(elementId));
}

}  // namespace sorvantik
