#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// Late minutes as the teacher enters and sees them. The field takes at most three digits, so a
// stored value is never more than 999; values synced from elsewhere are clamped before rounding.
class LateMinutes
{
public:
    LateMinutes() = delete;

    static constexpr int maxDigits = 3;
    static constexpr int maximum = 999;

    // The field's text as minutes: none for an empty text or anything but one to three digits.
    static std::optional<double> parse(const QString& text);
    // The whole minutes a day shows: clamped to 0–999, then rounded; 0 for a non-finite value.
    static int shown(double stored);
};

}  // namespace sorvantik
