/*
 * Drives grading a class pupil by pupil for one day, showing the stored entries in a form and
 * writing what the teacher changes. open() subscribes to grades, statuses, events, read-only state
 * and coverage, and what they deliver ends in render(). startVisit() builds a fresh form for one
 * pupil and day. Picks, absences and markers are queued as they happen, while a note typed on its
 * own waits until the visit is saved or the app is hidden. These writes share one serial queue,
 * m_writes; moving, leaving and changing the date pass through m_door and save the visit first.
 */
#include "app/features/grades/presentation/quick_grading/quick_grading_screen_model.h"

#include "app/core/access/access_providers.h"
#include "app/core/platform/app_lifecycle.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/router/route_page.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dates/date_pickers.h"
#include "app/core/utils/mounted.h"
#include "app/features/grades/presentation/daily_entry/daily_entry_actions.h"
#include "app/features/grades/presentation/quick_grading/grading_flow_exit.h"
#include "app/features/grades/presentation/quick_grading/grading_flow_layout.h"
#include "app/features/grades/presentation/dialogs/late_minutes.h"
#include "app/features/grades/presentation/dialogs/late_minutes_dialog.h"
#include "app/features/grades/providers.h"
#include "app/features/students/providers.h"
#include "packages/class_register/grades/ports/i_grade_queries.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/class_register/students/student_day_read_model.h"
#include "packages/core/student_event_registry.h"
#include "packages/core/app_error.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/timetable/lesson_days/i_lesson_day_queries.h"

#include <QDate>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace sorvantik {

namespace {

const QString kClearedExisting = QStringLiteral("Bestehende Einträge wurden zurückgesetzt");

// Handed to the write queue as the check for each entry, so a queued write or read does not depend
// on the teacher still being on the same pupil.
bool always()
{
    return true;
}

// The pupil's last daily grade of the day, as stored now.
std::optional<GradeEntity> lastDailyOn(const QList<GradeEntity>& grades, CalendarDay date)
{
    std::optional<GradeEntity> last;
    // The loop runs to the end on purpose: with two daily grades on the date, the later one in the
    // list wins, which is the choice existingGrade() makes from the watched grades.
    for (const GradeEntity& grade : grades) {
        if (grade.isDaily() && grade.date == date) {
            last = grade;
        }
    }
    return last;
}

// Key for m_written. It joins pupil and day, so a write for one day does not make a visit to the
// same pupil on another day read behind the queue.
QString visitKeyOf(const QString& studentId, CalendarDay date)
{
    return studentId + u'|' + date.toIso();
}

}  // namespace

// The system's current day is only a starting value; open() replaces it with the cursor's day or
// the session's today when there is one. The two guards report their changes as busyChanged and
// runningChanged.
QuickGradingScreenModel::QuickGradingScreenModel(QObject* parent)
    : ViewModel(parent)
    , m_date(CalendarDay::fromDate(QDate::currentDate()))
    , m_busy(this, [this] { Q_EMIT busyChanged(); })
    , m_door(this, [this] { Q_EMIT runningChanged(); })
{
}

QuickGradingScreenModel::~QuickGradingScreenModel() = default;

void QuickGradingScreenModel::componentComplete()
{
    ViewModel::componentComplete();
    // The arguments are taken from the route only when its extra holds QuickGradingArgs; with
    // another type, or without a page, the model stays unopened until open() is called directly.
    if (RoutePage* page = RoutePage::of(this); page != nullptr && page->extra()) {
        if (const auto* args = std::get_if<QuickGradingArgs>(&*page->extra())) {
            open(*args);
        }
    }
}

