#pragma once

#include "packages/core/grading/continuous_range.h"
#include "packages/core/grading/grading_system.h"

#include <QString>

#include <optional>

namespace sorvantik {

// What the grade input holds between renderings: the current value (which the echo of its own
// change does not disturb) and, for a continuous scale, the number field's text.
class GradeInputState
{
public:
    struct Change
    {
        std::optional<Decimal> value;
        std::optional<QString> label;
        friend bool operator==(const Change&, const Change&) = default;
    };

    GradeInputState(GradingSystemPtr system, std::optional<Decimal> value);

    const GradingSystemPtr& system() const { return m_system; }
    const std::optional<Decimal>& current() const { return m_current; }
    const QString& fieldText() const { return m_fieldText; }
    // The option the current value selects, by index; none without one.
    std::optional<int> selectedIndex() const;
    // The button that carries the grade-key focus: the selected option, else the first.
    int focusIndex() const;

    // The owner's value on a new rendering; true when the input took it.
    bool given(GradingSystemPtr system, std::optional<Decimal> value);
    // A tap on option `index`; the selected one clears the grade. None when nothing changes.
    std::optional<Change> tap(int index);
    // The slider moved to `value` (within the range).
    std::optional<Change> slide(double value);
    // The number field's text changed: plain decimal text only; empty and other texts are
    // ignored (the grade stays), a number is clamped into the range. The field keeps the text.
    std::optional<Change> edit(const QString& text);

    // Plain decimal text (optional sign, digits, one "." or ","), at most 12 characters.
    static std::optional<Decimal> parsePlainNumber(const QString& text);
    // A value as the number field and the slider's label show it: its whole part.
    static QString wholeText(const Decimal& value);

private:
    std::optional<Change> choose(const Decimal& value);

    GradingSystemPtr m_system;
    std::optional<Decimal> m_given;
    std::optional<Decimal> m_current;
    QString m_fieldText;
};

}  // namespace sorvantik
