/*
 * Runs a `UniversalGradingFormState` through scripted taps and data updates and compares its whole
 * visible state after every step. A tap makes the form assert something before the stored data
 * agrees, and reports actions for the caller to carry out; a later data step plays the stored
 * result coming back. The look says what to show, the generation rises when the input has to start
 * afresh, and the side says which kind of assertion is still held. Steps of one case share a form,
 * so each builds on those before it.
 */
#include "app/features/grades/presentation/universal_grading_form_state.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

using Side = UniversalGradingFormState::Side;

FormDay graded(int value)
{
    FormDay day;
    day.value = Decimal(value);
    return day;
}

FormDay withU()
{
    FormDay day;
    day.unexcused = true;
    return day;
}

FormDay withE()
{
    FormDay day;
    day.excused = true;
    return day;
}

// One event and what the form shows and reports afterwards.
struct Step
{
    // Printed with the case name when a check fails, to tell the steps apart.
    const char* event;
    // Performs the event on the form and returns the actions the form reported for it.
    std::function<std::vector<FormAction>(UniversalGradingFormState&)> apply;
    FormLook look;
    // The total since the form was made, starting at 0, not the increase in this step.
    int generation;
    Side side;
    std::vector<FormAction> reported;
};

// Wraps a data update as a step. The empty list is made here, so for these steps the check of
// reported actions says nothing about the form.
std::vector<FormAction> data(UniversalGradingFormState& form, FormDay day)
{
    form.dataChanged(day);
    return {};
}

// Builds an expected look; without a value the shown value stays empty. Late is no parameter, so
// the late case sets it on the result.
FormLook look(bool u, bool e, std::optional<int> value, bool homework = false, bool material = false)
{
    FormLook result;
    result.unexcused = u;
    result.excused = e;
    result.homework = homework;
    result.material = material;
    if (value) {
        result.shownValue = Decimal(*value);
    }
    return result;
}

