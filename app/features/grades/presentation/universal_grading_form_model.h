/*
 * Puts the grading form's state within reach of QML bindings. Toggle getters ask m_state.look() at
 * the moment of reading, and the selection, focus and field getters ask m_input, so the model
 * holds no second copy of what it shows; a binding refreshes when the signal named in its property
 * is emitted. Input comes back through the invokable methods, the state objects answer with
 * actions or changes, and the owner receives these through its callbacks. Fresh stored data enters
 * through render().
 */
#pragma once

#include "app/features/grades/presentation/grade_input_state.h"
#include "app/features/grades/presentation/universal_grading_form_state.h"
#include "packages/core/grading/grading_system.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <qqmlregistration.h>

#include <functional>
#include <memory>

namespace sorvantik {

// What the owner hears of the form: each action as the teacher took it.
struct UniversalGradingFormActions
{
    // Both arguments empty means the grade is cleared, as happens when an absence is switched on
    // over a shown grade. A label without a value still counts as a grade.
    std::function<void(std::optional<Decimal> value, std::optional<QString> label)> gradeChanged;
    // activate is the wanted state, the opposite of what the toggle showed when it was tapped.
    std::function<void(FormAbsence type, bool activate)> absenceToggled;
    // Unlike activate above, the flag tells the stored state at the tap, so false means late was
    // tapped on a day not yet late.
    std::function<void(bool currentlyLate)> lateTapped;
    std::function<void(FormMarker marker)> markerToggled;
};

// The universal grading form as QML shows it: the day toggles, the grade input for any scale
// and the note field. The owner renders its data into it and hears the actions; every rule is
// in UniversalGradingFormState and GradeInputState, the QML only binds.
class UniversalGradingFormModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Der Besitzer des Formulars legt es an.")
    Q_PROPERTY(bool togglesShown READ togglesShown CONSTANT)
    Q_PROPERTY(bool sideBySide READ sideBySide CONSTANT)
    Q_PROPERTY(bool autofocus READ autofocus CONSTANT)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool unexcusedOn READ unexcusedOn NOTIFY lookChanged)
    Q_PROPERTY(bool excusedOn READ excusedOn NOTIFY lookChanged)
    Q_PROPERTY(bool lateOn READ lateOn NOTIFY lookChanged)
    Q_PROPERTY(bool homeworkOn READ homeworkOn NOTIFY lookChanged)
    Q_PROPERTY(bool materialOn READ materialOn NOTIFY lookChanged)
    Q_PROPERTY(QString lateLabel READ lateLabel NOTIFY lookChanged)
    Q_PROPERTY(QString unexcusedLabel READ unexcusedLabel CONSTANT)
    Q_PROPERTY(QString excusedLabel READ excusedLabel CONSTANT)
    Q_PROPERTY(QString homeworkLabel READ homeworkLabel CONSTANT)
    Q_PROPERTY(QString materialLabel READ materialLabel CONSTANT)
    Q_PROPERTY(QString unexcusedGlyph READ unexcusedGlyph CONSTANT)
    Q_PROPERTY(QString excusedGlyph READ excusedGlyph CONSTANT)
    Q_PROPERTY(QString lateGlyph READ lateGlyph CONSTANT)
    Q_PROPERTY(QString homeworkGlyph READ homeworkGlyph CONSTANT)
    Q_PROPERTY(QString materialGlyph READ materialGlyph CONSTANT)
    Q_PROPERTY(QString noteHint READ noteHint CONSTANT)
    Q_PROPERTY(QString noteGlyph READ noteGlyph CONSTANT)
    // The grade input is made anew whenever this changes.
    Q_PROPERTY(int inputGeneration READ inputGeneration NOTIFY inputGenerationChanged)
    Q_PROPERTY(bool continuous READ continuous NOTIFY inputChanged)
    Q_PROPERTY(QStringList optionLabels READ optionLabels NOTIFY inputChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY inputChanged)
    Q_PROPERTY(int focusIndex READ focusIndex NOTIFY inputChanged)
    Q_PROPERTY(double sliderFrom READ sliderFrom NOTIFY inputChanged)
    Q_PROPERTY(double sliderTo READ sliderTo NOTIFY inputChanged)
    Q_PROPERTY(double sliderValue READ sliderValue NOTIFY inputChanged)
    Q_PROPERTY(QString sliderLabel READ sliderLabel NOTIFY inputChanged)
    Q_PROPERTY(QString fieldText READ fieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(QString unit READ unit NOTIFY inputChanged)
    Q_PROPERTY(QString gradeKeyLabel READ gradeKeyLabel CONSTANT)

public:
    // Fixed for the life of the model: the matching properties are CONSTANT, so QML would not
    // notice a later change.
    struct Setup
    {
        bool togglesShown = true;
        bool sideBySide = false;
        bool autofocus = false;
    };

    UniversalGradingFormModel(Setup setup, FormDay day, GradingSystemPtr system, UniversalGradingFormActions actions,
                              QObject* parent = nullptr);

    // A new rendering of the owner's data.
    void render(const FormDay& day, GradingSystemPtr system);
    void setEnabled(bool enabled);

    const UniversalGradingFormState& state() const { return m_state; }
    const GradeInputState& input() const { return m_input; }

    bool togglesShown() const { return m_setup.togglesShown; }
    bool sideBySide() const { return m_setup.sideBySide; }
    bool autofocus() const { return m_setup.autofocus; }
    // Kept apart from the look: the toggle getters do not consult it, so a disabled form still
    // shows what is on.
    bool enabled() const { return m_enabled; }
    // The five toggles share lookChanged because one tap can move several of them: with homework
    // stored, tapping excused turns excusedOn on and homeworkOn off, although the stored day still
    // has homework set.
    bool unexcusedOn() const { return m_state.look().unexcused; }
    bool excusedOn() const { return m_state.look().excused; }
    bool lateOn() const { return m_state.look().late; }
    bool homeworkOn() const { return m_state.look().homework; }
    bool materialOn() const { return m_state.look().material; }
    QString lateLabel() const;
    QString unexcusedLabel() const { return QStringLiteral("Fehlt"); }
    QString excusedLabel() const { return QStringLiteral("Entschuldigt"); }
    QString homeworkLabel() const { return QStringLiteral("HA fehlt"); }
    QString materialLabel() const { return QStringLiteral("MA fehlt"); }
    QString unexcusedGlyph() const;
    QString excusedGlyph() const;
    QString lateGlyph() const;
    QString homeworkGlyph() const;
    QString materialGlyph() const;
    QString noteHint() const { return QStringLiteral("Optionale Notiz…"); }
    QString noteGlyph() const;
    // Goes up when an absence is switched on or newer data overrides the form, but not on the
    // teacher's own grade pick, so the control being used is kept.
    int inputGeneration() const { return m_state.inputGeneration(); }
    bool continuous() const;
    QStringList optionLabels() const;
    // QML gets a plain int, so an empty selection becomes -1, which cannot clash with a list
    // index.
    int selectedIndex() const { return m_input.selectedIndex().value_or(-1); }
    int focusIndex() const { return m_input.focusIndex(); }
    double sliderFrom() const;
    double sliderTo() const;
    double sliderValue() const;
    QString sliderLabel() const;
    QString fieldText() const { return m_input.fieldText(); }
    QString unit() const;
    QString gradeKeyLabel() const { return QStringLiteral("Notentaste"); }

    // A bool picks the absence because FormAbsence is a plain C++ enum that the Qt meta-object
    // system does not know.
    Q_INVOKABLE void tapAbsence(bool excused);
    Q_INVOKABLE void tapLate();
    Q_INVOKABLE void tapMarker(bool material);
    Q_INVOKABLE void tapOption(int index);
    // A digit key from the grade input: true when it entered an option.
    Q_INVOKABLE bool digitKey(int key, int modifiers);
    Q_INVOKABLE void slide(double value);
    Q_INVOKABLE void editField(const QString& text);
    // {perRow, buttonWidth, buttonHeight} for the width offered (≤ 0: unbounded).
    Q_INVOKABLE QVariantMap buttonGrid(double width, double textScale) const;
    Q_INVOKABLE QString buttonAccessibleName(int index) const;

Q_SIGNALS:
    void enabledChanged();
    void lookChanged();
    void inputGenerationChanged();
    void inputChanged();
    void fieldTextChanged();

private:
    // The list must be passed on in its order: an absence tapped over a grade yields the cleared
    // grade first, then the toggle.
    void report(const std::vector<FormAction>& actions);
    // The caller has to read inputGeneration() before it changes m_state, since the old number is
    // gone afterwards.
    void afterStateChange(int generationBefore);
    void gradeFromInput(const std::optional<GradeInputState::Change>& change);

    Setup m_setup;
    UniversalGradingFormState m_state;
    GradeInputState m_input;
    UniversalGradingFormActions m_actions;
    bool m_enabled = true;
};

}  // namespace sorvantik
