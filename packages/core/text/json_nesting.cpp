/*
 * Counts open brackets in one pass over the bytes and stops at the first one deeper than maxDepth.
 */
#include "packages/core/text/json_nesting.h"

namespace sorvantik {

bool jsonNestingWithin(const char* text, std::size_t size, int maxDepth) noexcept
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote doesn't end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With maxDepth 2, "[[[" fails at the third bracket.
            if (++depth > maxDepth) {
                return false;
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

}  // namespace sorvantik
