/*
 * Drives a pupil's detail page: it watches the data sources, condenses them into page state,
 * statistic cards, chart and history rows, and runs the page's commands. open() stores the pupil
 * and class and starts the watches; their callbacks store the new value and rebuild what depends
 * on it. Five sources decide whether the body shows, while the timeline has a state of its own, so
 * a slow or failed history does not block the rest. Deleting goes from the entry's key through a
 * confirmation to the matching write command, and the row disappears only with the next timeline
 * value.
 */
#include "app/features/students/presentation/student_detail_screen_model.h"

#include "app/core/result/error_text.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/school_year/providers.h"
#include "app/core/school_year/semester_filter.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/grades/providers.h"
#include "app/features/students/presentation/providers/student_timeline_provider.h"
#include "app/features/students/presentation/timeline_row_texts.h"
#include "app/features/students/providers.h"
#include "packages/class_register/grades/overrides/grade_overrides.h"
#include "packages/core/text/name_format.h"
#include "packages/observability/fire_in_session.h"

#include <QPointer>

#include <algorithm>

namespace sorvantik {

namespace {

const QString kDeleteFailed = QStringLiteral("Löschen fehlgeschlagen.");

// Where an awaited source stands: its value, or what holds the body back.
enum class Standing { ready, loading, failed };

// A source that is loading again but still holds an earlier value counts as ready, so a reload
// does not replace the page with a loading state.
template<typename T>
Standing standingOf(const AsyncValue<T>& value)
{
    return value.when([](const T&) { return Standing::ready; },
                      [](const std::exception_ptr&, const StackTrace&) { return Standing::failed; },
                      [&value] { return value.hasValue() ? Standing::ready : Standing::loading; });
}

// The sort is stable, so items of the same date keep the order they came in. The comparison must
// stay strict, as std::stable_sort requires.
template<typename T, typename DateOf>
QList<T> newestFirst(QList<T> items, DateOf dateOf)
{
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return dateOf(a) > dateOf(b); });
    return items;
}

}  // namespace

StudentDetailScreenModel::StudentDetailScreenModel(QObject* parent)
    : ViewModel(parent)
{
}

void StudentDetailScreenModel::componentComplete()
{
    ViewModel::componentComplete();
    // A page opened with other arguments, or none, leaves the model unopened.
    if (RoutePage* page = RoutePage::of(this); page != nullptr && page->extra()) {
        if (const auto* args = std::get_if<StudentDetailsArgs>(&*page->extra())) {
            open(args->student, args->schoolClass);
        }
    }
}

void StudentDetailScreenModel::open(const StudentEntity& student, const SchoolClassEntity& schoolClass)
{
    // Only the first call counts. A second one would add another set of watches next to those for
    // the first pupil.
    if (m_opened) {
        return;
    }
    // Set before the watches start, because refresh() returns at once while it is false.
    m_opened = true;
    m_student = student;
    m_class = schoolClass;
    m_title = QStringLiteral("Übersicht: ") + format(NameFormat::lastFirst, student.firstName, student.lastName);
    const QString studentId = student.id;
    const QString classId = schoolClass.id;
    watch(assessmentsForClassProvider(classId), [this](const AsyncValue<QList<AssessmentUIModel>>& value) {
        m_assessments = value;
        refresh();
    });
    watch(studentGradesProvider(studentId), [this](const AsyncValue<QList<GradeUIModel>>& value) {
        m_grades = value;
        refresh();
    });
    watch(eventsForStudentProvider(studentId), [this](const AsyncValue<QList<StudentEventUIModel>>& value) {
        m_markers = value;
        refresh();
    });
    watch(statusesForStudentProvider(studentId), [this](const AsyncValue<QList<DailyStudentStatusEntity>>& value) {
        m_statuses = value;
        refresh();
    });
    watch(studentOverridesProvider(studentId), [this](const AsyncValue<QList<GradeOverrideEntity>>& value) {
        m_overrides = value;
        refresh();
    });
    watch(semesterFilterProvider, [this](int filter) {
        m_semesterFilter = filter;
        refresh();
    });
    watch(schoolYearConfigProvider, [this](const SchoolYearConfigSet& years) {
        m_years = years;
        refresh();
    });
    watch(decimalSeparatorProvider, [this](DecimalSeparator separator) {
        m_separator = separator;
        refresh();
    });
    // Affects the history only, so the cards and chart are not recomputed.
    watch(studentTimelineProvider(StudentTimelineKey{schoolClass.schoolYear, studentId}),
          [this](const AsyncValue<QList<TimelineDayUIModel>>& value) {
              m_timeline = value;
              refreshHistory();
          });
    watch(mostRecentValidLessonDateProvider(classId), [this](const AsyncValue<CalendarDay>& value) {
        // Compared before and after storing the value, so the signal goes out only when the
        // button's busy state really flips.
        const bool wasBusy = fabBusy();
        m_lessonDay = value;
        if (wasBusy != fabBusy()) {
            Q_EMIT fabChanged();
        }
    });
    Q_EMIT openedChanged();
}

