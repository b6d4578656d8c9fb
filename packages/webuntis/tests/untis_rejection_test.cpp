/*
 * Runs a table of codes through UntisRejection::ofCode and checks the kind chosen and the code
 * kept, then the printed form and equality.
 */
#include "packages/webuntis/untis_rejection.h"

#include <QList>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace sorvantik;

TEST(UntisRejectionTest, EveryCodeHasAKindAndKeepsTheCode)
{
    using K = UntisRejectionKind;
    // The neighbours pin both ends of each range: 500 and 599 are server errors but 499 and 600
    // are not, and -32000 to -32099 count while -31999 and -32100 fall to other.
    const QList<std::pair<std::optional<int>, K>> cases{
        {std::nullopt, K::other},  {401, K::credentials},
        {-8504, K::credentials},   {403, K::noRight},
        {-8509, K::noRight},       {404, K::unknownSchool},
        {-8500, K::unknownSchool}, {-32700, K::appRequest},
        {-32600, K::appRequest},   {-32601, K::appRequest},
        {-32602, K::appRequest},   {-7004, K::dateNotAllowed},
        {429, K::serverError},     {500, K::serverError},
        {599, K::serverError},     {503, K::serverError},
        {-32603, K::serverError},  {-32000, K::serverError},
        {-32099, K::serverError},  {-32050, K::serverError},
        {-32100, K::other},        {-31999, K::other},
        {600, K::other},           {499, K::other},
        {-8507, K::other},         {0, K::other},
    };
    for (const auto& [code, kind] : cases) {
        const UntisRejection rejection = UntisRejection::ofCode(code);
        // An absent code is printed as 0 here.
        EXPECT_EQ(rejection.kind, kind) << (code ? *code : 0);
        EXPECT_EQ(rejection.code, code);
    }
    EXPECT_EQ(UntisRejection::ofCode(-8509).toString(), QStringLiteral("UntisRejection(noRight, code: -8509)"));
    EXPECT_EQ(UntisRejection::ofCode(std::nullopt).toString(), QStringLiteral("UntisRejection(other, code: null)"));
    // Both codes give serverError, so only the kept code can make them unequal.
    EXPECT_NE(UntisRejection::ofCode(500), UntisRejection::ofCode(503));
}