void QuickGradingScreenModel::open(const QuickGradingArgs& args)
{
    // Only the first call counts. A second one would register the watches and the lifecycle
    // listener again and throw away the running visit.
    if (m_opened) {
        return;
    }
    m_opened = true;
    m_class = args.schoolClass;
    m_students = args.students;
    // Position and day are written back into this object throughout the flow, so a caller that
    // passes its own cursor can reopen the screen where it stood. Without one, a private cursor
    // takes the same writes.
    m_cursor = args.cursor ? args.cursor : std::make_shared<ResumeCursor>();
    // A cursor may come from a longer list: index 30 with 25 pupils becomes 24. The empty list is
    // handled apart because std::clamp needs an upper bound that is not below the lower one, and
    // here it would be -1.
    m_position = m_students.isEmpty() ? 0 : std::clamp(m_cursor->studentIndex, 0, int(m_students.size()) - 1);
    m_cursor->studentIndex = m_position;
    Container* session = container();
    if (m_cursor->initialDate) {
        m_date = *m_cursor->initialDate;
    } else if (session != nullptr) {
        m_date = session->read(todayProvider);
    }
    Q_EMIT openedChanged();
    // An empty list gets no watches and no form; student() is null then, and render() and
    // saveVisit() return early for the same reason.
    if (m_students.isEmpty()) {
        Q_EMIT dateChanged();
        return;
    }
    // The lesson day is looked up only when the cursor brings no day. While this flag is set,
    // render() does not take over a note, since the day it belongs to may still change.
    m_dateLoading = !m_cursor->initialDate;
    const QString classId = m_class.id;
    watch(groupedGradesProvider(classId), [this](const AsyncValue<QHash<QString, QList<GradeUIModel>>>& grades) {
        // A delivery without a value is ignored, so what was loaded last stays on screen. The
        // statuses and events below are handled the same way.
        if (const auto* loaded = grades.valueOrNull()) {
            m_grades = *loaded;
            render();
        }
    });
    watch(groupedStatusesProvider(classId), [this](const AsyncValue<ByStudent<DailyStudentStatusEntity>>& statuses) {
        if (const auto* loaded = statuses.valueOrNull()) {
            m_statuses = *loaded;
            render();
        }
    });
    watch(groupedEventsProvider(classId), [this](const AsyncValue<ByStudent<StudentEventUIModel>>& events) {
        if (const auto* loaded = events.valueOrNull()) {
            m_events = *loaded;
            render();
        }
    });
    watch(isReadonlyProvider, [this](bool readonly) {
        m_readonly = readonly;
        render();
    });
    if (ProviderScope* providers = scope()) {
        // The coverage is keyed by the day: it follows the container by hand.
        connect(providers, &ProviderScope::containerChanged, this, [this] { watchCoverage(); });
    }
    if (session != nullptr) {
        if (std::shared_ptr<AppLifecycle> lifecycle = session->read(appLifecycleProvider)) {
            // The source is kept next to its subscription, so it lives at least as long as the
            // model holds on to it.
            m_lifecycleSource = lifecycle;
            m_lifecycle = lifecycle->changes().listen([this](AppLifecycleState state) {
                if (state == AppLifecycleState::hidden) {
                    appHidden();
                }
            });
        }
    }
    Q_EMIT dateChanged();
    watchCoverage();
    startVisit();
    // Started after the first visit, because the lookup ends either in a new visit through
    // setDate() or in a rendering of the form that startVisit() has just built. Until then today's
    // form is shown but takes no input.
    if (m_dateLoading) {
        detach(findLessonDay(QPointer<QuickGradingScreenModel>(this)), LogArea::ui,
               QStringLiteral("Letzten Unterrichtstag suchen"));
    }
}

QCoro::Task<void> QuickGradingScreenModel::findLessonDay(QPointer<QuickGradingScreenModel> self)
{
    std::optional<CalendarDay> found;
    try {
        if (Container* session = container(); session != nullptr && !session->isDisposed()) {
            const std::shared_ptr<ILessonDayQueries> lessonDays = session->read(lessonDayQueriesProvider);
            auto query = lessonDays->getMostRecentValidLessonDate(m_class.id, m_date);
            found = co_await std::move(query);
        }
    } catch (...) {
        // Today stays selected, without a message.
        AppLogger::debug(QStringLiteral("Letzter Unterrichtstag nicht lesbar – Schnellbewerten zeigt heute"),
                         LogArea::ui);
    }
    // The screen may have been destroyed during the co_await, so no member is touched before self
    // has been checked. The coroutines below follow the same rule.
    if (!self) {
        co_return;
    }
    // Has to be cleared before setDate(): the rendering at the end of startVisit() would otherwise
    // still hold back the note and leave the form disabled.
    self->m_dateLoading = false;
    if (found && *found != self->m_date) {
        self->setDate(*found);
        co_return;
    }
    // The day found is the one already shown, so the visit goes on and only the cursor learns the
    // day; reopening with it then skips the lookup. If no day was found, the cursor stays without
    // one and a later screen searches again.
    if (found) {
        self->m_cursor->initialDate = *found;
    }
    Q_EMIT self->dateChanged();
    // Takes over the note that was held back during the lookup and enables the form, provided the
    // grades have been delivered.
    self->render();
}

void QuickGradingScreenModel::watchCoverage()
{
    // Dropped before the checks, so that an early return leaves no listener behind for the former
    // day or container.
    m_coverageWatch = Subscription();
    Container* session = container();
    if (session == nullptr || session->isDisposed() || m_students.isEmpty()) {
        return;
    }
    m_coverageWatch = session->listen(
        coverageDayProvider(m_date),
        [this](const AsyncValue<WeekCoverage>*, const AsyncValue<WeekCoverage>& coverage) {
            if (const WeekCoverage* loaded = coverage.valueOrNull()) {
                m_coverage = *loaded;
                render();
            }
        },
        {}, true);
}

