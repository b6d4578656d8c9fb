#pragma once

#include <cstddef>

namespace sorvantik {

// Whether the JSON text's arrays and objects nest at most maxDepth deep, counted before parsing,
// so a hostile answer cannot drive a recursive parser into the ground. Brackets inside strings do
// not count; the text need not be valid JSON.
bool jsonNestingWithin(const char* text, std::size_t size, int maxDepth) noexcept;

}  // namespace sorvantik
