#pragma once

#include "packages/core/grading/decimal.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace sorvantik {

// The two absences a form toggles; late has its own action.
enum class FormAbsence { unexcused, excused };
enum class FormMarker { homework, material };

// The stored day as the owner gives it on every rendering.
struct FormDay
{
    bool unexcused = false;
    bool excused = false;
    bool late = false;
    int lateMinutes = 0;
    bool homework = false;
    bool material = false;
    std::optional<Decimal> value;

    friend bool operator==(const FormDay&, const FormDay&) = default;
};

// Which toggles show as on, and the value the grade input shows.
struct FormLook
{
    bool unexcused = false;
    bool excused = false;
    bool late = false;
    bool homework = false;
    bool material = false;
    std::optional<Decimal> shownValue;

    friend bool operator==(const FormLook&, const FormLook&) = default;
};

// What the form reports to its owner, in order.
struct GradeChangedAction
{
    std::optional<Decimal> value;
    std::optional<QString> label;
    friend bool operator==(const GradeChangedAction&, const GradeChangedAction&) = default;
};
struct AbsenceToggledAction
{
    FormAbsence type = FormAbsence::unexcused;
    bool activate = false;
    friend bool operator==(const AbsenceToggledAction&, const AbsenceToggledAction&) = default;
};
struct LateTappedAction
{
    bool currentlyLate = false;
    friend bool operator==(const LateTappedAction&, const LateTappedAction&) = default;
};
struct MarkerToggledAction
{
    FormMarker marker = FormMarker::homework;
    friend bool operator==(const MarkerToggledAction&, const MarkerToggledAction&) = default;
};
using FormAction = std::variant<GradeChangedAction, AbsenceToggledAction, LateTappedAction, MarkerToggledAction>;

// The grading form's memory of what the teacher last asserted (a grade or marker, or an
// absence), so the form shows it at once, before the owner's watched data has caught up, and
// recognises the echo of its own writes when the data arrives.
class UniversalGradingFormState
{
public:
    enum class Side { none, entries, absence };

    explicit UniversalGradingFormState(FormDay day);

    FormLook look() const;
    Side side() const { return m_side; }
    std::optional<FormAbsence> assertedAbsence() const { return m_asserted; }
    bool hasValue() const { return m_hasValue; }
    // The grade input is made anew whenever this changes.
    int inputGeneration() const { return m_generation; }
    const FormDay& day() const { return m_day; }

    std::vector<FormAction> gradeChanged(std::optional<Decimal> value, std::optional<QString> label);
    std::vector<FormAction> absenceTapped(FormAbsence type);
    std::vector<FormAction> lateTapped() const;
    std::vector<FormAction> markerTapped(FormMarker marker);
    // A new rendering of the owner's data.
    void dataChanged(const FormDay& day);

private:
    bool absenceShown(FormAbsence type) const;
    void reset();

    FormDay m_day;
    Side m_side = Side::none;
    std::optional<FormAbsence> m_asserted;
    bool m_hasValue = false;
    int m_generation = 0;
    std::optional<Decimal> m_lastPicked;
    bool m_picked = false;
};

}  // namespace sorvantik
