/*
 * Holds a grade input's value between two sources of change: the owner, through given, and the
 * user, through tap, slide and edit. The user's changes update the current value at once and are
 * returned for the caller to pass on. On the way back, given compares the owner's value with what
 * is already held, so an echo leaves the input and its half-typed text alone. Slider and number
 * field work only on a scale with a continuous range.
 */
#include "app/features/grades/presentation/grade_input_state.h"

#include <algorithm>
#include <cmath>

namespace sorvantik {

namespace {

constexpr qsizetype maxNumberText = 12;

Decimal truncated(const Decimal& value)
{
    // Rounding may move away from zero, which is then taken back: 2.7 gives 3 and becomes 2, -2.7
    // gives -3 and becomes -2.
    const Decimal rounded = value.rounded(0);
    if (value.sign() >= 0 && rounded > value) {
        return rounded - Decimal(1);
    }
    if (value.sign() < 0 && rounded < value) {
        return rounded + Decimal(1);
    }
    return rounded;
}

}  // namespace

GradeInputState::GradeInputState(GradingSystemPtr system, std::optional<Decimal> value)
    : m_system(std::move(system))
    , m_given(value)
    , m_current(value)
    , m_fieldText(value ? wholeText(*value) : QString())
{
}

std::optional<int> GradeInputState::selectedIndex() const
{
    if (!m_current || !m_system) {
        return std::nullopt;
    }
    const std::optional<GradeOption> option = m_system->optionFor(m_current);
    if (!option) {
        return std::nullopt;
    }
    const qsizetype index = m_system->options().indexOf(*option);
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

int GradeInputState::focusIndex() const
{
    return selectedIndex().value_or(0);
}

bool GradeInputState::given(GradingSystemPtr system, std::optional<Decimal> value)
{
    const bool systemChanged = !m_system || !system || m_system->id() != system->id();
    // A value equal to the last given one is old news, and one equal to the current value is an
    // echo. After 3 was given and 2 tapped, neither 3 nor 2 counts as a change.
    const bool differs = value != m_given && value != m_current;
    m_system = std::move(system);
    m_given = value;
    if (!systemChanged && !differs) {
        return false;
    }
    m_current = value;
    m_fieldText = value ? wholeText(*value) : QString();
    return true;
}

std::optional<GradeInputState::Change> GradeInputState::tap(int index)
{
    if (!m_system || index < 0 || index >= m_system->options().size()) {
        return std::nullopt;
    }
    const GradeOption& option = m_system->options().at(index);
    // Options are compared, not values, so a stored value that merely falls on this option is
    // cleared by the tap as well.
    if (m_current && m_system->optionFor(m_current) == m_system->optionFor(option.value)) {
        m_current.reset();
        return Change{};
    }
    m_current = option.value;
    return Change{option.value, option.label};
}

std::optional<GradeInputState::Change> GradeInputState::choose(const Decimal& value)
{
    const std::optional<ContinuousRange> range = m_system ? m_system->continuousRange() : std::nullopt;
    if (!range) {
        return std::nullopt;
    }
    const Decimal clamped = std::clamp(value, range->minValue, range->maxValue);
    m_current = clamped;
    return Change{clamped, wholeText(clamped)};
}

std::optional<GradeInputState::Change> GradeInputState::slide(double value)
{
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    std::optional<Change> change = choose(Decimal::fromDouble(value));
    if (change) {
        // Only the slider rewrites the field. While typing, "12" on a range up to 10 sets 10 but
        // stays "12" in the field.
        m_fieldText = wholeText(*m_current);
    }
    return change;
}

std::optional<GradeInputState::Change> GradeInputState::edit(const QString& text)
{
    m_fieldText = text;
    const std::optional<Decimal> number = parsePlainNumber(text.trimmed());
    if (!number) {
        return std::nullopt;
    }
    return choose(*number);
}

std::optional<Decimal> GradeInputState::parsePlainNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > maxNumberText) {
        return std::nullopt;
    }
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    qsizetype i = plain.front() == u'-' || plain.front() == u'+' ? 1 : 0;
    int digits = 0;
    int points = 0;
    for (; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c >= u'0' && c <= u'9') {
            ++digits;
        } else if (c == u'.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    // A lone "-" has no digit and "1.234,5" has two points once the comma is replaced, so both are
    // refused.
    if (digits == 0 || points > 1) {
        return std::nullopt;
    }
    return Decimal::tryParse(plain);
}

QString GradeInputState::wholeText(const Decimal& value)
{
    return truncated(value).toString();
}

}  // namespace sorvantik