// Null only for an empty list. Otherwise m_position is a valid index, which open() ensures by
// clamping and goTo() by checking its target.
const StudentUIModel* QuickGradingScreenModel::student() const
{
    return m_students.isEmpty() ? nullptr : &m_students.at(m_position);
}

QString QuickGradingScreenModel::studentId() const
{
    const StudentUIModel* current = student();
    return current ? current->student().id : QString();
}

QString QuickGradingScreenModel::studentName() const
{
    const StudentUIModel* current = student();
    return current ? current->displayName() : QString();
}

// Reads the watched grades only. An empty result can also mean that they have not been delivered
// yet, which is why render() checks m_grades before it takes a note from here.
QList<GradeEntity> QuickGradingScreenModel::dayGrades(const QString& studentId, CalendarDay date) const
{
    QList<GradeEntity> day;
    if (!m_grades) {
        return day;
    }
    for (const GradeUIModel& grade : m_grades->value(studentId)) {
        if (grade.entity().date == date && grade.entity().isDaily()) {
            day.append(grade.entity());
        }
    }
    return day;
}

std::optional<GradeEntity> QuickGradingScreenModel::existingGrade(const QString& studentId, CalendarDay date) const
{
    const QList<GradeEntity> day = dayGrades(studentId, date);
    if (day.isEmpty()) {
        return std::nullopt;
    }
    return day.last();
}

// Merges the pupil's status, events and daily grade for m_date into what the form shows. Data not
// delivered yet counts as absent, so an early call gives an empty day that later renderings fill.
FormDay QuickGradingScreenModel::formDay() const
{
    const QString id = studentId();
    std::optional<DailyStudentStatusEntity> status;
    // The first status of the day is used, whereas for grades the last one of the day counts.
    if (const QList<DailyStudentStatusEntity>* statuses = m_statuses.find(id)) {
        for (const DailyStudentStatusEntity& candidate : *statuses) {
            if (candidate.date == m_date) {
                status = candidate;
                break;
            }
        }
    }
    QList<StudentEventType> markers;
    if (const QList<StudentEventUIModel>* events = m_events.find(id)) {
        for (const StudentEventUIModel& event : *events) {
            if (event.event.date == m_date) {
                markers.append(event.event.eventType);
            }
        }
    }
    const StudentDayReadModel model = StudentDayReadModel::of(status, markers, false);
    FormDay day;
    // The three flags are compared with one and the same absence type, so the form shows a pupil
    // as unexcused, excused or late, not as several at once.
    day.unexcused = model.absenceType == AbsenceRegistry::unexcused();
    day.excused = model.absenceType == AbsenceRegistry::excused();
    day.late = model.absenceType == AbsenceRegistry::late();
    // A late entry without stored minutes goes through LateMinutes::shown() as 0; a pupil who is
    // not late gets 0 directly.
    day.lateMinutes = day.late ? LateMinutes::shown(model.lateMinutes.value_or(0)) : 0;
    day.homework = model.hasHomeworkRaw();
    day.material = model.hasMaterialRaw();
    if (const std::optional<GradeEntity> existing = existingGrade(id, m_date)) {
        day.value = existing->value;
    }
    return day;
}

// Brings form, note, avatar and progress in line with the latest data. It runs again for each
// delivery, so avatar state and progress are compared first and signal only a real change.
void QuickGradingScreenModel::render()
{
    if (m_students.isEmpty() || m_form == nullptr) {
        return;
    }
    const FormDay day = formDay();
    if (!m_noteLoaded && !m_noteFromRead && m_grades && !m_dateLoading) {
        // Once per visit, from delivered grades only: an empty field taken from a rendering that
        // was still loading would be written over the stored note.
        const std::optional<GradeEntity> existing = existingGrade(studentId(), m_date);
        m_noteLoaded = true;
        setNote(existing ? existing->note.value_or(QString()) : QString());
    }
    m_form->render(day, m_class.participationSystem);
    // Before the note is loaded, a pick would be sent with an empty note and saveVisit() would
    // skip the visit, so input stays off until then.
    m_form->setEnabled(m_noteLoaded && !m_readonly);

    Identity identity;
    // An absence hides the homework and material badges on the avatar, while the form still gets
    // the markers from formDay(). Being late hides neither.
    identity.absent = day.unexcused || day.excused;
    identity.homework = !identity.absent && day.homework;
    identity.material = !identity.absent && day.material;
    identity.late = day.late;
    // One daily grade with a note is enough for the badge, although the note field shows only that
    // of the last grade.
    for (const GradeEntity& grade : dayGrades(studentId(), m_date)) {
        identity.hasNote = identity.hasNote || grade.hasNote();
    }
    if (identity != m_identity) {
        m_identity = identity;
        Q_EMIT dayChanged();
    }
    // The bar counts recorded pupils, not the position: with 12 of 24 recorded it stands at 0.5,
    // whichever pupil is shown. Before coverage has loaded, the counts come from an empty
    // WeekCoverage.
    const QuickGradingProgress progress =
        QuickGradingProgress::ofDay(m_position, int(m_students.size()), m_coverage.recordedCount(m_class.id, m_date),
                                    m_coverage.classSize(m_class.id));
    if (progress != m_progress) {
        m_progress = progress;
        Q_EMIT progressChanged();
    }
}

