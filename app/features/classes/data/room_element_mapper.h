#pragma once

#include "packages/class_register/room_elements/room_element_entity.h"
#include "packages/crypto/data_encryption_service.h"
#include "packages/schema/room_elements_table.h"

#include <memory>

namespace sorvantik {

// Room element rows to records. Strict: a position that does not decrypt or parse throws.
class RoomElementMapper
{
public:
    explicit RoomElementMapper(std::shared_ptr<DataEncryptionService> encryption)
        : m_encryption(std::move(encryption))
    {
    }

    static FieldCryptoContext positionContext(const QString& elementId);

    RoomElementEntity fromRow(const db::RoomElement& row) const;
    std::optional<XyPos> position(const db::RoomElement& row) const;
    QString encryptPosition(const QString& elementId, const XyPos& pos) const;

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
};

}  // namespace sorvantik
