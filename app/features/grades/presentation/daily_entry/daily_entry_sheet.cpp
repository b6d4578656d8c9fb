/*
 * Turns what a teacher taps and types for one student's day into queued writes, and shows the
 * stored state of that day back. Stored data comes in through container listeners, which update
 * members and call render(), and that rebuilds the form from formDay(). Taps go the other way: a
 * coroutine copies what its write needs, enqueues it on the shared m_writes and afterwards reaches
 * the sheet through a QPointer, since the sheet may be deleted meanwhile. Grade, label and note
 * travel together as a Decision, queued on a grade pick, on finishing, on dismissal and when the
 * app is hidden. show() ties this to the dialog and deletes the sheet at the end.
 */
#include "app/features/grades/presentation/daily_entry/daily_entry_sheet.h"

#include "app/core/access/access_providers.h"
#include "app/core/platform/app_lifecycle.h"
#include "app/core/providers/core_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/grades/presentation/daily_entry/daily_entry_actions.h"
#include "app/features/grades/presentation/dialogs/late_minutes.h"
#include "app/features/grades/presentation/dialogs/late_minutes_dialog.h"
#include "app/features/grades/providers.h"
#include "app/features/students/providers.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/class_register/grades/grade_lookup.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/student_event_registry.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

#include <QLocale>

