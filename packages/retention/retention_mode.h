#pragma once

#include <QString>

#include <optional>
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

// The default years of a chosen country ("DE" 3, "AT" 6, "CH" 6; 6 without a country). Any other
// country throws ArgumentError "Unbekanntes Land" (name "chosenCountry").
int defaultRetentionYearsFor(const std::optional<QString>& country);
// Out of the box the app asks; it never deletes on its own.
RetentionMode standardRetentionMode(const std::optional<QString>& country);
// The stored text "never", "ask:N" or "auto:N" (N > 0); anything else, or no text, is the
// country's standard.
RetentionMode retentionModeFromSetting(const std::optional<QString>& text, const std::optional<QString>& country);
// The stored text of the mode.
QString retentionModeSettingValue(const RetentionMode& mode);
// The years of an asking or automatic mode; none for NeverDelete.
std::optional<int> retentionYearsOf(const RetentionMode& mode);

}  // namespace sorvantik