TEST(UniversalGradingFormStateTest, FollowsAssertionsAndTheirEchoes)
{
    struct Case
    {
        const char* name;
        FormDay start;
        std::vector<Step> steps;
    };
    // Used for U over a grade: the tap hides the 2 and both markers at once, raises the generation
    // to 1 and reports the cleared grade before the absence. When the data then confirms U, the
    // generation stays at 1, so the input is not reset twice.
    FormDay gradedWithMarkers = graded(2);
    gradedWithMarkers.homework = true;
    gradedWithMarkers.material = true;
    // Keeps a marker stored under U. Switching U off brings the marker into the look again, and
    // asserting E hides it once more, although no data arrives in between.
    FormDay uWithMarker = withU();
    uWithMarker.homework = true;
    // A picked grade is reported but not shown until the data has it: after picking 4 over 2 the
    // look still holds 2. If 4 comes back, the generation stays 0 and the side remains `entries`;
    // if 5 comes instead, the generation goes to 1 and the side to `none`. Contradicted absences
    // work alike: asserting U gives generation 1, and E arriving from the data gives 2.
    const std::vector<Case> cases = {
        {"switching U on over a grade empties the input and clears the grade first",
         gradedWithMarkers,
         {{"tap U",
           [](auto& f) { return f.absenceTapped(FormAbsence::unexcused); },
           look(true, false, {}),
           1,
           Side::absence,
           {GradeChangedAction{}, AbsenceToggledAction{FormAbsence::unexcused, true}}},
          {"data: U, no value, no markers",
           [](auto& f) { return data(f, withU()); },
           look(true, false, {}),
           1,
           Side::none,
           {}}}},
        {"the confirmation of U keeps the input (no new generation)",
         FormDay{},
         {{"tap U",
           [](auto& f) { return f.absenceTapped(FormAbsence::unexcused); },
           look(true, false, {}),
           1,
           Side::absence,
           {AbsenceToggledAction{FormAbsence::unexcused, true}}},
          {"data: U", [](auto& f) { return data(f, withU()); }, look(true, false, {}), 1, Side::none, {}}}},
        {"data contradicting the asserted absence resets the form",
         FormDay{},
         {{"tap U",
           [](auto& f) { return f.absenceTapped(FormAbsence::unexcused); },
           look(true, false, {}),
           1,
           Side::absence,
           {AbsenceToggledAction{FormAbsence::unexcused, true}}},
          {"data: E from elsewhere",
           [](auto& f) { return data(f, withE()); },
           look(false, true, {}),
           2,
           Side::none,
           {}}}},
        {"tapping HA while U shows switches U off at once",
         withU(),
         {{"tap HA",
           [](auto& f) { return f.markerTapped(FormMarker::homework); },
           look(false, false, {}),
           0,
           Side::entries,
           {MarkerToggledAction{FormMarker::homework}}},
          {"data: U cleared, HA set",
           [](auto& f) {
               // The tap on HA only took U away; the marker shows once this data carries it.
               FormDay d;
               d.homework = true;
               return data(f, d);
           },
           look(false, false, {}, true),
           0,
           Side::none,
           {}}}},
        {"markers do not show while an absence is asserted",
         uWithMarker,
         {{"tap U off",
           [](auto& f) { return f.absenceTapped(FormAbsence::unexcused); },
           look(false, false, {}, true),
           0,
           Side::entries,
           {AbsenceToggledAction{FormAbsence::unexcused, false}}},
          {"tap E on",
           [](auto& f) { return f.absenceTapped(FormAbsence::excused); },
           look(false, true, {}),
           1,
           Side::absence,
           {AbsenceToggledAction{FormAbsence::excused, true}}}}},
        {"picking a grade while E shows switches E off; the echo keeps the input",
         withE(),
         {{"pick 3",
           [](auto& f) { return f.gradeChanged(Decimal(3), QStringLiteral("3")); },
           look(false, false, {}),
           0,
           Side::entries,
           {GradeChangedAction{Decimal(3), QStringLiteral("3")}}},
          {"data: the echo, E cleared",
           [](auto& f) { return data(f, graded(3)); },
           look(false, false, 3),
           0,
           Side::none,
           {}}}},
        {"the echo of a pick alone changes nothing",
         graded(2),
         {{"pick 4",
           [](auto& f) { return f.gradeChanged(Decimal(4), QStringLiteral("4")); },
           look(false, false, 2),
           0,
           Side::entries,
           {GradeChangedAction{Decimal(4), QStringLiteral("4")}}},
          {"data: 4", [](auto& f) { return data(f, graded(4)); }, look(false, false, 4), 0, Side::entries, {}}}},
        {"a value from elsewhere after a pick resets the input",
         graded(2),
         {{"pick 4",
           [](auto& f) { return f.gradeChanged(Decimal(4), QStringLiteral("4")); },
           look(false, false, 2),
           0,
           Side::entries,
           {GradeChangedAction{Decimal(4), QStringLiteral("4")}}},
          {"data: 5", [](auto& f) { return data(f, graded(5)); }, look(false, false, 5), 1, Side::none, {}}}},
        {"clearing the grade follows the data again",
         graded(2),
         {{"clear",
           [](auto& f) { return f.gradeChanged(std::nullopt, std::nullopt); },
           look(false, false, 2),
           0,
           Side::none,
           {GradeChangedAction{}}}}},
        {"late reports the stored flag and changes nothing",
         [] {
             // The stored day is late already, so the tap reports `true`: the flag as it stands,
             // not the one wanted next.
             FormDay d = graded(2);
             d.late = true;
             d.lateMinutes = 5;
             return d;
         }(),
         {{"tap late",
           [](auto& f) { return f.lateTapped(); },
           [] {
               FormLook l = look(false, false, 2);
               l.late = true;
               return l;
           }(),
           0,
           Side::none,
           {LateTappedAction{true}}}}},
        {"stored U with a value does not show U until the value goes",
         [] {
             // With both stored, the value wins over U. Once the data drops the 2, the input has
             // to be emptied, hence generation 1 without any tap.
             FormDay d = withU();
             d.value = Decimal(2);
             return d;
         }(),
         {{"data: U without value",
           [](auto& f) { return data(f, withU()); },
           look(true, false, {}),
           1,
           Side::none,
           {}}}},
        {"unchanged data does nothing",
         graded(2),
         {{"data: same", [](auto& f) { return data(f, graded(2)); }, look(false, false, 2), 0, Side::none, {}}}},
    };
    for (const Case& c : cases) {
        // A new form for each case makes the expected generations count from 0 again.
        UniversalGradingFormState form(c.start);
        for (const Step& step : c.steps) {
            // Must run before the checks, which read the form as the event left it.
            const std::vector<FormAction> reported = step.apply(form);
            EXPECT_EQ(form.look(), step.look) << c.name << " / " << step.event;
            EXPECT_EQ(form.inputGeneration(), step.generation) << c.name << " / " << step.event;
            EXPECT_EQ(form.side(), step.side) << c.name << " / " << step.event;
            EXPECT_EQ(reported, step.reported) << c.name << " / " << step.event;
        }
    }
}

}  // namespace
}  // namespace sorvantik