// Starts over for the current pupil and day: entered values are dropped, the form is replaced, and
// the note is loaded again. m_position and m_date must be set beforehand, and input worth keeping
// must already be saved or queued.
void QuickGradingScreenModel::startVisit()
{
    m_noteLoaded = false;
    m_pickedValue.reset();
    m_pickedLabel.reset();
    m_touched = false;
    setNote(QString());
    UniversalGradingFormActions actions;
    actions.gradeChanged = [this](std::optional<Decimal> value, std::optional<QString> label) {
        gradeChanged(std::move(value), std::move(label));
    };
    actions.absenceToggled = [this](FormAbsence type, bool activate) { absenceToggled(type, activate); };
    actions.lateTapped = [this](bool late) { lateTapped(late); };
    actions.markerToggled = [this](FormMarker marker) { markerToggled(marker); };
    UniversalGradingFormModel* previous = std::exchange(
        m_form, new UniversalGradingFormModel({.togglesShown = true, .sideBySide = false, .autofocus = true}, formDay(),
                                              m_class.participationSystem, std::move(actions), this));
    m_form->setEnabled(false);
    // Counts visits, not pupils: returning to the same pupil gives a new number.
    // readNoteBehindWrites() compares it to notice that its visit is over.
    ++m_visitKey;
    // The watched grades may not hold the screen's own last write for this pupil and day yet
    // (the note typed before "Weiter", then "Zurück"): the note is then read behind that write.
    m_noteFromRead = m_written.contains(visitKeyOf(studentId(), m_date));
    Q_EMIT visitChanged();
    // The old form goes only after visitChanged has pointed bindings to the new one, and through
    // the event loop, so a handler still running in it does not lose its object.
    if (previous != nullptr) {
        previous->deleteLater();
    }
    // Needs the raised visit key. While the read is under way, m_noteFromRead keeps render() from
    // taking the note out of the watched grades, so the form stays disabled.
    if (m_noteFromRead) {
        detach(readNoteBehindWrites(QPointer<QuickGradingScreenModel>(this), m_visitKey), LogArea::ui,
               QStringLiteral("Notiz lesen"));
    }
    render();
}

// Loads the note of a pupil and day this screen has already written. The read goes into the same
// queue as the writes, so it runs after those queued before it and sees their result.
QCoro::Task<void> QuickGradingScreenModel::readNoteBehindWrites(QPointer<QuickGradingScreenModel> self, int visit)
{
    const std::shared_ptr<IGradeQueries> queries = gradeQueries();
    // Copied now, because by the time the queue reaches this read the screen may show another
    // pupil or day.
    const QString id = studentId();
    const CalendarDay date = m_date;
    std::function<QCoro::Task<std::optional<GradeEntity>>()> read =
        [queries, id, date]() -> QCoro::Task<std::optional<GradeEntity>> {
        // Throwing keeps "could not be read" apart from "has no grade"; an empty result would be
        // taken as a loaded, empty note.
        if (!queries) {
            throw StateError(QStringLiteral("Noten nicht lesbar"));
        }
        const QStringList ids{id};
        const QList<GradeEntity> stored = co_await queries->getGradesForStudents(ids);
        co_return lastDailyOn(stored, date);
    };
    std::function<bool()> wanted = always;
    // Two levels: the outer one is empty when the read gave no answer, the inner one when the
    // pupil has no daily grade that day. Only the second case loads an empty note.
    std::optional<std::optional<GradeEntity>> existing;
    try {
        existing = co_await m_writes->enqueue<std::optional<GradeEntity>>(read, wanted);
    } catch (...) {
        AppLogger::warn(QStringLiteral("Notiz nicht lesbar – Schnellbewerten nimmt die beobachteten Noten"),
                        LogArea::ui, std::current_exception());
    }
    // The answer belongs to a visit that is over; applying it would put one pupil's note on
    // another, or end the wait of a newer read.
    if (!self || self->m_visitKey != visit) {
        co_return;
    }
    // Cleared after a failure as well. m_noteLoaded is still false then, so render() falls back to
    // the note in the watched grades.
    self->m_noteFromRead = false;
    if (existing) {
        self->m_noteLoaded = true;
        self->setNote(*existing ? (*existing)->note.value_or(QString()) : QString());
    }
    self->render();
}