// Takes the first source in the list that is not ready as the state of the whole page. With
// assessments ready, grades loading and markers failed, the page is loading; the marker error
// shows once the grades are there.
void StudentDetailScreenModel::refresh()
{
    if (!m_opened) {
        return;
    }
    State state = State::Ready;
    std::optional<Source> failed;
    QString errorText;
    const std::pair<Source, std::pair<Standing, std::exception_ptr>> sources[] = {
        {Source::assessments, {standingOf(m_assessments), m_assessments.error()}},
        {Source::grades, {standingOf(m_grades), m_grades.error()}},
        {Source::markers, {standingOf(m_markers), m_markers.error()}},
        {Source::statuses, {standingOf(m_statuses), m_statuses.error()}},
        {Source::overrides, {standingOf(m_overrides), m_overrides.error()}},
    };
    for (const auto& [source, standing] : sources) {
        if (standing.first == Standing::loading) {
            state = State::Loading;
            break;
        }
        if (standing.first == Standing::failed) {
            state = State::Failed;
            failed = source;
            errorText = describeError(standing.second);
            break;
        }
    }
    // Compared before the members are overwritten; the signal itself waits until statistics and
    // history are rebuilt, so its receivers find them up to date.
    const bool changed = state != m_state || failed != m_failedSource || errorText != m_errorText;
    m_state = state;
    m_failedSource = failed;
    m_errorText = errorText;
    // refreshStats() dereferences the values of all five sources unchecked, so it may run only
    // when each of them is ready.
    if (state == State::Ready) {
        refreshStats();
    }
    // Runs in all three states, since the history does not wait for the body but does use the
    // assessments and the decimal separator.
    refreshHistory();
    if (changed) {
        Q_EMIT stateChanged();
    }
}

