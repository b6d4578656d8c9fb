#pragma once

#include "packages/crypto/crypto_buffer.h"
#include "packages/crypto/field_id.h"

#include <QByteArray>
#include <QString>

namespace sorvantik {

// Where a field value lives: its row's primary key (for settings rows the setting key) and its column.
struct FieldCryptoContext
{
    QString recordId;
    FieldId field;

    // "sorvantik:field:v1|<recordId>|<field>" as UTF-8. Neither part ever contains "|".
    QByteArray aad() const;
    // The same bytes appended to a scratch buffer, for the per-value paths.
    void appendAad(CryptoBuffer& out) const;
};

}  // namespace sorvantik