// Moves the same pupil to another day. startVisit() discards what was entered, so a change made by
// the teacher comes here only after continueAfterSave() has saved the visit.
void QuickGradingScreenModel::setDate(CalendarDay date)
{
    m_date = date;
    m_cursor->initialDate = date;
    Q_EMIT dateChanged();
    // The former day's counts are removed first, so the bar does not show them for the new day
    // until its coverage arrives.
    m_coverage = WeekCoverage();
    watchCoverage();
    startVisit();
}

void QuickGradingScreenModel::setNote(const QString& note)
{
    if (m_note == note) {
        return;
    }
    m_note = note;
    Q_EMIT noteChanged();
}

QString QuickGradingScreenModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

QString QuickGradingScreenModel::nextGlyph() const
{
    return iconText(materialIcon<"arrow_forward">());
}

QString QuickGradingScreenModel::saveGlyph() const
{
    return iconText(materialIcon<"check">());
}

void QuickGradingScreenModel::setBodySize(qreal width, qreal height)
{
    const GradingFlowLayout layout = GradingFlowLayout::of(QSizeF(width, height));
    // Resizing within the same layout signals nothing, so bindings run again only when compact or
    // wide really changes.
    if (layout.compact == m_compact && layout.wide == m_wide) {
        return;
    }
    m_compact = layout.compact;
    m_wide = layout.wide;
    Q_EMIT layoutChanged();
}

bool QuickGradingScreenModel::mounted() const
{
    return isMounted(this);
}

// Reads the commands afresh while the session lives and keeps the last ones for the time after, so
// a save started once the container is disposed still has something to write with. Null if they
// were never read.
std::shared_ptr<DailyEntryCommands> QuickGradingScreenModel::commands() const
{
    if (Container* session = container(); session != nullptr && !session->isDisposed()) {
        m_commands = session->read(dailyEntryCommandsProvider);
    }
    return m_commands;
}

// Same fallback as commands(). On null, readNoteBehindWrites() reports a failed read, while
// applyDecision() works with the grade known when the decision was queued.
std::shared_ptr<IGradeQueries> QuickGradingScreenModel::gradeQueries() const
{
    if (Container* session = container(); session != nullptr && !session->isDisposed()) {
        m_queries = session->read(gradeQueriesProvider);
    }
    return m_queries;
}

// A snapshot by value of what was entered for this pupil and day, so that moving on cannot alter a
// write still waiting. The note is trimmed: one of blanks only counts as empty.
QuickGradingScreenModel::Decision QuickGradingScreenModel::decision() const
{
    const QString id = studentId();
    return Decision{id, m_date, existingGrade(id, m_date), m_note.trimmed(), m_pickedLabel, m_pickedValue, m_touched};
}

QCoro::Task<std::optional<QuickGradingScreenModel::DecisionOutcome>>
QuickGradingScreenModel::queueDecision(QPointer<QuickGradingScreenModel> self, Decision decision, bool guarded)
{
    // Everything the write needs is taken now: the screen may be gone when its turn comes, and
    // the write still runs then.
    const std::shared_ptr<SerialWrites> writes = m_writes;
    const std::shared_ptr<DailyEntryCommands> commands = this->commands();
    const std::shared_ptr<IGradeQueries> queries = gradeQueries();
    // Marked before the write is queued, not once it is done: coming back to this pupil while the
    // write still waits must already read the note behind it.
    m_written.insert(visitKeyOf(decision.studentId, decision.date));
    std::function<QCoro::Task<DecisionOutcome>()> write = [self, commands, queries, decision, guarded] {
        return applyDecision(self, commands, queries, decision, guarded);
    };
    std::function<bool()> wanted = always;
    co_return co_await writes->enqueue<DecisionOutcome>(write, wanted);
}

