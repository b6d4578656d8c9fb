#pragma once

#include "packages/crypto/secret_bytes.h"

#include <QString>

#include <map>
#include <optional>

namespace sorvantik {

// The read cache of the keychain items that hot paths read (the session's token, the data key):
// each value is held as bytes that are wiped when it is replaced or forgotten and when the cache
// closes, never as a QString that lives as long as the process.
class SecretCache
{
public:
    // None when the key is not cached; otherwise the cached value or the known absence.
    std::optional<std::optional<QString>> find(const QString& key) const;
    void put(const QString& key, const std::optional<QString>& value);
    // Wipes and forgets every value.
    void close() noexcept;

private:
    std::map<QString, std::optional<SecretBytes>> m_items;
};

}  // namespace sorvantik
