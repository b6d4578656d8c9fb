/*
 * Translates a retention mode to and from its setting text and supplies the country's default for
 * a missing or unusable text. The writer produces just the forms the reader accepts for positive
 * years, so the two must change together.
 */
#include "packages/retention/retention_mode.h"

#include "packages/core/app_error.h"

#include <QStringList>

#include <array>
#include <utility>

namespace sorvantik {

namespace {

constexpr std::array<std::pair<const char*, int>, 3> kDefaultYears{{{"DE", 3}, {"AT", 6}, {"CH", 6}}};

}  // namespace

int defaultRetentionYearsFor(const std::optional<QString>& country)
{
    // Without a country the loop runs to its end and the maximum of 3, 6 and 6 is returned. An
    // unknown country runs through as well, but then throws.
    int largest = 0;
    for (const auto& [code, years] : kDefaultYears) {
        if (country && *country == QLatin1String(code)) {
            return years;
        }
        largest = std::max(largest, years);
    }
    if (country) {
        throw ArgumentError(QStringLiteral("Unbekanntes Land"), QStringLiteral("chosenCountry"));
    }
    return largest;
}

RetentionMode standardRetentionMode(const std::optional<QString>& country)
{
    return AskAfterYears{defaultRetentionYearsFor(country)};
}

RetentionMode retentionModeFromSetting(const std::optional<QString>& text, const std::optional<QString>& country)
{
    // Worked out before the text is looked at, so an unknown country throws even if the text is
    // "never" or a valid mode.
    const RetentionMode standard = standardRetentionMode(country);
    if (!text) {
        return standard;
    }
    if (*text == u"never") {
        return NeverDelete{};
    }
    const QStringList parts = text->split(u':');
    // "ask:3" gives two parts; "ask" gives one and "ask:3:1" three, and both fall back to the
    // standard.
    if (parts.size() != 2) {
        return standard;
    }
    bool ok = false;
    const int years = parts.at(1).toInt(&ok);
    // toInt clears ok for text that is no number or does not fit an int; "auto:0" parses but is
    // refused by the second test.
    if (!ok || years <= 0) {
        return standard;
    }
    if (parts.at(0) == u"ask") {
        return AskAfterYears{years};
    }
    if (parts.at(0) == u"auto") {
        return AutoAfterYears{years};
    }
    return standard;
}

QString retentionModeSettingValue(const RetentionMode& mode)
{
    if (const auto* ask = std::get_if<AskAfterYears>(&mode)) {
        return QStringLiteral("ask:") + QString::number(ask->years);
    }
    if (const auto* automatic = std::get_if<AutoAfterYears>(&mode)) {
        return QStringLiteral("auto:") + QString::number(automatic->years);
    }
    // Reached for NeverDelete; a further mode added to the variant would also be stored as "never"
    // unless it got its own branch.
    return QStringLiteral("never");
}

std::optional<int> retentionYearsOf(const RetentionMode& mode)
{
    if (const auto* ask = std::get_if<AskAfterYears>(&mode)) {
        return ask->years;
    }
    if (const auto* automatic = std::get_if<AutoAfterYears>(&mode)) {
        return automatic->years;
    }
    return std::nullopt;
}

}  // namespace sorvantik
