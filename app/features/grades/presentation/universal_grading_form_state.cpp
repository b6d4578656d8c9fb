/*
 * Decides what the form shows while the teacher's taps are ahead of the stored day. A tap sets
 * m_side and returns the actions to report; dataChanged() then compares the next stored day with
 * the last one. If value and absences stand still or just confirm what was tapped, the grade input
 * is kept; otherwise reset() drops the tapped state and raises m_generation.
 */
#include "app/features/grades/presentation/universal_grading_form_state.h"

#include <utility>

namespace sorvantik {

namespace {

bool stored(const FormDay& day, FormAbsence type)
{
    return type == FormAbsence::unexcused ? day.unexcused : day.excused;
}

}  // namespace

UniversalGradingFormState::UniversalGradingFormState(FormDay day)
    : m_day(std::move(day))
    , m_hasValue(m_day.value.has_value())
{
}

bool UniversalGradingFormState::absenceShown(FormAbsence type) const
{
    switch (m_side) {
    case Side::absence:
        return m_asserted == type;
    case Side::none:
        // A grade outranks a stored absence: with excused stored and a value present, neither
        // toggle lights up.
        return stored(m_day, type) && !m_hasValue;
    case Side::entries:
        break;
    }
    return false;
}

FormLook UniversalGradingFormState::look() const
{
    const bool absence = m_side == Side::absence;
    return FormLook{
        .unexcused = absenceShown(FormAbsence::unexcused),
        .excused = absenceShown(FormAbsence::excused),
        .late = m_day.late,
        .homework = !absence && m_day.homework,
        .material = !absence && m_day.material,
        .shownValue = absence ? std::nullopt : m_day.value,
    };
}

std::vector<FormAction> UniversalGradingFormState::gradeChanged(std::optional<Decimal> value,
                                                                std::optional<QString> label)
{
    m_hasValue = value.has_value() || label.has_value();
    m_lastPicked = value;
    m_picked = true;
    m_side = m_hasValue ? Side::entries : Side::none;
    if (value) {
        m_asserted.reset();
    }
    return {GradeChangedAction{std::move(value), std::move(label)}};
}

std::vector<FormAction> UniversalGradingFormState::absenceTapped(FormAbsence type)
{
    const bool activate = !absenceShown(type);
    std::vector<FormAction> actions;
    if (activate) {
        // Read before m_hasValue is cleared below: a shown grade must be reported as cleared,
        // ahead of the absence.
        const bool valueShown = m_hasValue;
        m_side = Side::absence;
        m_asserted = type;
        m_hasValue = false;
        ++m_generation;
        if (valueShown) {
            actions.emplace_back(GradeChangedAction{});
        }
    } else {
        // Not Side::none, which would light the toggle again from m_day until the owner's data
        // catches up.
        m_side = Side::entries;
        m_asserted.reset();
    }
    actions.emplace_back(AbsenceToggledAction{type, activate});
    return actions;
}

std::vector<FormAction> UniversalGradingFormState::lateTapped() const
{
    return {LateTappedAction{m_day.late}};
}

std::vector<FormAction> UniversalGradingFormState::markerTapped(FormMarker marker)
{
    if (absenceShown(FormAbsence::unexcused) || absenceShown(FormAbsence::excused)) {
        m_side = Side::entries;
        m_asserted.reset();
    }
    return {MarkerToggledAction{marker}};
}

void UniversalGradingFormState::reset()
{
    m_side = Side::none;
    m_asserted.reset();
    m_hasValue = m_day.value.has_value();
    ++m_generation;
}

void UniversalGradingFormState::dataChanged(const FormDay& day)
{
    const FormDay before = std::exchange(m_day, day);
    const bool storedValueChanged = before.value != day.value;
    // With 3 stored and 2 picked, a day arriving with 2 is an echo, one with 4 is not. m_picked
    // tells a picked empty value from no pick.
    const bool echo = m_picked && storedValueChanged && day.value == m_lastPicked;
    const bool valueChanged = storedValueChanged && !echo;
    const bool absenceChanged = before.unexcused != day.unexcused || before.excused != day.excused;
    if (!valueChanged && !absenceChanged) {
        return;
    }
    switch (m_side) {
    case Side::absence: {
        const bool confirmed = m_asserted && stored(day, *m_asserted);
        // The stored absence now carries the toggle, so the side can go back to none without
        // remaking the input.
        if (confirmed && (!valueChanged || !day.value)) {
            m_side = Side::none;
            m_asserted.reset();
            return;
        }
        break;
    }
    case Side::entries:
        // The absence is gone from the data too, so nothing stored can light its toggle again and
        // the input may stay.
        if (absenceChanged && !day.unexcused && !day.excused && !valueChanged) {
            m_side = Side::none;
            return;
        }
        break;
    case Side::none:
        break;
    }
    reset();
}

}  // namespace sorvantik
