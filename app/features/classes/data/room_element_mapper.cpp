#include "app/features/classes/data/room_element_mapper.h"

namespace sorvantik {

FieldCryptoContext RoomElementMapper::positionContext(const QString& elementId)
{
    return FieldCryptoContext{elementId, FieldId(QStringLiteral("room_elements.encrypted_pos"))};
}

std::optional<XyPos> RoomElementMapper::position(const db::RoomElement& row) const
{
    if (!row.encryptedPos) {
        return std::nullopt;
    }
    return XyPos::fromWire(m_encryption->decryptField(*row.encryptedPos, positionContext(row.id)));
}

RoomElementEntity RoomElementMapper::fromDrift(const db::RoomElement& row) const
{
    return RoomElementEntity{row.id, row.type, row.vertical, position(row), row.updatedAt};
}

QString RoomElementMapper::encryptPosition(const QString& elementId, const XyPos& pos) const
{
    return m_encryption->encryptField(pos.toWire(), positionContext(elementId));
}

}  // namespace sorvantik
