/*
 * Runs a table of texts through textMatchKey and compares each key, covering tabs, line ends,
 * letter case, no-break spaces and decomposed umlauts.
 */
#include "packages/core/text/text_match.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(TextMatchTest, KeysIgnoreSpacingCaseAndComposition)
{
    const struct
    {
        QString text;
        QString key;
    } cases[] = {
        {QStringLiteral(" \t5A  Mathe\t\tLK \n"), QStringLiteral("5a mathe lk")},
        {QStringLiteral("5a mathe lk"), QStringLiteral("5a mathe lk")},
        {QStringLiteral("Ma\u0308rz"), QStringLiteral("m\u00e4rz")},
        {QStringLiteral("M\u00c4RZ"), QStringLiteral("m\u00e4rz")},
        {QStringLiteral("7\u00a0b"), QStringLiteral("7 b")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        // QString's == treats null and empty as equal, so the blank rows pass whichever comes
        // back.
        EXPECT_EQ(textMatchKey(c.text), c.key) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace sorvantik
