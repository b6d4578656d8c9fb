/*
 * Follows one cache through filling, replacing and closing. The point throughout is that "not
 * cached" and "cached as absent" remain two different answers, since only the second spares a
 * keychain read.
 */
#include "app/core/services/secure_storage/secret_cache.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// What find answers: none (not cached), a known absence, or a value.
using Hit = std::optional<std::optional<QString>>;
// The outer optional is filled and the inner one empty, which does not compare equal to Hit().
const Hit kAbsent{std::optional<QString>()};

Hit value(const QString& text)
{
    return Hit(std::optional<QString>(text));
}

TEST(SecretCacheTest, KnowsValuesAndAbsencesUntilItCloses)
{
    SecretCache cache;
    EXPECT_EQ(cache.find(QStringLiteral("jwt_token")), Hit());

    cache.put(QStringLiteral("jwt_token"), QStringLiteral("tökén"));
    cache.put(QStringLiteral("user_dek"), std::nullopt);
    // An empty text is a value, not an absence.
    cache.put(QStringLiteral("lock_vault"), QString());
    EXPECT_EQ(cache.find(QStringLiteral("jwt_token")), value(QStringLiteral("tökén")));
    EXPECT_EQ(cache.find(QStringLiteral("user_dek")), kAbsent);
    EXPECT_EQ(cache.find(QStringLiteral("lock_vault")), value(QString()));

    cache.put(QStringLiteral("jwt_token"), QStringLiteral("neu"));
    EXPECT_EQ(cache.find(QStringLiteral("jwt_token")), value(QStringLiteral("neu")));
    // A known absence can turn into a value later.
    cache.put(QStringLiteral("user_dek"), QStringLiteral("ZGVr"));
    EXPECT_EQ(cache.find(QStringLiteral("user_dek")), value(QStringLiteral("ZGVr")));

    cache.close();
    for (const char* key : {"jwt_token", "user_dek", "lock_vault"}) {
        EXPECT_EQ(cache.find(QString::fromLatin1(key)), Hit()) << key;
    }
}

}  // namespace
}  // namespace sorvantik
