/*
 * Holds values as SecretBytes and turns them back into text only for a caller of find().
 */
#include "app/core/services/secure_storage/secret_cache.h"

namespace sorvantik {

std::optional<std::optional<QString>> SecretCache::find(const QString& key) const
{
    const auto hit = m_items.find(key);
    if (hit == m_items.end()) {
        return std::nullopt;
    }
    // A known absence: the outer optional is filled and the inner one empty, so the caller can
    // skip the keychain.
    if (!hit->second) {
        return std::optional<QString>();
    }
    return std::optional<QString>(hit->second->toUtf8String());
}

void SecretCache::put(const QString& key, const std::optional<QString>& value)
{
    // Assigning over the entry wipes what it held.
    m_items[key] = value ? std::optional<SecretBytes>(SecretBytes::fromUtf8(*value)) : std::nullopt;
}

void SecretCache::close() noexcept
{
    m_items.clear();
}

}  // namespace sorvantik