QCoro::Task<QuickGradingScreenModel::DecisionOutcome>
QuickGradingScreenModel::applyDecision(QPointer<QuickGradingScreenModel> self,
                                       std::shared_ptr<DailyEntryCommands> commands,
                                       std::shared_ptr<IGradeQueries> queries, Decision decision, bool guarded)
{
    // The stored grade as it is when the write runs, read past the watched grades: an earlier
    // write of the screen may have made or changed it, and they need not show that yet.
    std::optional<GradeEntity> existing = decision.existing;
    if (queries) {
        const QStringList ids{decision.studentId};
        const QList<GradeEntity> stored = co_await queries->getGradesForStudents(ids);
        // Replaces the snapshot even when nothing is found: a grade removed in the meantime, for
        // example by an absence queued earlier, must not be treated as still existing.
        existing = lastDailyOn(stored, decision.date);
    }
    // Checked when the write's turn comes, as the screen may be gone by then. Picks come with
    // guarded false and therefore do not make the screen busy.
    BusyGuard* guard = guarded && self ? &self->m_busy : nullptr;
    std::function<QCoro::Task<DecisionOutcome>(DailyEntryActions&)> apply = [decision,
                                                                             existing](DailyEntryActions& actions) {
        return actions.applyParticipationDecision(decision.date, existing, decision.note, decision.label,
                                                  decision.value, decision.studentId, decision.touched);
    };
    co_return co_await runDailyEntryAction<DecisionOutcome>(commands, guard, apply);
}

// Tells whether the flow may go on. The save lines up behind picks and day writes queued earlier,
// so its result comes after theirs.
QCoro::Task<bool> QuickGradingScreenModel::saveVisit(QPointer<QuickGradingScreenModel> self)
{
    if (m_students.isEmpty() || !m_noteLoaded) {
        // Nothing can have been entered yet.
        co_return true;
    }
    const std::optional<DecisionOutcome> queued = co_await queueDecision(self, decision(), true);
    // An entry without a result from the queue and a decision without an outcome both end up empty
    // here, and both count as nothing to report, so the flow goes on.
    const DecisionOutcome outcome = queued.value_or(std::nullopt);
    if (!outcome) {
        co_return true;
    }
    // Only a mounted screen can show a message; without one the bare result is returned.
    if (self && self->mounted()) {
        co_return handleWriteOutcome(self.data(), *outcome);
    }
    co_return isWriteOk(*outcome);
}

// Writes a pick without waiting for the end of the visit. If it fails, the picked value and
// m_touched stay set, so saving the visit sends the same decision again.
QCoro::Task<void> QuickGradingScreenModel::queuePick(QPointer<QuickGradingScreenModel> self, Decision decision)
{
    const std::optional<DecisionOutcome> queued = co_await queueDecision(self, std::move(decision), false);
    const DecisionOutcome outcome = queued.value_or(std::nullopt);
    if (self && outcome && self->mounted()) {
        handleWriteOutcome(self.data(), *outcome);
    }
}

// Common path for absences, lateness and markers; the caller supplies the action. Sharing the
// queue with the grade decisions keeps the teacher's order, so an absence and a grade for the same
// pupil cannot overtake each other.
QCoro::Task<void> QuickGradingScreenModel::queueDayWrite(
    QPointer<QuickGradingScreenModel> self,
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> write)
{
    const std::shared_ptr<SerialWrites> writes = m_writes;
    const std::shared_ptr<DailyEntryCommands> commands = this->commands();
    m_written.insert(visitKeyOf(studentId(), m_date));
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>()> run = [self, commands, write] {
        BusyGuard* guard = self ? &self->m_busy : nullptr;
        return runDailyEntryAction<WriteOutcome<DayWriteReport>>(commands, guard, write);
    };
    std::function<bool()> wanted = always;
    const std::optional<WriteOutcome<DayWriteReport>> outcome =
        co_await writes->enqueue<WriteOutcome<DayWriteReport>>(run, wanted);
    if (!self || !outcome || !self->mounted()) {
        co_return;
    }
    // The extra message appears only when the write succeeded and reports that it cleared existing
    // entries.
    if (handleWriteOutcome(self.data(), *outcome)) {
        const auto* ok = std::get_if<WriteOk<DayWriteReport>>(&*outcome);
        if (ok != nullptr && ok->value == DayWriteReport::clearedExisting) {
            SnackbarHelper::showInfo(kClearedExisting);
        }
    }
}

// The members are set before decision() reads them. m_touched tells a cleared grade (no value,
// touched) from a visit without a pick (no value, untouched).
void QuickGradingScreenModel::gradeChanged(std::optional<Decimal> value, std::optional<QString> label)
{
    m_pickedValue = value;
    m_pickedLabel = label;
    m_touched = true;
    detach(queuePick(QPointer<QuickGradingScreenModel>(this), decision()), LogArea::ui,
           QStringLiteral("Note speichern"));
}

