/*
 * Checks that appendJsonString escapes exactly as nlohmann's compact dump does, for both
 * std::string and QByteArray.
 */
#include "packages/core/text/json_string.h"

#include <nlohmann/json.hpp>

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace sorvantik {
namespace {

TEST(JsonStringTest, EscapesAsTheCompactDumpDoes)
{
    // The explicit length keeps the null character, where the text would otherwise end.
    const std::string texts[] = {
        "",      "plain",   "\"",           "\\", "a\"b\\c", "\b\f\n\r\t", std::string("x\0y", 3), "\x01\x1f end",
        "äöü€😀", "/ stays", "ends with \"",
    };
    for (const std::string& text : texts) {
        const std::string expected = nlohmann::json(text).dump();
        // Starts non-empty to show that the function appends.
        std::string out = "[";
        appendJsonString(out, text);
        EXPECT_EQ(out, "[" + expected) << text;
        QByteArray bytes;
        appendJsonString(bytes, text);
        EXPECT_EQ(bytes.toStdString(), expected) << text;
    }
}

}  // namespace
}  // namespace sorvantik