// Filters grades, markers and statuses by semester, sorts them newest first and builds cards and
// chart from them. A failure ends up in the statistics' own error text and leaves the page state
// alone.
void StudentDetailScreenModel::refreshStats()
{
    QString statsError;
    // Stays empty in two cases: the year configuration has not arrived, which gives no cards and
    // no error, or the lookup threw, which gives the error text.
    std::optional<SchoolYear> year;
    try {
        if (m_years) {
            year = m_years->of(m_class.schoolYear);
        }
    } catch (...) {
        // A class label that is no school year: the cards say so, the page stays.
        statsError = describeError(std::current_exception());
    }
    StudentChartVm chart;
    QList<StatCard> cards;
    if (year) {
        const int filter = m_semesterFilter;
        // Only 1 and 2 select a semester; with another value the whole year passes.
        const bool filtered = filter == 1 || filter == 2;
        const SchoolYear& shown = *year;
        QList<GradeEntity> grades;
        for (const GradeUIModel& grade : *m_grades.valueOrNull()) {
            // A grade is asked for its own semester with the year's configuration, whereas markers
            // and statuses are placed by their date.
            if (!filtered || grade.semesterIn(shown.config) == filter) {
                grades.append(grade.entity());
            }
        }
        QList<StudentEventUIModel> markers;
        for (const StudentEventUIModel& marker : *m_markers.valueOrNull()) {
            if (!filtered || shown.semesterOf(marker.event.date) == filter) {
                markers.append(marker);
            }
        }
        QList<DailyStudentStatusEntity> statuses;
        for (const DailyStudentStatusEntity& status : *m_statuses.valueOrNull()) {
            if (!filtered || shown.semesterOf(status.date) == filter) {
                statuses.append(status);
            }
        }
        grades = newestFirst(grades, [](const GradeEntity& grade) { return grade.date; });
        markers = newestFirst(markers, [](const StudentEventUIModel& marker) { return marker.event.date; });
        statuses = newestFirst(statuses, [](const DailyStudentStatusEntity& status) { return status.date; });
        QList<AssessmentEntity> assessments;
        // Assessments go in unfiltered; the semester choice has already been applied to the
        // grades.
        for (const AssessmentUIModel& assessment : *m_assessments.valueOrNull()) {
            assessments.append(assessment.entity());
        }
        // Overrides get the raw filter value rather than the yes or no used above, as they are
        // chosen for that filter and this pupil.
        const GradeOverrides overrides = GradeOverrides::forStudent(*m_overrides.valueOrNull(), filter, m_student.id);
        try {
            const StudentSummaryVm summary =
                StudentSummaryVm::from(grades, assessments, m_class, overrides, shown.config, markers, statuses);
            cards = summary.averageCards(m_class.grading(), m_separator) + summary.attendanceCards();
            chart = StudentChartVm::from(grades, m_class);
        } catch (...) {
            statsError = describeError(std::current_exception());
        }
    }
    // setCards() ignores an equal list by itself, so only the chart and the error text are
    // compared for the signal below.
    m_cards.setCards(cards);
    const bool changed = !(chart == m_chart) || statsError != m_statsErrorText;
    m_chart = chart;
    m_statsErrorText = statsError;
    if (changed) {
        Q_EMIT statsChanged();
    }
}

// Starts from loading with no rows, so a loading or failed timeline also clears the rows of an
// earlier one.
void StudentDetailScreenModel::refreshHistory()
{
    HistoryState state = HistoryState::Loading;
    QString errorText;
    QList<TimelineDayRow> rows;
    const Standing standing = standingOf(m_timeline);
    if (standing == Standing::failed) {
        state = HistoryState::Failed;
        errorText = describeError(m_timeline.error());
    } else if (standing == Standing::ready) {
        const QList<TimelineDayUIModel>& days = *m_timeline.valueOrNull();
        state = days.isEmpty() ? HistoryState::Empty : HistoryState::List;
        QList<AssessmentEntity> assessments;
        // The assessments may still be missing, because the history does not wait for them. The
        // rows are then built with an empty list and built again when refresh() runs on their
        // arrival.
        if (const QList<AssessmentUIModel>* known = m_assessments.valueOrNull()) {
            for (const AssessmentUIModel& assessment : *known) {
                assessments.append(assessment.entity());
            }
        }
        const GradingConfig config = m_class.grading();
        for (const TimelineDayUIModel& day : days) {
            // The ISO date comes first, next to the formatted one meant for display.
            TimelineDayRow row{day.date.toIso(), DateHelper::formatDate(day.date), {}};
            for (const TimelineEntryUIModel& entry : day.entries) {
                row.entries.append(TimelineRowTexts::of(entry, config, assessments, m_separator));
            }
            rows.append(std::move(row));
        }
    }
    // Handed over even when the state stays the same, since a list can get new entries and still
    // be a list.
    m_days.setRows(std::move(rows));
    if (state != m_historyState || errorText != m_historyErrorText) {
        m_historyState = state;
        m_historyErrorText = errorText;
        Q_EMIT historyChanged();
    }
}

bool StudentDetailScreenModel::canLeave() const
{
    // The cast is needed because the page lookup takes a non-const object; nothing is changed
    // through it here.
    const RoutePage* page = RoutePage::of(const_cast<StudentDetailScreenModel*>(this));
    return page != nullptr && page->router() != nullptr && page->router()->canPop();
}

