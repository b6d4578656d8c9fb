/*
 * Holds the state of a form that creates, edits or deletes one assessment of a class, and passes
 * the result to AssessmentCommands. The constructor fills the fields from an existing assessment
 * or from defaults; the setters then keep text, value and error in step and signal only real
 * changes. The weight has two inputs, a slider and a text field, which share m_weight, and a
 * pending weight error blocks saving. Saving and deleting run as coroutines that copy what they
 * need before waiting, because the dialog may close in the meantime.
 */
#include "app/features/grades/presentation/dialogs/assessment_form_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/dialog_write.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dates/date_pickers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/grades/presentation/dialogs/confirmed_dialog_write.h"
#include "app/features/grades/presentation/grade_input_state.h"
#include "app/features/grades/providers.h"
#include "packages/core/app_error.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

#include <QQuickItem>

#include <algorithm>

namespace sorvantik {

namespace {

// Text only: the limits are enforced by AssessmentCommands::isValidWeight, so a change of the
// range there has to be repeated here.
const QString kWeightError = QStringLiteral("0,1 bis 10");

}  // namespace

AssessmentFormDialog::AssessmentFormDialog(Inputs inputs, Container& container, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_opener(opener)
    , m_commands(container.read(assessmentCommandsProvider))
    , m_gradeQueries(container.read(gradeQueriesProvider))
    , m_words(container.read(terminologyProvider))
    , m_separator(container.read(decimalSeparatorProvider))
    , m_years(container.read(schoolYearConfigProvider))
    , m_date(container.read(todayProvider))
{
    // An existing assessment keeps its stored semester, even if its date falls in the other one. A
    // new one takes the caller's current semester, or else the one in which today falls.
    if (const std::optional<AssessmentEntity>& existing = m_inputs.existingAssessment) {
        m_name = existing->name;
        m_type = existing->type;
        m_semester = existing->semester;
        m_weight = existing->weight;
        m_date = existing->date;
    } else if (m_inputs.currentSemester) {
        m_semester = *m_inputs.currentSemester;
    } else {
        m_semester = semesterOf(m_date);
    }
    // Has to come after the branches above, so that the text shows the weight of an existing
    // assessment and not the default.
    m_weightText = m_separator.renderTrimmed(m_weight);
}

void AssessmentFormDialog::show(QObject* context, Container& container, Inputs inputs)
{
    // Must be read before `inputs` is moved into the form on the next line.
    const bool editing = inputs.existingAssessment.has_value();
    auto* form = new AssessmentFormDialog(std::move(inputs), container, context);
    DialogDescription description;
    description.title = editing ? QStringLiteral("Leistung bearbeiten") : QStringLiteral("Neue Leistung anlegen");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/AssessmentFormContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/AssessmentFormActions.qml"));
    description.model = form;
    // The form is created without a parent, so it relies on this entry to be freed when the dialog
    // closes.
    description.options.disposeOnClose = {form};
    detach(DialogHelper::showResponsiveDialog(context, description), LogArea::ui, QStringLiteral("Leistung zeigen"));
}

// One grade gives "„Test“ wird mit einer Note auf allen Geräten gelöscht."; any other count, 0
// included, is written as a number, as in "3 Noten".
QString AssessmentFormDialog::deleteMessage(const QString& name, int gradeCount)
{
    const QString grades =
        gradeCount == 1 ? QStringLiteral("einer Note") : QString::number(gradeCount) + QStringLiteral(" Noten");
    return QStringLiteral("„") + name + QStringLiteral("“ wird mit ") + grades
           + QStringLiteral(" auf allen Geräten gelöscht.");
}

// Used by the constructor for a new assessment and by setDate(). Both need an answer, so an
// unreadable school year yields 1 instead of an exception.
int AssessmentFormDialog::semesterOf(CalendarDay day) const
{
    try {
        return m_years.of(m_inputs.schoolClass.schoolYear).semesterOf(day);
    } catch (const AppError&) {
        // A class without a readable year: its dates still fall in one of the two semesters.
        return 1;
    }
}

// Keeps the name as typed, spaces included; submit() trims it and refuses an empty one.
void AssessmentFormDialog::setName(const QString& name)
{
    if (m_name == name) {
        return;
    }
    m_name = name;
    Q_EMIT nameChanged();
}

QString AssessmentFormDialog::nameLabel() const
{
    // The no-break space keeps "z. B." together when the label wraps.
    return QStringLiteral("Name (z.\u00A0B. ") + m_words.exam + QStringLiteral(" 1)");
}

QString AssessmentFormDialog::dateText() const
{
    return DateHelper::formatDate(m_date);
}

QString AssessmentFormDialog::dateGlyph() const
{
    return iconText(materialIcon<"calendar_today">());
}

// The order is a contract with setTypeIndex(): 0 is written, 1 is oral.
QStringList AssessmentFormDialog::typeItems() const
{
    return {label(AssessmentType::written), label(AssessmentType::oral)};
}

// Any index other than 1 counts as written, including the -1 that a list without a selection may
// report.
void AssessmentFormDialog::setTypeIndex(int index)
{
    const AssessmentType type = index == 1 ? AssessmentType::oral : AssessmentType::written;
    if (m_type == type) {
        return;
    }
    m_type = type;
    Q_EMIT typeChanged();
}

QStringList AssessmentFormDialog::semesterItems() const
{
    return {QStringLiteral("1. ") + m_words.period, QStringLiteral("2. ") + m_words.period};
}

// Maps the list index to the semester number: 1 becomes 2, anything else becomes 1. The items in
// semesterItems() have to keep this order.
void AssessmentFormDialog::setSemesterIndex(int index)
{
    const int semester = index == 1 ? 2 : 1;
    if (m_semester == semester) {
        return;
    }
    m_semester = semester;
    Q_EMIT semesterChanged();
}

QString AssessmentFormDialog::quickGlyph() const
{
    return iconText(materialIcon<"edit_note">());
}

QString AssessmentFormDialog::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

// Changes the value alone. Text and error are set separately, so that typing can leave the text
// unfinished while the last valid weight stays.
void AssessmentFormDialog::setWeight(const Decimal& weight)
{
    if (m_weight == weight) {
        return;
    }
    m_weight = weight;
    Q_EMIT weightChanged();
}

void AssessmentFormDialog::setWeightText(const QString& text)
{
    if (m_weightText == text) {
        return;
    }
    m_weightText = text;
    Q_EMIT weightTextChanged();
}

// An empty string means no error. This field also decides whether submit() goes on.
void AssessmentFormDialog::setWeightError(const QString& error)
{
    if (m_weightError == error) {
        return;
    }
    m_weightError = error;
    Q_EMIT weightErrorChanged();
}

// Values outside the valid range are dropped without an error. A valid one is rounded to one
// decimal, so 1.25 becomes 1.3.
void AssessmentFormDialog::slide(double value)
{
    if (!AssessmentCommands::isValidWeight(value)) {
        return;
    }
    // Through the value's shortest text: 0.30000000000000004 becomes 0.3, halves go up.
    const Decimal weight = Decimal::fromDouble(value).rounded(1);
    setWeight(weight);
    // The text field follows the slider, and an error left over from earlier typing is cleared,
    // since the weight is valid again.
    setWeightText(m_separator.renderTrimmed(weight));
    setWeightError(QString());
}

void AssessmentFormDialog::editWeight(const QString& text)
{
    // The text is stored exactly as typed, even if invalid, so the field is not rewritten under
    // the cursor.
    setWeightText(text);
    const QString trimmed = text.trimmed();
    // An emptied field is not an error. m_weight keeps its last valid value, and that is what
    // saving then uses: after 1.5 and an empty field it is still 1.5.
    if (trimmed.isEmpty()) {
        setWeightError(QString());
        return;
    }
    QString point = trimmed;
    // Both separators are accepted whatever the setting: "0,5" and "0.5" reach the parser as the
    // same text.
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<Decimal> parsed = GradeInputState::parsePlainNumber(point);
    // For input such as "12" or "abc" the error appears while m_weight stays at the last valid
    // value.
    if (!parsed || !AssessmentCommands::isValidWeight(parsed->toDouble())) {
        setWeightError(kWeightError);
        return;
    }
    // The typed value is taken as parsed, without the rounding that slide() applies.
    setWeight(*parsed);
    setWeightError(QString());
}

// The semester follows the date, replacing one chosen by hand. This also happens if the same date
// is picked again, as the check stands outside the comparison above; the teacher can change it
// afterwards.
void AssessmentFormDialog::setDate(CalendarDay date)
{
    if (m_date != date) {
        m_date = date;
        Q_EMIT dateChanged();
    }
    const int semester = semesterOf(date);
    if (semester != m_semester) {
        m_semester = semester;
        Q_EMIT semesterChanged();
    }
}

void AssessmentFormDialog::pickDate(QQuickItem* item)
{
    detach(runPick(QPointer<QQuickItem>(item)), LogArea::ui, QStringLiteral("Datum wählen"));
}

QCoro::Task<void> AssessmentFormDialog::runPick(QPointer<QQuickItem> item)
{
    // Taken before the wait: the form may be freed while the picker is open, and the picked date
    // is then dropped.
    const QPointer<AssessmentFormDialog> self(this);
    if (!item) {
        co_return;
    }
    DatePickerOptions options;
    options.helpText = dateTitle();
    const std::optional<CalendarDay> picked = co_await showAppDatePicker(item.data(), m_date, options);
    if (picked && self) {
        self->setDate(*picked);
    }
}

void AssessmentFormDialog::save(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Leistung speichern"));
}

QCoro::Task<void> AssessmentFormDialog::submit(QPointer<DialogFrameModel> dialog)
{
    const QString name = m_name.trimmed();
    // Returns without a message and leaves the dialog open. The name is tested after trimming, so
    // spaces alone do not count.
    if (name.isEmpty() || !m_weightError.isEmpty()) {
        co_return;
    }
    // Opener and commands are copied to locals because the form may be gone after the wait;
    // nothing below the co_await reads a member.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<AssessmentCommands> commands = m_commands;
    const double weight = m_weight.toDouble();
    // Only a starting value: both branches replace it with the outcome of their write.
    WriteOutcome<> outcome = WriteBusy{};
    // Mind the argument order: updating takes the semester before the type and the date first,
    // adding takes the type before the semester and the date near the end.
    if (const std::optional<AssessmentEntity>& existing = m_inputs.existingAssessment) {
        auto updating = commands->updateAssessment(m_date, *existing, name, m_semester, m_type, weight);
        outcome = co_await std::move(updating);
    } else {
        auto adding = commands->addAssessment(m_inputs.schoolClass.id, name, m_type, m_semester, m_date, weight);
        outcome = co_await std::move(adding);
    }
    settleDialogWrite(dialog, opener.data(), outcome);
}

void AssessmentFormDialog::remove(QObject* button, DialogFrameModel* dialog)
{
    // confirmAndDelete() dereferences the existing assessment without a check of its own, so a
    // form for a new one has to stop here.
    if (!editing()) {
        return;
    }
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return confirmAndDelete(frame); }, QStringLiteral("Leistung löschen"));
}

