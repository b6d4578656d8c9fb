/*
 * Runs the dialog that puts a class into a period, from opening to the stored schedule. show()
 * sorts the classes and opens the dialog; each change of class, interval or end then goes through
 * queryChanged(), which hands the length field a new query, and the field reports its length back
 * through setDuration(). save() leads to submit(), which checks the choices and writes the
 * schedule. The date picker and the write are coroutines, so the dialog may be gone when they
 * resume.
 */
#include "app/features/timetable/presentation/dialogs/assign_class_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dates/date_pickers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/timetable/presentation/dialogs/schedule_write_feedback.h"
#include "app/core/utils/dialogs/module_dialog.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"
#include "packages/timetable/timetable_commands.h"

#include <QVariantMap>

#include <algorithm>

namespace sorvantik {

// Interval 0 returns the default recurrence whatever the end is. Interval 2 with a custom end but
// no date yet returns two weeks with the default end, so the length field can be queried before a
// date is picked.
ScheduleRecurrence recurrenceSoFar(int interval, RecurrenceEnd end, std::optional<CalendarDay> customDate)
{
    ScheduleRecurrence recurrence;
    if (interval == 0) {
        return recurrence;
    }
    recurrence.intervalWeeks = interval;
    if (end == RecurrenceEnd::customDate && !customDate) {
        return recurrence;
    }
    recurrence.end = end;
    recurrence.endDate = end == RecurrenceEnd::customDate ? customDate : std::nullopt;
    return recurrence;
}

// The list must not be empty, because queryChanged() indexes the chosen class. The class name is
// read from m_inputs, as the parameter has already been moved from by then.
AssignClassDialog::AssignClassDialog(Inputs inputs, Container& container, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_commands(container.read(timetableCommandsProvider))
    , m_years(container.read(schoolYearConfigProvider))
    , m_semesterEndLabel(container.read(terminologyProvider).periodEnd)
    , m_opener(opener)
    , m_span(new LessonSpanFieldModel(
          container, m_inputs.classes.value(0).name, [this](std::optional<int> duration) { setDuration(duration); },
          this))
{
    m_span->setLength(m_duration);
    queryChanged();
}

void AssignClassDialog::show(QObject* context, Container& container, Inputs inputs)
{
    if (inputs.classes.isEmpty()) {
        SnackbarHelper::showInfo(
            QStringLiteral("Keine Klassen im aktiven Schuljahr – bitte zuerst eine Klasse anlegen."));
        return;
    }
    // Sorted before the dialog is built, since m_classIndex refers to this order both in the
    // drop-down entries and in chosenClass(). The first class in it is the one preselected.
    std::sort(inputs.classes.begin(), inputs.classes.end(),
              [](const SchoolClassEntity& a, const SchoolClassEntity& b) { return classListLess(a, b); });
    auto* dialog = new AssignClassDialog(std::move(inputs), container, context);
    openModuleDialog(context, dialog->title(), QStringLiteral("Timetable"), "AssignClass", dialog);
}

QStringList AssignClassDialog::classEntries() const
{
    QStringList entries;
    for (const SchoolClassEntity& schoolClass : m_inputs.classes) {
        const QString subject = schoolClass.subject.value_or(QString());
        entries.append(subject.isEmpty() ? schoolClass.name : schoolClass.name + QStringLiteral(" (") + subject + u')');
    }
    return entries;
}

QVariantList AssignClassDialog::intervalItems() const
{
    auto item = [](int value, const char* label) {
        return QVariantMap{{QStringLiteral("value"), value}, {QStringLiteral("label"), QString::fromUtf8(label)}};
    };
    return {item(0, "Einmalig"), item(1, "Wöchentlich"), item(2, "14-tägig")};
}

// The order has to match the numeric values of RecurrenceEnd, because endIndex() and chooseEnd()
// cast between the two.
QStringList AssignClassDialog::endEntries() const
{
    return {m_semesterEndLabel, QStringLiteral("Schuljahresende"),
            m_customDate ? DateHelper::formatDayMonthYear(*m_customDate) : QStringLiteral("Datum wählen…")};
}

// Includes the date because endIndex() alone does not change when one custom date replaces
// another.
QString AssignClassDialog::endKey() const
{
    return QStringLiteral("end-") + toString(m_end) + u'-' + (m_customDate ? m_customDate->toIso() : QString());
}

LessonSpanOptionsKey AssignClassDialog::spanQuery() const
{
    LessonSpanOptionsKey key;
    key.classId = chosenClass().id;
    key.day = m_inputs.weekday;
    key.period = m_inputs.period;
    key.slots = m_inputs.slots;
    key.singleLesson = m_interval == 0;
    // Interval and validity are filled in only after resolve() has succeeded, so on an AppError
    // the key keeps its default interval.
    try {
        const ResolvedRecurrence resolved = recurrence().resolve(m_inputs.date, m_years.of(chosenClass().schoolYear));
        key.intervalWeeks = resolved.intervalWeeks;
        key.validity = resolved.validity;
    } catch (const AppError&) {
        // A class without a readable year: only the lesson's own date is checked.
        key.validity = DaySpan(m_inputs.date, m_inputs.date);
    }
    return key;
}

void AssignClassDialog::queryChanged()
{
    m_span->setClassName(chosenClass().name);
    m_span->setQuery(spanQuery());
}

void AssignClassDialog::chooseClass(int index)
{
    if (index < 0 || index >= m_inputs.classes.size() || index == m_classIndex) {
        return;
    }
    m_classIndex = index;
    Q_EMIT classChanged();
    queryChanged();
}

void AssignClassDialog::chooseInterval(const QVariant& value)
{
    const int interval = value.toInt();
    if (interval < 0 || interval > 2 || interval == m_interval) {
        return;
    }
    m_interval = interval;
    Q_EMIT intervalChanged();
    queryChanged();
}

void AssignClassDialog::chooseEnd(int index)
{
    // Handled before the check for an unchanged index, so choosing the custom end again reopens
    // the picker and lets the date be replaced. m_end stays untouched until a date comes back.
    if (index == static_cast<int>(RecurrenceEnd::customDate)) {
        detach(pickCustomDate(), LogArea::ui, QStringLiteral("Enddatum wählen"));
        return;
    }
    if (index < 0 || index > 1 || index == static_cast<int>(m_end)) {
        return;
    }
    m_end = static_cast<RecurrenceEnd>(index);
    Q_EMIT endChanged();
    queryChanged();
}

QCoro::Task<void> AssignClassDialog::pickCustomDate()
{
    // The dialog can be destroyed while the picker is open, so its members are touched after the
    // await only if this pointer is still set.
    const QPointer<AssignClassDialog> self = this;
    QQuickItem* context = contextItemOf(m_opener.data());
    if (context == nullptr) {
        co_return;
    }
    const CalendarDay lessonDate = m_inputs.date;
    DatePickerOptions options;
    options.firstDate = lessonDate;
    options.lastDate = CalendarDay::of(lessonDate.year() + 2, lessonDate.month(), lessonDate.day());
    const CalendarDay initial = m_customDate.value_or(lessonDate);
    const std::optional<CalendarDay> picked = co_await showAppDatePicker(context, initial, std::move(options));
    if (self) {
        self->takeCustomDate(picked);
    }
}

void AssignClassDialog::takeCustomDate(std::optional<CalendarDay> picked)
{
    if (!picked) {
        // The drop-down goes back to the end chosen before.
        Q_EMIT endChanged();
        return;
    }
    // Date and end are both set before the signal, as its readers take the entries, the index and
    // the key from the two together.
    m_customDate = picked;
    m_end = RecurrenceEnd::customDate;
    Q_EMIT endChanged();
    queryChanged();
}

// The length field calls this and is called back with setLength(). Storing the value first lets a
// repeated report of the same length stop at the comparison instead of going round again.
void AssignClassDialog::setDuration(std::optional<int> duration)
{
    if (duration == m_duration) {
        return;
    }
    m_duration = duration;
    m_span->setLength(duration);
    Q_EMIT durationChanged();
}

void AssignClassDialog::save(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return submit(frame); }, QStringLiteral("Stunde zuweisen"));
}