QString StudentDetailScreenModel::historyGlyph() const
{
    return iconText(materialIcon<"history">());
}

QString StudentDetailScreenModel::deleteGlyph() const
{
    return iconText(materialIcon<"delete_outline">());
}

QString StudentDetailScreenModel::quickGradeGlyph() const
{
    return iconText(materialIcon<"add_task">());
}

QString StudentDetailScreenModel::backGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

QRectF StudentDetailScreenModel::cardRect(int index, qreal width, bool mobile)
{
    return StatCardListModel::cardRect(index, width, mobile);
}

qreal StudentDetailScreenModel::cardsHeight(bool mobile)
{
    return StatCardListModel::totalHeight(mobile);
}

// Reloads just the source that refresh() named as failed. If a later one has failed too, it
// becomes the named source afterwards and needs a retry of its own. The provider arguments must
// match those in open(), or a different instance would be reloaded.
void StudentDetailScreenModel::retry()
{
    Container* session = container();
    if (session == nullptr || !m_failedSource) {
        return;
    }
    switch (*m_failedSource) {
    case Source::assessments:
        session->invalidate(assessmentsForClassProvider(m_class.id));
        break;
    case Source::grades:
        session->invalidate(studentGradesProvider(m_student.id));
        break;
    case Source::markers:
        session->invalidate(eventsForStudentProvider(m_student.id));
        break;
    case Source::statuses:
        session->invalidate(statusesForStudentProvider(m_student.id));
        break;
    case Source::overrides:
        session->invalidate(studentOverridesProvider(m_student.id));
        break;
    }
}

void StudentDetailScreenModel::retryStats()
{
    // The year configuration is the one input of the statistics that the page state does not
    // cover, so it is the one reloaded here.
    if (Container* session = container()) {
        session->invalidate(schoolYearConfigProvider);
    }
}

void StudentDetailScreenModel::retryHistory()
{
    if (Container* session = container()) {
        // The key must equal the one watched in open(), with both school year and pupil.
        session->invalidate(studentTimelineProvider(StudentTimelineKey{m_class.schoolYear, m_student.id}));
    }
}

void StudentDetailScreenModel::leave()
{
    // Repeats the test of canLeave(), so a call with nothing to go back to does nothing.
    if (RoutePage* page = RoutePage::of(this);
        page != nullptr && page->router() != nullptr && page->router()->canPop()) {
        page->router()->pop();
    }
}

void StudentDetailScreenModel::openQuickGrading()
{
    if (fabBusy()) {
        return;
    }
    RoutePage* page = RoutePage::of(this);
    Container* session = container();
    if (page == nullptr || page->router() == nullptr || session == nullptr) {
        return;
    }
    // A day that could not be read: today.
    const CalendarDay today = session->read(todayProvider);
    // While the day is being read again, the earlier one is used if there is one, otherwise today.
    const CalendarDay start = m_lessonDay.when(
        [](const CalendarDay& day) { return day; }, [&](const std::exception_ptr&, const StackTrace&) { return today; },
        [&] { return m_lessonDay.hasValue() ? *m_lessonDay.valueOrNull() : today; });
    // Detached, so this method returns without waiting for the navigation to finish.
    detach(AppNav::quickGrading(*page->router(), m_class, {StudentUIModel(m_student)}, start), LogArea::ui,
           QStringLiteral("Schnellbewerten öffnen"));
}

// Returns a copy, because the timeline may be replaced while a caller waits for the confirmation.
// An unknown key gives an empty result.
std::optional<TimelineEntryUIModel> StudentDetailScreenModel::entryWithKey(const QString& key) const
{
    if (const QList<TimelineDayUIModel>* days = m_timeline.valueOrNull()) {
        for (const TimelineDayUIModel& day : *days) {
            for (const TimelineEntryUIModel& entry : day.entries) {
                if (entry.key() == key) {
                    return entry;
                }
            }
        }
    }
    return std::nullopt;
}