QCoro::Task<void> AssessmentFormDialog::confirmAndDelete(QPointer<DialogFrameModel> dialog)
{
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<AssessmentCommands> commands = m_commands;
    const AssessmentEntity assessment = *m_inputs.existingAssessment;
    QList<GradeEntity> grades;
    try {
        // The grades are read afresh for the whole class and counted below, so the question can
        // state how many will be deleted.
        auto reading = m_gradeQueries->getGradesForClass(m_inputs.schoolClass.id);
        grades = co_await std::move(reading);
    } catch (...) {
        // If the count cannot be read, the deletion ends here before any question is asked. The
        // toast appears only while the dialog is still open.
        if (dialogStillOpen(dialog)) {
            ToastController::instance().show(ToastKind::error,
                                             QStringLiteral("Die Noten der Leistung konnten nicht gelesen werden."));
        }
        co_return;
    }
    const auto count = std::count_if(grades.begin(), grades.end(),
                                     [&](const GradeEntity& grade) { return grade.assessmentId == assessment.id; });
    const QString message = deleteMessage(assessment.name, static_cast<int>(count));
    // Commands and assessment are captured by value, so the write does not depend on the form
    // still existing once the question is answered.
    const DialogWrite deleting = [commands, assessment] { return commands->deleteAssessment(assessment); };
    co_await confirmedDialogWrite(dialog, opener, QStringLiteral("Leistung löschen?"), message,
                                  QStringLiteral("Leistung löschen"), deleting, true);
}

void AssessmentFormDialog::openQuickGrading(DialogFrameModel* dialog)
{
    if (!editing()) {
        return;
    }
    // Leads elsewhere: the dialog closes first.
    const RoutePage* page = RoutePage::of(m_opener.data());
    // The page is looked up from the opener beforehand. If no router is found, the dialog has
    // still closed and no other page opens.
    if (dialogStillOpen(dialog)) {
        dialog->close(false);
    }
    if (page == nullptr || page->router() == nullptr) {
        return;
    }
    detach(AppNav::quickAssessmentGrading(*page->router(), m_inputs.schoolClass, m_inputs.students,
                                          *m_inputs.existingAssessment),
           LogArea::ui, QStringLiteral("Schnelleintragung öffnen"));
}

}  // namespace sorvantik
