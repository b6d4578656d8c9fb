#pragma once

#include "packages/core/text/wire_enum.h"

#include <QString>

#include <optional>

namespace sorvantik {

// Why the viewed school year is what it is: the teacher picked it, the rollover moved it on, or
// the retention purge forced it after deleting the viewed year.
enum class YearChoiceReason { user, automatic, forced };

// "nutzer", "automatik", "erzwungen".
QString toWire(YearChoiceReason reason);
template<>
std::optional<YearChoiceReason> tryFromWire<YearChoiceReason>(const QString& text);
// "user", "automatic", "forced".
QString nameOf(YearChoiceReason reason);

// The stored choice of the viewed school year, with the current year at the moment of the choice
// (absent for a forced choice): the rollover moves a choice on only once its year is over.
struct ActiveYearState
{
    QString label;
    std::optional<QString> decidedFor;
    YearChoiceReason reason = YearChoiceReason::user;

    static ActiveYearState byUser(const QString& label, const QString& decidedFor);
    static ActiveYearState byAutomation(const QString& label, const QString& decidedFor);
    static ActiveYearState forced(const QString& label);

    // {"label", "aera" (left out when absent), "grund"}, in this order.
    QString encode() const;
    // None for an absent, empty or unreadable text, a non-object, a "label" that is no non-empty
    // text and a "grund" of no known wire value. Never throws. A forced state ignores "aera".
    static std::optional<ActiveYearState> tryDecode(const std::optional<QString>& text);

    // "ActiveYearState(24/25, decidedFor: 24/25, user)", for logs.
    QString toString() const;

    friend bool operator==(const ActiveYearState&, const ActiveYearState&) = default;
};

}  // namespace sorvantik
