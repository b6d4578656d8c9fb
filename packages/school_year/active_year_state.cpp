/*
 * Builds the stored choice of the viewed school year and turns it into JSON text and back. The
 * factories fix which reason goes with a decidedFor value, encode writes the state, and tryDecode
 * reads it field by field, giving nothing instead of an error for text it cannot use. Both
 * directions take the words for the reason from kTable, so they agree.
 */
#include "packages/school_year/active_year_state.h"

#include <nlohmann/json.hpp>

#include <array>

namespace sorvantik {

namespace {

// The second column goes into the stored JSON, the third into toString. Changing a wire word makes
// states saved with the old word undecodable.
constexpr std::array<WireEntry<YearChoiceReason>, 3> kTable{{
    {YearChoiceReason::user, u"nutzer", u"user"},
    {YearChoiceReason::automatic, u"automatik", u"automatic"},
    {YearChoiceReason::forced, u"erzwungen", u"forced"},
}};

// A missing, non-text or empty value gives std::nullopt. The type is checked before get, which
// throws on a non-string and runs outside the try block of tryDecode.
std::optional<QString> nonEmptyText(const nlohmann::ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    const QString text = QString::fromStdString(found->get<std::string>());
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

QString toWire(YearChoiceReason reason)
{
    return QString::fromUtf16(enumEntry(kTable, reason).wire);
}

template<>
std::optional<YearChoiceReason> tryFromWire<YearChoiceReason>(const QString& text)
{
    return enumFromWire(kTable, text);
}

QString nameOf(YearChoiceReason reason)
{
    return QString::fromUtf16(enumEntry(kTable, reason).name);
}

ActiveYearState ActiveYearState::byUser(const QString& label, const QString& decidedFor)
{
    return ActiveYearState{label, decidedFor, YearChoiceReason::user};
}

ActiveYearState ActiveYearState::byAutomation(const QString& label, const QString& decidedFor)
{
    return ActiveYearState{label, decidedFor, YearChoiceReason::automatic};
}

ActiveYearState ActiveYearState::forced(const QString& label)
{
    return ActiveYearState{label, std::nullopt, YearChoiceReason::forced};
}

QString ActiveYearState::encode() const
{
    // ordered_json keeps insertion order, so the order of these assignments is the key order:
    // {"label":"24/25","aera":"24/25","grund":"nutzer"}.
    nlohmann::ordered_json json;
    json["label"] = label.toStdString();
    if (decidedFor) {
        json["aera"] = decidedFor->toStdString();
    }
    json["grund"] = toWire(reason).toStdString();
    return QString::fromStdString(json.dump());
}

std::optional<ActiveYearState> ActiveYearState::tryDecode(const std::optional<QString>& text)
{
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    nlohmann::ordered_json json;
    try {
        json = nlohmann::ordered_json::parse(text->toStdString());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (!json.is_object()) {
        return std::nullopt;
    }
    const std::optional<QString> label = nonEmptyText(json, "label");
    const auto grund = json.find("grund");
    if (!label || grund == json.end() || !grund->is_string()) {
        return std::nullopt;
    }
    const std::optional<YearChoiceReason> reason =
        tryFromWire<YearChoiceReason>(QString::fromStdString(grund->get<std::string>()));
    if (!reason) {
        return std::nullopt;
    }
    std::optional<QString> decidedFor;
    // A missing or non-text "aera" does not reject the state but leaves decidedFor absent. With
    // "erzwungen" it is skipped even when present. An empty text is kept here, unlike for "label".
    if (const auto aera = json.find("aera");
        *reason != YearChoiceReason::forced && aera != json.end() && aera->is_string()) {
        decidedFor = QString::fromStdString(aera->get<std::string>());
    }
    return ActiveYearState{*label, decidedFor, *reason};
}

QString ActiveYearState::toString() const
{
    // A forced state prints as ActiveYearState(24/25, decidedFor: null, forced).
    return QStringLiteral("ActiveYearState(") + label + QStringLiteral(", decidedFor: ")
           + decidedFor.value_or(QStringLiteral("null")) + QStringLiteral(", ") + nameOf(reason) + u')';
}

}  // namespace sorvantik