namespace sorvantik {

namespace {

// Info line for a day write that reports clearedExisting, so the teacher learns that the tap also
// reset other entries.
const QString kClearedExisting = QStringLiteral("Bestehende Einträge wurden zurückgesetzt");

QList<GradeEntity> entities(const QList<GradeUIModel>& grades)
{
    QList<GradeEntity> list;
    list.reserve(grades.size());
    for (const GradeUIModel& grade : grades) {
        list.append(grade.entity());
    }
    return list;
}

// GradeLookup::dailyOn receives no student id, so the list is narrowed to the one student first.
// Without that filter a classmate's grade on the same date could be picked from the class list.
std::optional<GradeEntity> dailyGradeOf(const QList<GradeEntity>& grades, const QString& studentId, CalendarDay date)
{
    QList<GradeEntity> own;
    for (const GradeEntity& grade : grades) {
        if (grade.studentId == studentId && grade.date == date) {
            own.append(grade);
        }
    }
    return GradeLookup::dailyOn(own, date);
}

using DecisionOutcome = std::optional<WriteOutcome<>>;

// Handed to enqueue as the `wanted` predicate: the sheet has no condition under which it would
// withdraw a write that is already queued.
bool always()
{
    return true;
}

}  // namespace

DailyEntrySheet::DailyEntrySheet(Inputs inputs, Container& container, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
    , m_opener(opener)
    , m_busy(this, [this] { Q_EMIT busyChanged(); })
{
    // The commands are read once, here, and the lambda keeps returning that same shared object.
    // The container itself is not stored, so nothing after construction depends on it through this
    // path.
    m_readCommands = [commands = container.read(dailyEntryCommandsProvider)] { return commands; };
    // Until the class's grades arrive the caller's value and note show, with the form disabled.
    if (const std::optional<GradeEntity> known = existingGrade()) {
        m_note = known->note.value_or(QString());
    }
    UniversalGradingFormActions actions;
    actions.gradeChanged = [this](std::optional<Decimal> value, std::optional<QString> label) {
        gradeChanged(std::move(value), std::move(label));
    };
    actions.absenceToggled = [this](FormAbsence type, bool activate) { absenceToggled(type, activate); };
    actions.lateTapped = [this](bool late) { lateTapped(late); };
    actions.markerToggled = [this](FormMarker marker) { markerToggled(marker); };
    // The form has to exist before listen() runs, because the listeners call render(), which
    // dereferences m_form. It is a child of the sheet, so its callbacks may capture `this`.
    m_form = new UniversalGradingFormModel({.togglesShown = true, .sideBySide = false, .autofocus = false}, formDay(),
                                           m_inputs.schoolClass.participationSystem, std::move(actions), this);
    m_form->setEnabled(false);
    listen(container);
}

DailyEntrySheet::~DailyEntrySheet() = default;

// Each listener follows one pattern: store the delivered part in its member, then render the whole
// day. The parts may arrive in different orders, so render() has to cope with those that are still
// empty.
void DailyEntrySheet::listen(Container& container)
{
    const QString classId = m_inputs.schoolClass.id;
    const QString studentId = m_inputs.student.student().id;
    m_subscriptions.push_back(container.listen(
        gradesForClassProvider(classId),
        [this](const AsyncValue<QList<GradeUIModel>>*, const AsyncValue<QList<GradeUIModel>>& grades) {
            // A state without a value, such as loading, leaves the last delivered grades in place
            // instead of blanking the form.
            if (const QList<GradeUIModel>* loaded = grades.valueOrNull()) {
                // Must be read before the assignment below, which is what makes m_classGrades, and
                // with it ready(), true.
                const bool first = !m_classGrades;
                m_classGrades = entities(*loaded);
                // Only the first delivery sets the note. Later ones, for instance after a write,
                // would otherwise replace text the teacher is still typing.
                if (first) {
                    // The note comes from the delivered grades, never from a caller's stale list.
                    const std::optional<GradeEntity> existing = existingGrade();
                    setNote(existing ? existing->note.value_or(QString()) : QString());
                    Q_EMIT readyChanged();
                }
                render();
            }
        },
        {}, true));
    m_subscriptions.push_back(container.listen(
        statusesForClassAndDateProvider(ClassDayKey{classId, m_inputs.date}),
        [this, studentId](const AsyncValue<QList<DailyStudentStatusEntity>>*,
                          const AsyncValue<QList<DailyStudentStatusEntity>>& statuses) {
            if (const auto* loaded = statuses.valueOrNull()) {
                // Cleared before the search, so a status that is no longer in the delivered list
                // also disappears from the form.
                m_status.reset();
                for (const DailyStudentStatusEntity& status : *loaded) {
                    if (status.studentId == studentId) {
                        m_status = status;
                        break;
                    }
                }
                render();
            }
        },
        {}, true));
    m_subscriptions.push_back(container.listen(
        eventsForStudentProvider(studentId),
        [this](const AsyncValue<QList<StudentEventUIModel>>*, const AsyncValue<QList<StudentEventUIModel>>& events) {
            if (const auto* loaded = events.valueOrNull()) {
                m_events.clear();
                for (const StudentEventUIModel& event : *loaded) {
                    // The provider is keyed by student alone, so events of other days are filtered
                    // out here.
                    if (event.event.date == m_inputs.date) {
                        m_events.append(event.event);
                    }
                }
                render();
            }
        },
        {}, true));
    m_subscriptions.push_back(container.listen(
        isReadonlyProvider,
        [this](const bool*, const bool& readonly) {
            m_readonly = readonly;
            render();
        },
        {}, true));
    // Without a lifecycle object the sheet simply has no write on hiding; finishing and dismissal
    // still store the decision.
    if (const std::shared_ptr<AppLifecycle> lifecycle = container.read(appLifecycleProvider)) {
        m_lifecycle = lifecycle->changes().listen([this](AppLifecycleState state) {
            if (state == AppLifecycleState::hidden) {
                appHidden();
            }
        });
    }
}

std::shared_ptr<DailyEntryCommands> DailyEntrySheet::commands() const
{
    return m_readCommands();
}

std::optional<GradeEntity> DailyEntrySheet::existingGrade() const
{
    // Once the class's grades are loaded the caller's list no longer counts, even if the loaded
    // list holds no grade for the day: the answer is then empty, not the caller's grade.
    const QList<GradeEntity>& grades = m_classGrades ? *m_classGrades : m_inputs.callerGrades;
    return dailyGradeOf(grades, m_inputs.student.student().id, m_inputs.date);
}

// Builds the day from stored data only. A pick that is still queued is not included, so the form's
// value changes here once the class's grades deliver it.
FormDay DailyEntrySheet::formDay() const
{
    FormDay day;
    // All three absence flags come from the one stored type, so setting a new type replaces the
    // old one in the form. Minutes are passed on for a late day and are 0 otherwise.
    if (m_status && m_status->absenceType) {
        const AbsenceType& type = *m_status->absenceType;
        day.unexcused = type == AbsenceRegistry::unexcused();
        day.excused = type == AbsenceRegistry::excused();
        day.late = type == AbsenceRegistry::late();
        day.lateMinutes = day.late ? LateMinutes::shown(m_status->lateMinutes.value_or(0)) : 0;
    }
    for (const StudentEventEntity& event : m_events) {
        // The flags are joined with "or", so a later event of another type cannot switch off a
        // marker found earlier, and duplicates change nothing.
        day.homework = day.homework || event.eventType == StudentEventRegistry::homeworkMissing();
        day.material = day.material || event.eventType == StudentEventRegistry::materialMissing();
    }
    if (const std::optional<GradeEntity> existing = existingGrade()) {
        day.value = existing->value;
    }
    return day;
}

// The form is enabled only if the grades are loaded and the app is not read-only; either listener
// can change that, so it is worked out anew each time. dayChanged is also the notify signal of
// canDeleteDay and must follow the new state.
void DailyEntrySheet::render()
{
    m_form->render(formDay(), m_inputs.schoolClass.participationSystem);
    m_form->setEnabled(ready() && !m_readonly);
    Q_EMIT dayChanged();
}

QString DailyEntrySheet::dayLine() const
{
    // The German locale is named outright, so the weekday does not follow the device language.
    // QLocale counts days from 1 for Monday to 7 for Sunday, and weekday() has to match that.
    const QLocale german(QLocale::German, QLocale::Germany);
    return german.dayName(m_inputs.date.weekday(), QLocale::LongFormat) + QStringLiteral(", ")
           + DateHelper::formatDate(m_inputs.date) + QStringLiteral(" · ") + classTitle(m_inputs.schoolClass);
}

// Looks at stored entries, not at what is being typed: a note counts only once it belongs to a
// stored grade, while a single marker without any grade is enough.
bool DailyEntrySheet::canDeleteDay() const
{
    const FormDay day = formDay();
    return existingGrade().has_value() || day.unexcused || day.excused || day.late || day.homework || day.material;
}

QString DailyEntrySheet::deleteGlyph() const
{
    return iconText(materialIcon<"delete">());
}

// Changes the text only and queues nothing; the note is written with the next Decision. The
// equality check keeps a two-way binding from sending the same text round again.
void DailyEntrySheet::setNote(const QString& note)
{
    if (m_note == note) {
        return;
    }
    m_note = note;
    Q_EMIT noteChanged();
}

// Sets both lines with one signal. An empty optional clears a line, so a caller that wants to keep
// the info line has to pass m_infoLine back in.
void DailyEntrySheet::setLines(std::optional<QString> error, std::optional<QString> info)
{
    if (m_errorLine == error && m_infoLine == info) {
        return;
    }
    m_errorLine = std::move(error);
    m_infoLine = std::move(info);
    Q_EMIT linesChanged();
}

// Copies the state of this moment, so later typing does not alter a decision already queued. The
// note is trimmed in the copy only: "  gut " is stored as "gut" while the field keeps its spaces.
DailyEntrySheet::Decision DailyEntrySheet::decision() const
{
    return Decision{existingGrade(), m_note.trimmed(), m_pickedLabel, m_pickedValue, m_touched};
}

template<typename T>
void DailyEntrySheet::showOutcome(const std::optional<WriteOutcome<T>>& outcome)
{
    if (!outcome) {
        return;
    }
    const std::optional<QString> feedback = writeOutcomeFeedback(*outcome);
    // A success may clear an old error with an empty feedback. A failure for which there is no
    // feedback text leaves both lines as they are.
    if (isWriteOk(*outcome) || feedback) {
        setLines(feedback, m_infoLine);
    }
}

// Unlike showOutcome(), this replaces the info line too: the notice about cleared entries stays
// until the next day write with something to report, and then goes unless that write cleared
// entries as well.
void DailyEntrySheet::showDayOutcome(const std::optional<WriteOutcome<DayWriteReport>>& outcome)
{
    if (!outcome) {
        return;
    }
    const std::optional<QString> feedback = writeOutcomeFeedback(*outcome);
    if (!isWriteOk(*outcome) && !feedback) {
        return;
    }
    const auto* ok = std::get_if<WriteOk<DayWriteReport>>(&*outcome);
    std::optional<QString> info;
    if (ok && ok->value == DayWriteReport::clearedExisting) {
        info = kClearedExisting;
    }
    setLines(feedback, info);
}

// Each tap queues its own snapshot, so tapping 2 and then 3 writes 2 first and 3 last. m_touched
// stays set for the rest of the visit, which makes the later decisions carry the pick as well.
void DailyEntrySheet::gradeChanged(std::optional<Decimal> value, std::optional<QString> label)
{
    m_pickedValue = value;
    m_pickedLabel = label;
    m_touched = true;
    Decision pick = decision();
    detach(queuePick(QPointer<DailyEntrySheet>(this), std::move(pick)), LogArea::ui, QStringLiteral("Note speichern"));
}

// The result is nested: the outer optional comes from the queue, the inner one from the action,
// which may have had nothing to write. Callers have to tell both from a real outcome.
QCoro::Task<std::optional<DecisionOutcome>>
DailyEntrySheet::queueDecision(QPointer<DailyEntrySheet> self, Decision decision, bool guarded, bool storedWhenRun)
{
    // Everything the write needs is taken before the wait: the sheet may be gone when it runs.
    const std::shared_ptr<SerialWrites> writes = m_writes;
    // The local variable hides the method of the same name, hence the explicit this->.
    const std::shared_ptr<DailyEntryCommands> commands = this->commands();
    const CalendarDay date = m_inputs.date;
    const QString studentId = m_inputs.student.student().id;
    std::function<QCoro::Task<DecisionOutcome>()> write = [self, commands, date, studentId, decision, guarded,
                                                           storedWhenRun] {
        // Looked up when the write runs, not when it is queued: a sheet deleted in between yields
        // null, and the write goes on without a busy state.
        BusyGuard* guard = guarded && self ? &self->m_busy : nullptr;
        std::optional<GradeEntity> existing = decision.existing;
        // Say the day has no grade and two picks are queued. The second one's snapshot still says
        // "none", but once the first grade has been delivered this lookup finds it, so the second
        // pick is applied to that grade. If the sheet is gone, the snapshot's grade is used.
        if (storedWhenRun && self) {
            existing = self->existingGrade();
        }
        std::function<QCoro::Task<DecisionOutcome>(DailyEntryActions&)> apply =
            [date, existing, decision, studentId](DailyEntryActions& actions) {
                return actions.applyParticipationDecision(date, existing, decision.note, decision.label, decision.value,
                                                          studentId, decision.touched);
            };
        return runDailyEntryAction<DecisionOutcome>(commands, guard, apply);
    };
    std::function<bool()> wanted = always;
    co_return co_await writes->enqueue<DecisionOutcome>(write, wanted);
}

QCoro::Task<void> DailyEntrySheet::queuePick(QPointer<DailyEntrySheet> self, Decision decision)
{
    // Grade taps never mark the sheet busy; the existing grade is looked up when the write runs.
    const std::optional<DecisionOutcome> outcome = co_await queueDecision(self, std::move(decision), false, true);
    // Only the outer optional is checked here; showOutcome() deals with an empty inner one itself.
    if (self && outcome) {
        self->showOutcome(*outcome);
    }
}

// Whatever is not `excused` is treated as unexcused. No minutes are passed, since these belong to
// lateness alone.
void DailyEntrySheet::absenceToggled(FormAbsence type, bool activate)
{
    const AbsenceType& absence =
        type == FormAbsence::excused ? AbsenceRegistry::excused() : AbsenceRegistry::unexcused();
    detach(queueAbsence(QPointer<DailyEntrySheet>(this), absence, activate, std::nullopt), LogArea::ui,
           QStringLiteral("Abwesenheit speichern"));
}

// Removing lateness needs no question and is queued at once. Setting it first asks for the
// minutes, so that write takes its place in the queue only after the answer.
void DailyEntrySheet::lateTapped(bool currentlyLate)
{
    if (currentlyLate) {
        detach(queueAbsence(QPointer<DailyEntrySheet>(this), AbsenceRegistry::late(), false, std::nullopt), LogArea::ui,
               QStringLiteral("Verspätung entfernen"));
        return;
    }
    detach(askLateMinutes(QPointer<DailyEntrySheet>(this)), LogArea::ui, QStringLiteral("Verspätung speichern"));
}

QCoro::Task<void> DailyEntrySheet::askLateMinutes(QPointer<DailyEntrySheet> self)
{
    // Read before the wait, while the sheet still exists. The opener is preferred as the dialog's
    // context, with the sheet itself as the fallback if the opener is gone.
    QObject* context = m_opener ? m_opener.data() : static_cast<QObject*>(this);
    const std::optional<double> minutes = co_await showLateMinutesDialog(context);
    // A dialog closed without minutes queues nothing and leaves the day unchanged.
    if (self && minutes) {
        co_await self->queueAbsence(self, AbsenceRegistry::late(), true, minutes);
    }
}

// Requires a live `self`, which is used before the first wait; the callers pass the sheet itself
// or have just checked it. After the wait the pointer must be tested again.
QCoro::Task<void> DailyEntrySheet::queueAbsence(QPointer<DailyEntrySheet> self, AbsenceType type, bool on,
                                                std::optional<double> minutes)
{
    const std::shared_ptr<SerialWrites> writes = m_writes;
    const std::shared_ptr<DailyEntryCommands> commands = self->commands();
    const CalendarDay date = m_inputs.date;
    const QString studentId = m_inputs.student.student().id;
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>()> write = [self, commands, on, date, studentId, type,
                                                                        minutes] {
        BusyGuard* guard = self ? &self->m_busy : nullptr;
        std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> apply =
            [on, date, studentId, type, minutes](DailyEntryActions& actions) {
                return actions.setAbsence(on, date, studentId, type, minutes);
            };
        return runDailyEntryAction<WriteOutcome<DayWriteReport>>(commands, guard, apply);
    };
    std::function<bool()> wanted = always;
    const std::optional<WriteOutcome<DayWriteReport>> outcome =
        co_await writes->enqueue<WriteOutcome<DayWriteReport>>(write, wanted);
    if (self) {
        self->showDayOutcome(outcome);
    }
}

// Passes no on or off state, unlike absenceToggled(): toggleEvent works out the direction from the
// student, the date and the type.
void DailyEntrySheet::markerToggled(FormMarker marker)
{
    const StudentEventType& type = marker == FormMarker::material ? StudentEventRegistry::materialMissing()
                                                                  : StudentEventRegistry::homeworkMissing();
    detach(queueMarker(QPointer<DailyEntrySheet>(this), type), LogArea::ui, QStringLiteral("Ereignis speichern"));
}

// Follows the same steps as queueAbsence(): copy the inputs, enqueue, then show the outcome if the
// sheet is still there. A change to the lifetime handling of one belongs in the other too.
QCoro::Task<void> DailyEntrySheet::queueMarker(QPointer<DailyEntrySheet> self, StudentEventType marker)
{
    const std::shared_ptr<SerialWrites> writes = m_writes;
    const std::shared_ptr<DailyEntryCommands> commands = self->commands();
    const CalendarDay date = m_inputs.date;
    const QString studentId = m_inputs.student.student().id;
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>()> write = [self, commands, date, marker, studentId] {
        BusyGuard* guard = self ? &self->m_busy : nullptr;
        std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> apply =
            [date, marker, studentId](DailyEntryActions& actions) {
                return actions.toggleEvent(date, marker, studentId);
            };
        return runDailyEntryAction<WriteOutcome<DayWriteReport>>(commands, guard, apply);
    };
    std::function<bool()> wanted = always;
    const std::optional<WriteOutcome<DayWriteReport>> outcome =
        co_await writes->enqueue<WriteOutcome<DayWriteReport>>(write, wanted);
    if (self) {
        self->showDayOutcome(outcome);
    }
}

// Sheet and dialog are held as QPointers because either may be deleted while the write waits in
// the queue.
void DailyEntrySheet::finish(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    const QPointer<DailyEntrySheet> self = this;
    DialogHelper::callGuarded(
        button, [this, self, frame] { return submit(self, frame); }, QStringLiteral("Tageseintrag speichern"));
}

QCoro::Task<void> DailyEntrySheet::submit(QPointer<DailyEntrySheet> self, QPointer<DialogFrameModel> frame)
{
    // Before the class's grades have arrived nothing is written and the dialog stays open, because
    // the note shown could still be the caller's stale one.
    if (!self || !ready()) {
        co_return;
    }
    const std::optional<DecisionOutcome> queued = co_await queueDecision(self, decision(), true, false);
    if (!self) {
        co_return;
    }
    // Merges the two empty cases, no result from the queue and nothing to write, into one. Both
    // then count as finished and close the dialog.
    const DecisionOutcome outcome = queued.value_or(std::nullopt);
    if (!outcome || isWriteOk(*outcome)) {
        // The caller's callback runs before the dialog closes. Closing with a result is what keeps
        // show() from writing the decision a second time as a dismissal.
        if (self->m_inputs.done) {
            self->m_inputs.done();
        }
        if (frame) {
            frame->close(true);
        }
        co_return;
    }
    // The dialog stays open for another try. The default message ensures that a failure without
    // its own text is still visible.
    self->setLines(writeOutcomeFeedback(*outcome).value_or(defaultWriteFailureMessage), self->m_infoLine);
}

QCoro::Task<void> DailyEntrySheet::flushAfterDismissal()
{
    // Everything the write needs is taken now: the sheet goes once this has been queued.
    const QPointer<QObject> opener = m_opener;
    const Decision visit = decision();
    // A visit without loaded grades goes on only if a grade was picked.
    if (!ready() && !visit.touched) {
        // The note shown may be a caller's stale one: writing it could overwrite a stored note.
        co_return;
    }
    // The grade known now is used instead of a lookup at run time, since the sheet is about to be
    // deleted and could no longer answer one.
    const std::optional<DecisionOutcome> queued =
        co_await queueDecision(QPointer<DailyEntrySheet>(this), visit, false, false);
    const DecisionOutcome outcome = queued.value_or(std::nullopt);
    // The sheet's own error line is gone by now, so a failure is reported through the opener.
    if (outcome && !isWriteOk(*outcome)) {
        handleWriteOutcome(opener.data(), *outcome);
    }
}

// m_open keeps a sheet whose dialog has already closed from writing again. Hiding does not close
// the sheet, so a later finish queues its own decision on top of this one.
void DailyEntrySheet::appHidden()
{
    if (!m_open || !ready()) {
        return;
    }
    detach(flushWhileHidden(QPointer<DailyEntrySheet>(this)), LogArea::ui, QStringLiteral("Tageseintrag sichern"));
}

// The task starts running at once, so decision() captures the state at the moment of hiding. Only
// a failure changes the lines, where the teacher finds it on coming back.
QCoro::Task<void> DailyEntrySheet::flushWhileHidden(QPointer<DailyEntrySheet> self)
{
    const std::optional<DecisionOutcome> queued = co_await queueDecision(self, decision(), true, true);
    const DecisionOutcome outcome = queued.value_or(std::nullopt);
    if (self && outcome && !isWriteOk(*outcome)) {
        self->setLines(writeOutcomeFeedback(*outcome), self->m_infoLine);
    }
}

void DailyEntrySheet::deleteDay(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    const QPointer<DailyEntrySheet> self = this;
    DialogHelper::callGuarded(
        button, [this, self, frame] { return confirmAndClearDay(self, frame); }, QStringLiteral("Tag löschen"));
}

// Asks first, then queues the deletion behind the earlier writes: a pick tapped just before is
// written and then removed, instead of landing on the emptied day. For 18.12.2026 the question
// reads "Note, Status und Ereignisse vom 18.12.2026 werden gelöscht."
QCoro::Task<void> DailyEntrySheet::confirmAndClearDay(QPointer<DailyEntrySheet> self, QPointer<DialogFrameModel> frame)
{
    const QPointer<QObject> opener = m_opener;
    const QString message = QStringLiteral("Note, Status und Ereignisse vom ") + DateHelper::formatDate(m_inputs.date)
                            + QStringLiteral(" werden gelöscht.");
    ConfirmDialogOptions options;
    options.isDestructive = true;
    QObject* context = opener ? opener.data() : static_cast<QObject*>(this);
    const bool confirmed = co_await DialogHelper::showConfirmDialog(context, QStringLiteral("Tag löschen?"), message,
                                                                    QStringLiteral("Tag löschen"), options);
    if (!confirmed || !self) {
        co_return;
    }
    // Everything from here on goes through `self`, because the sheet may have been deleted while
    // the question was open.
    const std::shared_ptr<SerialWrites> writes = self->m_writes;
    const std::shared_ptr<DailyEntryCommands> commands = self->commands();
    const CalendarDay date = self->m_inputs.date;
    const QString studentId = self->m_inputs.student.student().id;
    std::function<QCoro::Task<WriteOutcome<>>()> write = [self, commands, studentId, date] {
        BusyGuard* guard = self ? &self->m_busy : nullptr;
        std::function<QCoro::Task<WriteOutcome<>>(DailyEntryActions&)> apply =
            [studentId, date](DailyEntryActions& actions) { return actions.clearDay(studentId, date); };
        return runDailyEntryAction<WriteOutcome<>>(commands, guard, apply);
    };
    std::function<bool()> wanted = always;
    const std::optional<WriteOutcome<>> outcome = co_await writes->enqueue<WriteOutcome<>>(write, wanted);
    if (!self) {
        co_return;
    }
    // The outcome goes to the opener because the sheet closes next, whatever the outcome was.
    if (outcome) {
        handleWriteOutcome(opener.data(), *outcome);
    }
    if (self->m_inputs.done) {
        self->m_inputs.done();
    }
    if (frame) {
        // Closing with a result matters here: treated as a dismissal, show() would queue the
        // visit's decision and could write a grade back onto the deleted day.
        frame->close(true);
    }
}

QCoro::Task<void> DailyEntrySheet::show(QObject* context, Container& container, Inputs inputs)
{
    // `context` is passed as the opener, not as the parent. The sheet therefore has no parent, and
    // the deleteLater() calls below are what frees it.
    auto* sheet = new DailyEntrySheet(std::move(inputs), container, context);
    const QPointer<DailyEntrySheet> guard = sheet;
    DialogDescription description;
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/DailyEntrySheetContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Grades/DailyEntrySheetActions.qml"));
    description.model = sheet;
    description.options.desktopMaxWidth = 450;
    description.options.forceFixedWidth = false;
    // Set before the dialog opens, so that an app hidden while the sheet is showing still triggers
    // a write.
    sheet->m_open = true;
    auto showing = DialogHelper::showResponsiveDialog(context, description);
    const std::optional<QVariant> result = co_await showing;
    if (!guard) {
        co_return;
    }
    guard->m_open = false;
    // A result means that finishing or deleting closed the dialog and has done its own write. No
    // result means the sheet was dismissed.
    if (result) {
        guard->deleteLater();
        co_return;
    }
    // The order counts: the call runs up to its first wait and by then has copied its inputs and
    // queued the write. Only then may the sheet be marked for deletion, and the wait comes last.
    auto flushing = guard->flushAfterDismissal();
    guard->deleteLater();
    co_await flushing;
}

}  // namespace sorvantik