void QuickGradingScreenModel::absenceToggled(FormAbsence type, bool activate)
{
    const AbsenceType absence =
        type == FormAbsence::excused ? AbsenceRegistry::excused() : AbsenceRegistry::unexcused();
    // Pupil and day are copied into the write, because the queue may run it after the teacher has
    // moved on.
    const QString id = studentId();
    const CalendarDay date = m_date;
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> write =
        [absence, activate, id, date](DailyEntryActions& actions) {
            return actions.setAbsence(activate, date, id, absence, std::nullopt);
        };
    detach(queueDayWrite(QPointer<QuickGradingScreenModel>(this), write), LogArea::ui,
           QStringLiteral("Abwesenheit speichern"));
    if (activate) {
        // The absence removes the grade: saving the visit must not write it back.
        m_pickedValue.reset();
        m_pickedLabel.reset();
        m_touched = false;
    }
}

// A late pupil loses the entry at once. For others the minutes are asked first, and nothing is
// written until the dialog is answered.
void QuickGradingScreenModel::lateTapped(bool currentlyLate)
{
    if (!currentlyLate) {
        detach(askLateMinutes(QPointer<QuickGradingScreenModel>(this)), LogArea::ui,
               QStringLiteral("Verspätung speichern"));
        return;
    }
    const QString id = studentId();
    const CalendarDay date = m_date;
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> write =
        [id, date](DailyEntryActions& actions) {
            return actions.setAbsence(false, date, id, AbsenceRegistry::late(), std::nullopt);
        };
    detach(queueDayWrite(QPointer<QuickGradingScreenModel>(this), write), LogArea::ui,
           QStringLiteral("Verspätung entfernen"));
}

QCoro::Task<void> QuickGradingScreenModel::askLateMinutes(QPointer<QuickGradingScreenModel> self)
{
    // The pupil and day of the tap, whatever the screen shows once the dialog has closed.
    const QString id = studentId();
    const CalendarDay date = m_date;
    const std::optional<double> minutes = co_await showLateMinutesDialog(this);
    // A dialog closed without minutes writes nothing, so the pupil is not marked late.
    if (!self || !minutes) {
        co_return;
    }
    const double late = *minutes;
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> write =
        [id, date, late](DailyEntryActions& actions) {
            return actions.setAbsence(true, date, id, AbsenceRegistry::late(), late);
        };
    co_await self->queueDayWrite(self, write);
}

void QuickGradingScreenModel::markerToggled(FormMarker marker)
{
    const StudentEventType type = marker == FormMarker::material ? StudentEventRegistry::materialMissing()
                                                                 : StudentEventRegistry::homeworkMissing();
    const QString id = studentId();
    const CalendarDay date = m_date;
    // Unlike the absence, no target state is passed: toggleEvent() gets only day, type and pupil.
    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> write =
        [type, id, date](DailyEntryActions& actions) { return actions.toggleEvent(date, type, id); };
    detach(queueDayWrite(QPointer<QuickGradingScreenModel>(this), write), LogArea::ui,
           QStringLiteral("Ereignis speichern"));
}

// Saves without ending the visit and without m_door, so an open date picker or a running move does
// not stop it. With no note loaded there is nothing to secure, and an empty note could replace the
// stored one.
void QuickGradingScreenModel::appHidden()
{
    if (m_students.isEmpty() || !m_noteLoaded) {
        return;
    }
    detach(flushWhileHidden(QPointer<QuickGradingScreenModel>(this)), LogArea::ui,
           QStringLiteral("Schnellbewerten sichern"));
}

QCoro::Task<void> QuickGradingScreenModel::flushWhileHidden(QPointer<QuickGradingScreenModel> self)
{
    const std::optional<DecisionOutcome> queued = co_await queueDecision(self, decision(), true);
    const DecisionOutcome outcome = queued.value_or(std::nullopt);
    if (self && outcome && self->mounted()) {
        handleWriteOutcome(self.data(), *outcome);
    }
}

// Also runs at the last of several pupils, where goTo() gets a target past the end and finishes
// the flow. A single pupil is saved through leave() instead.
void QuickGradingScreenModel::next()
{
    if (m_students.size() > 1) {
        detach(saveAndContinue(Next{}), LogArea::ui, QStringLiteral("Nächste Lernende"));
    }
}

void QuickGradingScreenModel::previous()
{
    if (m_students.size() > 1 && m_position > 0) {
        detach(saveAndContinue(Previous{}), LogArea::ui, QStringLiteral("Vorige Lernende"));
    }
}

void QuickGradingScreenModel::leave()
{
    detach(saveAndContinue(Leave{}), LogArea::ui, QStringLiteral("Schnellbewerten verlassen"));
}

void QuickGradingScreenModel::swiped(double velocity)
{
    if (m_students.size() <= 1) {
        return;
    }
    // A negative velocity moves forward, a positive one back; at or below the threshold in either
    // direction nothing is saved or moved.
    if (velocity < -swipeVelocity) {
        detach(saveAndContinue(Next{}), LogArea::ui, QStringLiteral("Nächste Lernende"));
    } else if (velocity > swipeVelocity) {
        detach(saveAndContinue(SwipeBack{}), LogArea::ui, QStringLiteral("Vorige Lernende"));
    }
}

