/*
 * Checks that jsonNestingWithin accepts text whose brackets nest no deeper than the limit,
 * counting open brackets and not their total number.
 */
#include "packages/core/text/json_nesting.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvantik {
namespace {

TEST(JsonNestingTest, CountsBracketsOutsideStringsOnly)
{
    struct Case
    {
        std::string text;
        int maxDepth;
        bool within;
    };
    // An escaped quote does not end a string, so the brackets after it still count as text.
    const Case cases[] = {
        {"{}", 1, true},
        {"{\"a\":[1,{\"b\":2}]}", 3, true},
        {"{\"a\":[1,{\"b\":2}]}", 2, false},
        {"[[[]]][[[]]]", 3, true},
        {"\"[[[[\"", 1, true},
        {"{\"a\":\"\\\"[[[[\"}", 1, true},
        {std::string(100000, '['), 64, false},
        {"", 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonNestingWithin(c.text.data(), c.text.size(), c.maxDepth), c.within) << c.text.substr(0, 40);
    }
}

}  // namespace
}  // namespace sorvantik