// Picks the write command by the kind of entry. The entry is taken by value so that it lives in
// the coroutine while the write runs, and the pupil's id is copied for the same reason.
QCoro::Task<WriteOutcome<>> StudentDetailScreenModel::deleteCommand(TimelineEntryUIModel entry)
{
    Container* session = container();
    if (session == nullptr) {
        // Without a session no command can run, and the caller gets an outcome that says so
        // instead of a success.
        const WriteOutcome<> notRun = WriteBusy();
        co_return notRun;
    }
    const QString studentId = m_student.id;
    const std::shared_ptr<DailyEntryCommands> daily = session->read(dailyEntryCommandsProvider);
    if (const auto* grade = std::get_if<GradeTimelineEntry>(&entry.kind())) {
        const CalendarDay date = grade->grade.date;
        // A grade that belongs to an assessment is deleted by assessment and pupil. One without is
        // a participation grade, which is found by pupil and day.
        if (grade->grade.assessmentId) {
            const std::shared_ptr<GradeCommands> grades = session->read(gradeCommandsProvider);
            const QString assessmentId = *grade->grade.assessmentId;
            co_return co_await grades->deleteAssessmentGrade(assessmentId, studentId);
        }
        co_return co_await daily->deleteParticipation(studentId, date);
    }
    if (const auto* marker = std::get_if<EventTimelineEntry>(&entry.kind())) {
        // A marker is identified by day, type and pupil together.
        const StudentEventEntity event = marker->event.event;
        co_return co_await daily->removeMarker(event.date, event.eventType, studentId);
    }
    // Only statuses are left at this point. std::get throws for another kind, so a new kind of
    // entry needs its own branch above.
    const CalendarDay date = std::get<DailyStudentStatusTimelineEntry>(entry.kind()).status.date;
    co_return co_await daily->clearAbsence(studentId, date);
}

void StudentDetailScreenModel::deleteEntry(const QString& key)
{
    detach(confirmAndDelete(key), LogArea::ui, QStringLiteral("Eintrag löschen"));
}

void StudentDetailScreenModel::swipeDelete(const QString& key)
{
    // Unlike deleteEntry(), this goes through deleteBySwipe(), which reports a row that has to
    // slide back.
    detach(deleteBySwipe(key), LogArea::ui, QStringLiteral("Eintrag löschen"));
}

// The key is taken by value, since a reference could dangle once the coroutine is suspended.
QCoro::Task<bool> StudentDetailScreenModel::deleteBySwipe(QString key)
{
    const QPointer<StudentDetailScreenModel> self = this;
    const bool deleted = co_await confirmAndDelete(key);
    // Only a deletion that took effect removes the row; the list's next value does that.
    if (!deleted && self) {
        Q_EMIT self->swipeReturned(key);
    }
    co_return deleted;
}

// Looks up the entry, asks, then deletes. The lookup comes first so that no question appears for
// an unknown key, and the copy found then is the one deleted, whatever the timeline does
// meanwhile.
QCoro::Task<bool> StudentDetailScreenModel::confirmAndDelete(QString key)
{
    const QPointer<StudentDetailScreenModel> self = this;
    const std::optional<TimelineEntryUIModel> entry = entryWithKey(key);
    if (!entry) {
        co_return false;
    }
    ConfirmDialogOptions options;
    options.isDestructive = true;
    auto asking = DialogHelper::showConfirmDialog(this, QStringLiteral("Eintrag löschen?"),
                                                  QStringLiteral("Der Eintrag wird auf allen Geräten gelöscht."),
                                                  QStringLiteral("Eintrag löschen"), options);
    const bool confirmed = co_await std::move(asking);
    // The page may have been closed while the dialog was open. The pointer has to be tested before
    // isMounted() uses it.
    if (!confirmed || !self || !isMounted(self.data())) {
        co_return false;
    }
    auto deleting = self->deleteCommand(*entry);
    // The failure text goes along with the running command, and the result tells the caller
    // whether the deletion took effect.
    co_return co_await bindOutcome(self.data(), std::move(deleting), kDeleteFailed);
}

}  // namespace sorvantik
