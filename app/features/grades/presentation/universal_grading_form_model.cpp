/*
 * Presents a grading form to QML by joining two parts: the form state, which decides what is shown
 * and reported, and the grade input, which holds the current entry and the grading system. User
 * input passes through the state, then change signals go out, then the resulting actions reach the
 * callbacks given at construction. Stored data comes in through `render()`, which updates both
 * parts without calling those callbacks. The state's input generation links the two: whenever it
 * has moved, the input is built anew from the shown value.
 */
#include "app/features/grades/presentation/universal_grading_form_model.h"

#include "app/core/theme/material_icon.h"
#include "app/features/grades/presentation/grade_button_grid.h"
#include "app/features/grades/presentation/grade_digit_shortcuts.h"

#include <QKeyEvent>

#include <algorithm>

namespace sorvantik {

// The input's first value is read from `m_state`, so `m_state` has to stay declared before
// `m_input` in the class.
UniversalGradingFormModel::UniversalGradingFormModel(Setup setup, FormDay day, GradingSystemPtr system,
                                                     UniversalGradingFormActions actions, QObject* parent)
    : QObject(parent)
    , m_setup(setup)
    , m_state(day)
    , m_input(std::move(system), m_state.look().shownValue)
    , m_actions(std::move(actions))
{
}

// Takes in stored data, also while the form is disabled. Generation, look and day are noted first,
// since `dataChanged()` overwrites what they are compared with.
void UniversalGradingFormModel::render(const FormDay& day, GradingSystemPtr system)
{
    const int generation = m_state.inputGeneration();
    const FormLook before = m_state.look();
    const FormDay beforeDay = m_state.day();
    m_state.dataChanged(day);
    // A new generation means the current entry no longer counts and is replaced. Otherwise
    // `given()` passes system and value to the existing input, which keeps its entry if it can,
    // and signals go out only if it reports a change.
    if (m_state.inputGeneration() != generation) {
        m_input = GradeInputState(std::move(system), m_state.look().shownValue);
        Q_EMIT inputGenerationChanged();
        Q_EMIT inputChanged();
        Q_EMIT fieldTextChanged();
    } else if (m_input.given(std::move(system), m_state.look().shownValue)) {
        Q_EMIT inputChanged();
        Q_EMIT fieldTextChanged();
    }
    // The day is compared as well because `lateLabel()` takes the minutes from it: going from 5 to
    // 10 minutes must refresh the label even if the look stays equal.
    if (m_state.look() != before || m_state.day() != beforeDay) {
        Q_EMIT lookChanged();
    }
}

void UniversalGradingFormModel::setEnabled(bool enabled)
{
    if (m_enabled == enabled) {
        return;
    }
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

// Late by 5 minutes gives "Verspätet (5 Min.)"; with 0 minutes, or when not late, the plain word
// remains.
QString UniversalGradingFormModel::lateLabel() const
{
    const FormDay& day = m_state.day();
    if (day.late && day.lateMinutes > 0) {
        return QStringLiteral("Verspätet (%1 Min.)").arg(day.lateMinutes);
    }
    return QStringLiteral("Verspätet");
}

QString UniversalGradingFormModel::unexcusedGlyph() const
{
    return iconText(materialIcon<"sick">());
}

QString UniversalGradingFormModel::excusedGlyph() const
{
    return iconText(materialIcon<"assignment_turned_in">());
}

QString UniversalGradingFormModel::lateGlyph() const
{
    return iconText(materialIcon<"schedule">());
}

QString UniversalGradingFormModel::homeworkGlyph() const
{
    return iconText(materialIcon<"book">());
}

QString UniversalGradingFormModel::materialGlyph() const
{
    return iconText(materialIcon<"backpack">());
}

QString UniversalGradingFormModel::noteGlyph() const
{
    return iconText(materialIcon<"comment">());
}

bool UniversalGradingFormModel::continuous() const
{
    return m_input.system() && m_input.system()->continuousRange().has_value();
}

// Keeps the order of the system's options, so a position in this list is the index that
// `tapOption()` and `buttonAccessibleName()` take. Empty without a system.
QStringList UniversalGradingFormModel::optionLabels() const
{
    QStringList labels;
    if (m_input.system()) {
        for (const GradeOption& option : m_input.system()->options()) {
            labels.append(option.label);
        }
    }
    return labels;
}

double UniversalGradingFormModel::sliderFrom() const
{
    const auto range = m_input.system() ? m_input.system()->continuousRange() : std::nullopt;
    return range ? range->minValue.toDouble() : 0;
}

double UniversalGradingFormModel::sliderTo() const
{
    const auto range = m_input.system() ? m_input.system()->continuousRange() : std::nullopt;
    return range ? range->maxValue.toDouble() : 0;
}

// Without a current value the slider rests at its lower end. A value outside the range is moved to
// the nearest end, so with a range of 0 to 100 a 120 gives 100.
double UniversalGradingFormModel::sliderValue() const
{
    const auto range = m_input.system() ? m_input.system()->continuousRange() : std::nullopt;
    if (!range || !m_input.current()) {
        return sliderFrom();
    }
    return std::clamp(*m_input.current(), range->minValue, range->maxValue).toDouble();
}

// Empty without a value, so that a slider resting at its lower end does not pass for a grade; the
// space is added only if there is a unit.
QString UniversalGradingFormModel::sliderLabel() const
{
    if (!m_input.current()) {
        return QString();
    }
    const QString unit = this->unit();
    return GradeInputState::wholeText(*m_input.current()) + (unit.isEmpty() ? QString() : QStringLiteral(" ") + unit);
}

QString UniversalGradingFormModel::unit() const
{
    const auto range = m_input.system() ? m_input.system()->continuousRange() : std::nullopt;
    return range ? range->unit : QString();
}

// Calls back in the order the state gave, which matters when an absence replaces a grade: the
// cleared grade comes before the absence. An action whose callback is not set is dropped.
void UniversalGradingFormModel::report(const std::vector<FormAction>& actions)
{
    for (const FormAction& action : actions) {
        if (const auto* grade = std::get_if<GradeChangedAction>(&action); grade && m_actions.gradeChanged) {
            m_actions.gradeChanged(grade->value, grade->label);
        } else if (const auto* absence = std::get_if<AbsenceToggledAction>(&action);
                   absence && m_actions.absenceToggled) {
            m_actions.absenceToggled(absence->type, absence->activate);
        } else if (const auto* late = std::get_if<LateTappedAction>(&action); late && m_actions.lateTapped) {
            m_actions.lateTapped(late->currentlyLate);
        } else if (const auto* marker = std::get_if<MarkerToggledAction>(&action); marker && m_actions.markerToggled) {
            m_actions.markerToggled(marker->marker);
        }
    }
}

// `generationBefore` has to be read before the state is changed, or a reset goes unnoticed. The
// grading system is carried over to the new input.
void UniversalGradingFormModel::afterStateChange(int generationBefore)
{
    if (m_state.inputGeneration() != generationBefore) {
        m_input = GradeInputState(m_input.system(), m_state.look().shownValue);
        Q_EMIT inputGenerationChanged();
        Q_EMIT inputChanged();
        Q_EMIT fieldTextChanged();
    }
    Q_EMIT lookChanged();
}

void UniversalGradingFormModel::tapAbsence(bool excused)
{
    if (!m_enabled) {
        return;
    }
    const int generation = m_state.inputGeneration();
    const std::vector<FormAction> actions =
        m_state.absenceTapped(excused ? FormAbsence::excused : FormAbsence::unexcused);
    // Signals come before the callbacks, so a callback that renders new data at once meets a model
    // whose state and input already agree.
    afterStateChange(generation);
    report(actions);
}

void UniversalGradingFormModel::tapLate()
{
    if (m_enabled) {
        // No signal is sent here: the tap only reports the stored flag, and the label changes when
        // `render()` brings the new day.
        report(m_state.lateTapped());
    }
}

void UniversalGradingFormModel::tapMarker(bool material)
{
    if (!m_enabled) {
        return;
    }
    const int generation = m_state.inputGeneration();
    const std::vector<FormAction> actions =
        m_state.markerTapped(material ? FormMarker::material : FormMarker::homework);
    afterStateChange(generation);
    report(actions);
}

// Common end of tapping, sliding and typing. No change means nothing is signalled or reported;
// otherwise `m_input` has already moved, so its signal goes out before the state is asked.
void UniversalGradingFormModel::gradeFromInput(const std::optional<GradeInputState::Change>& change)
{
    if (!change) {
        return;
    }
    Q_EMIT inputChanged();
    const int generation = m_state.inputGeneration();
    const std::vector<FormAction> actions = m_state.gradeChanged(change->value, change->label);
    afterStateChange(generation);
    report(actions);
}

void UniversalGradingFormModel::tapOption(int index)
{
    if (m_enabled) {
        gradeFromInput(m_input.tap(index));
    }
}

// Returns true when the key belongs to a grade, even if choosing it changes nothing, and false
// when the caller may use the key otherwise.
bool UniversalGradingFormModel::digitKey(int key, int modifiers)
{
    if (!m_enabled || !m_input.system()) {
        return false;
    }
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    const std::optional<ShortcutIntent> intent =
        GradeDigitShortcuts::bindings(m_input.system()->options()).dispatch(event);
    const auto* select = intent ? std::get_if<SelectGradeIntent>(&*intent) : nullptr;
    if (!select) {
        return false;
    }
    const QList<GradeOption>& options = m_input.system()->options();
    // The shortcut names a grade by label and value, while `tapOption()` wants a position; -1
    // means that the option is not in the list.
    const qsizetype index = options.indexOf(GradeOption{select->label, select->value});
    if (index < 0) {
        return false;
    }
    tapOption(int(index));
    return true;
}

void UniversalGradingFormModel::slide(double value)
{
    if (!m_enabled) {
        return;
    }
    const std::optional<GradeInputState::Change> change = m_input.slide(value);
    if (change) {
        // The slider moves the value without the text field, so the field is told to follow.
        // `editField()` sends no such signal itself, as the text came from there.
        Q_EMIT fieldTextChanged();
    }
    gradeFromInput(change);
}

void UniversalGradingFormModel::editField(const QString& text)
{
    if (!m_enabled) {
        return;
    }
    gradeFromInput(m_input.edit(text));
}

QVariantMap UniversalGradingFormModel::buttonGrid(double width, double textScale) const
{
    // A width of zero or less is passed on as no width at all, not as a very narrow one.
    const std::optional<double> offered = width > 0 ? std::optional<double>(width) : std::nullopt;
    const GradeButtonGrid grid = GradeButtonGrid::of(int(optionLabels().size()), offered, textScale);
    return {{QStringLiteral("perRow"), grid.perRow},
            {QStringLiteral("buttonWidth"), grid.buttonWidth},
            {QStringLiteral("buttonHeight"), grid.buttonHeight}};
}

// Gives "Note 1" for an option labelled "1", and an empty name for an index outside the list.
QString UniversalGradingFormModel::buttonAccessibleName(int index) const
{
    const QStringList labels = optionLabels();
    return index >= 0 && index < labels.size() ? QStringLiteral("Note ") + labels.at(index) : QString();
}

}  // namespace sorvantik
