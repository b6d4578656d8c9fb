#pragma once

#include <variant>

namespace sorvantik {

// Never purge.
struct NeverDelete
{
    friend bool operator==(const NeverDelete&, const NeverDelete&) = default;
};

// Ask the teacher once school years ended more than `years` ago.
struct AskAfterYears
{
    int years = 0;
    friend bool operator==(const AskAfterYears&, const AskAfterYears&) = default;
};

// Announce, then purge without asking.
struct AutoAfterYears
{
    int years = 0;
    friend bool operator==(const AutoAfterYears&, const AutoAfterYears&) = default;
};

using RetentionMode = std::variant<NeverDelete, AskAfterYears, AutoAfterYears>;

}  // namespace sorvantik
