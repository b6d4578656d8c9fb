#pragma once

// The raw side's field decryption: the three Base64 parts cut and decoded with Qt, AES-256-GCM
// opened with one keyed context of the primitive's thin class (a bench may not call OpenSSL itself),
// the plaintext read as UTF-8. Only for programs that link the crypto package.
#include "packages/crypto/primitives/aes_gcm_context.h"
#include "packages/crypto/field_id.h"

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

namespace sorvantik::bench {

class RawFieldOpener
{
public:
    explicit RawFieldOpener(const QByteArray& key)
        : m_cipher(key)
    {
    }

    QString open(const QByteArray& text, const QString& recordId, const FieldId& field)
    {
        const qsizetype first = text.indexOf(':');
        const qsizetype second = text.indexOf(':', first + 1);
        const QByteArray header = QByteArray::fromBase64(text.first(first));
        const QByteArray nonce = QByteArray::fromBase64(text.sliced(first + 1, second - first - 1));
        const QByteArray sealed = QByteArray::fromBase64(text.sliced(second + 1));
        const QByteArray aad =
            QByteArrayLiteral("sorvantik:field:v1|") + recordId.toUtf8() + '|' + field.text().toUtf8() + header;
        QByteArray plain(sealed.size() - 16, Qt::Uninitialized);
        m_cipher.open(nonce, sealed, {aad}, plain.data());
        return QString::fromUtf8(plain);
    }

    QString open(sqlite3_stmt* statement, int column, const QString& recordId, const FieldId& field)
    {
        return open(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                               sqlite3_column_bytes(statement, column)),
                    recordId, field);
    }

private:
    AesGcmContext m_cipher;
};

}  // namespace sorvantik::bench