QCoro::Task<void> AssignClassDialog::submit(QPointer<DialogFrameModel> dialog)
{
    if (!m_duration) {
        co_return;
    }
    // recurrence() would quietly fall back to the default end here. That is good enough for
    // querying lengths, but a schedule must not be stored with an end the user did not choose.
    if (m_interval != 0 && m_end == RecurrenceEnd::customDate && !m_customDate) {
        SnackbarHelper::showError(QStringLiteral("Bitte ein Enddatum wählen."));
        co_return;
    }
    // A length the place does not allow (the field corrects it only after the next frame) would
    // collide with a lesson of the class or be hidden behind an imported one.
    if (const std::optional<LessonSpanOptions>& options = m_span->options();
        options && !options->isAllowed(*m_duration)) {
        SnackbarHelper::showError(QStringLiteral("Überschneidet sich mit einer bestehenden Stunde dieser Klasse."));
        co_return;
    }
    // Copied to locals before the await, because the dialog may be closed during the write. The
    // shared pointer keeps the commands alive, and the code after the await reads no member of the
    // dialog.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<TimetableCommands> commands = m_commands;
    const ScheduleRecurrence chosen = recurrence();
    const QString classId = chosenClass().id;
    const WriteOutcome<> outcome =
        co_await commands->addSchedule(classId, m_inputs.weekday, m_inputs.period, *m_duration, m_inputs.date, chosen);
    settleScheduleDialogWrite(dialog, opener.data(), outcome, defaultWriteFailureMessage);
}

}  // namespace sorvantik