void QuickGradingScreenModel::chooseDate(QQuickItem* context)
{
    // While the lesson day is being looked up, its result could still replace a day picked here.
    if (m_dateLoading || m_students.isEmpty()) {
        return;
    }
    const QPointer<QQuickItem> anchor = context;
    std::function<QCoro::Task<void>()> action = [this, anchor] { return pickDate(anchor); };
    // The door stays taken from the lookup of lesson days through the picker to the save, so no
    // move or leave can start behind the open picker.
    detach(m_door.once(action), LogArea::ui, QStringLiteral("Datum wechseln"));
}

QCoro::Task<void> QuickGradingScreenModel::pickDate(QPointer<QQuickItem> context)
{
    const QPointer<QuickGradingScreenModel> self = this;
    DatePickerOptions options;
    options.helpText = QStringLiteral("Nur Unterrichtstage wählbar");
    try {
        if (Container* session = container(); session != nullptr && !session->isDisposed()) {
            const std::shared_ptr<ILessonDayQueries> lessonDays = session->read(lessonDayQueriesProvider);
            auto asking = lessonDays->getSelectableLessonDayPredicate(m_class.id, m_date);
            options.selectableDayPredicate = co_await std::move(asking);
        }
    } catch (...) {
        // Without the lesson days every day can be chosen.
        AppLogger::debug(QStringLiteral("Unterrichtstage nicht lesbar – jeder Tag ist wählbar"), LogArea::ui);
    }
    // The anchor item can disappear while the lesson days are loading, and the picker needs it.
    if (!self || !context) {
        co_return;
    }
    auto picking = showAppDatePicker(context.data(), m_date, options);
    const std::optional<CalendarDay> chosen = co_await picking;
    if (!self || !chosen || !self->mounted()) {
        co_return;
    }
    const Continuation toDate = ToDate{*chosen};
    // Calls the inner step directly: this coroutine already runs inside m_door, and
    // saveAndContinue() would ask for the same door again.
    co_await self->continueAfterSave(self, toDate);
}

// Holds the door until both the save and the move are over, so a double tap on "Weiter" does not
// skip a pupil.
QCoro::Task<void> QuickGradingScreenModel::saveAndContinue(Continuation continuation)
{
    const QPointer<QuickGradingScreenModel> self = this;
    std::function<QCoro::Task<void>()> action = [this, self, continuation] {
        return continueAfterSave(self, continuation);
    };
    co_await m_door.once(action);
}

QCoro::Task<void> QuickGradingScreenModel::continueAfterSave(QPointer<QuickGradingScreenModel> self,
                                                             Continuation continuation)
{
    if (const auto* toDate = std::get_if<ToDate>(&continuation); toDate != nullptr && toDate->date == m_date) {
        // The day already selected changes nothing: the visit goes on with what was typed.
        co_return;
    }
    const bool saved = co_await saveVisit(self);
    if (!saved || !self || !self->mounted()) {
        // A failed or refused save keeps the teacher on this pupil and day, with what was entered.
        co_return;
    }
    const int position = self->m_position;
    // From position 4, Next goes to 5, Previous and SwipeBack to 3; ToDate keeps the pupil and
    // changes the day. The last branch takes Leave, and would also take a new continuation type
    // that has no branch of its own.
    std::visit(
        [&](const auto& step) {
            using S = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<S, Next>) {
                self->goTo(position + 1);
            } else if constexpr (std::is_same_v<S, Previous> || std::is_same_v<S, SwipeBack>) {
                self->goTo(position - 1);
            } else if constexpr (std::is_same_v<S, ToDate>) {
                self->setDate(step.date);
            } else {
                self->finish(false);
            }
        },
        continuation);
}

// With 25 pupils, Next at position 24 gives target 25 and finishes. m_position and the cursor then
// stay at 24, so the index remains valid.
void QuickGradingScreenModel::goTo(int target)
{
    if (target >= 0 && target < m_students.size()) {
        m_position = target;
        m_cursor->studentIndex = target;
        startVisit();
    } else if (target >= m_students.size()) {
        finish(true);
    }
    // Before the first pupil (a swipe back at the first): the visit was saved, the screen stays.
}

void QuickGradingScreenModel::finish(bool allDone)
{
    // The count is passed on only when the whole list was gone through; leaving early passes none.
    const std::optional<qsizetype> count = allDone ? std::optional<qsizetype>(m_students.size()) : std::nullopt;
    Q_EMIT leaving();
    leaveGradingFlow(this, count);
}

}  // namespace sorvantik
