#pragma once

#include "app/core/providers/view_model.h"
#include "app/features/students/presentation/models/student_chart_vm.h"
#include "app/features/students/presentation/models/timeline_ui_model.h"
#include "app/features/students/presentation/stat_card_list_model.h"
#include "app/features/students/presentation/timeline_day_list_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/assessment_ui_model.h"
#include "packages/class_register/grades/overrides/grade_override_entity.h"
#include "packages/class_register/grades/grade_ui_model.h"
#include "packages/class_register/students/student_entity.h"
#include "packages/core/async/async_value.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/core/async/write_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The detail page of one pupil of a class: the statistic cards, the participation chart and the
// history, filtered by the half-year, and quick grading for this pupil alone. It keeps nothing of
// its own; everything follows the watched providers.
class StudentDetailScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY openedChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool statsFailed READ statsFailed NOTIFY statsChanged)
    Q_PROPERTY(QString statsErrorText READ statsErrorText NOTIFY statsChanged)
    Q_PROPERTY(StatCardListModel* cards READ cardsModel CONSTANT)
    Q_PROPERTY(QVariant chart READ chart NOTIFY statsChanged)
    Q_PROPERTY(bool hasChartPoints READ hasChartPoints NOTIFY statsChanged)
    Q_PROPERTY(HistoryState historyState READ historyState NOTIFY historyChanged)
    Q_PROPERTY(QString historyErrorText READ historyErrorText NOTIFY historyChanged)
    Q_PROPERTY(TimelineDayListModel* days READ daysModel CONSTANT)
    Q_PROPERTY(bool fabBusy READ fabBusy NOTIFY fabChanged)
    Q_PROPERTY(bool canLeave READ canLeave NOTIFY openedChanged)
    Q_PROPERTY(QString chartHeading READ chartHeading CONSTANT)
    Q_PROPERTY(QString chartEmptyText READ chartEmptyText CONSTANT)
    Q_PROPERTY(QString historyHeading READ historyHeading CONSTANT)
    Q_PROPERTY(QString historyEmptyTitle READ historyEmptyTitle CONSTANT)
    Q_PROPERTY(QString historyEmptyMessage READ historyEmptyMessage CONSTANT)
    Q_PROPERTY(QString historyGlyph READ historyGlyph CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)
    Q_PROPERTY(QString quickGradeLabel READ quickGradeLabel CONSTANT)
    Q_PROPERTY(QString quickGradeGlyph READ quickGradeGlyph CONSTANT)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)

public:
    // The body: loading while a source has not delivered, failed on the first source (in the
    // order assessments, grades, markers, statuses, overrides) that failed, else the content.
    enum class State { Loading, Failed, Ready };
    Q_ENUM(State)
    enum class HistoryState { Loading, Failed, Empty, List };
    Q_ENUM(HistoryState)
    // The sources of the body, in the order they are awaited.
    enum class Source { assessments, grades, markers, statuses, overrides };

    explicit StudentDetailScreenModel(QObject* parent = nullptr);

    void componentComplete() override;
    // Shows the pupil of the class; the page does this with its route's arguments.
    void open(const StudentEntity& student, const SchoolClassEntity& schoolClass);

    QString title() const { return m_title; }
    State state() const { return m_state; }
    QString errorText() const { return m_errorText; }
    std::optional<Source> failedSource() const { return m_failedSource; }
    bool statsFailed() const { return !m_statsErrorText.isEmpty(); }
    QString statsErrorText() const { return m_statsErrorText; }
    StatCardListModel* cardsModel() { return &m_cards; }
    const QList<StatCard>& cards() const { return m_cards.cards(); }
    QVariant chart() const { return QVariant::fromValue(m_chart); }
    const StudentChartVm& chartVm() const { return m_chart; }
    bool hasChartPoints() const { return !m_chart.points.isEmpty(); }
    HistoryState historyState() const { return m_historyState; }
    QString historyErrorText() const { return m_historyErrorText; }
    TimelineDayListModel* daysModel() { return &m_days; }
    const QList<TimelineDayRow>& dayRows() const { return m_days.rows(); }
    bool fabBusy() const { return m_lessonDay.isLoading() && !m_lessonDay.hasValue(); }
    bool canLeave() const;

    QString chartHeading() const { return QStringLiteral("Verlauf der Mitarbeit"); }
    QString chartEmptyText() const { return QStringLiteral("Noch nicht genug Mitarbeitseinträge für ein Diagramm."); }
    QString historyHeading() const { return QStringLiteral("Historie"); }
    QString historyEmptyTitle() const { return QStringLiteral("Noch keine Einträge"); }
    QString historyEmptyMessage() const
    {
        return QStringLiteral("Erfasse Noten oder Ereignisse – sie erscheinen hier als Historie.");
    }
    QString historyGlyph() const;
    QString deleteLabel() const { return QStringLiteral("Löschen"); }
    QString deleteGlyph() const;
    QString quickGradeLabel() const { return QStringLiteral("Schnellbewerten"); }
    QString quickGradeGlyph() const;
    QString backGlyph() const;

    Q_INVOKABLE static QRectF cardRect(int index, qreal width, bool mobile);
    Q_INVOKABLE static qreal cardsHeight(bool mobile);

    // Refreshes the source whose failure the body shows.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void retryStats();
    Q_INVOKABLE void retryHistory();
    Q_INVOKABLE void leave();
    // Quick grading of this pupil alone, on the class's most recent lesson day (today when that
    // cannot be read); nothing while the day is still loading.
    Q_INVOKABLE void openQuickGrading();
    // The delete button: ask, then delete.
    Q_INVOKABLE void deleteEntry(const QString& key);
    // A row swiped away: ask, then delete; the row returns (swipeReturned) unless the deletion
    // took effect.
    Q_INVOKABLE void swipeDelete(const QString& key);
    // Asks, then deletes the entry; whether the deletion took effect.
    QCoro::Task<bool> confirmAndDelete(QString key);
    // confirmAndDelete, and swipeReturned unless the deletion took effect.
    QCoro::Task<bool> deleteBySwipe(QString key);

Q_SIGNALS:
    void openedChanged();
    void stateChanged();
    void statsChanged();
    void historyChanged();
    void fabChanged();
    void swipeReturned(const QString& key);

private:
    std::optional<TimelineEntryUIModel> entryWithKey(const QString& key) const;
    QCoro::Task<WriteOutcome<>> deleteCommand(TimelineEntryUIModel entry);
    // After any source changed: the state, the cards and chart, the history rows.
    void refresh();
    void refreshStats();
    void refreshHistory();

    StudentEntity m_student;
    SchoolClassEntity m_class;
    bool m_opened = false;
    QString m_title;

    AsyncValue<QList<AssessmentUIModel>> m_assessments = AsyncValue<QList<AssessmentUIModel>>::loading();
    AsyncValue<QList<GradeUIModel>> m_grades = AsyncValue<QList<GradeUIModel>>::loading();
    AsyncValue<QList<StudentEventUIModel>> m_markers = AsyncValue<QList<StudentEventUIModel>>::loading();
    AsyncValue<QList<DailyStudentStatusEntity>> m_statuses = AsyncValue<QList<DailyStudentStatusEntity>>::loading();
    AsyncValue<QList<GradeOverrideEntity>> m_overrides = AsyncValue<QList<GradeOverrideEntity>>::loading();
    AsyncValue<QList<TimelineDayUIModel>> m_timeline = AsyncValue<QList<TimelineDayUIModel>>::loading();
    AsyncValue<CalendarDay> m_lessonDay = AsyncValue<CalendarDay>::loading();
    int m_semesterFilter = 0;
    std::optional<SchoolYearConfigSet> m_years;
    DecimalSeparator m_separator = DecimalSeparator::comma;

    State m_state = State::Loading;
    QString m_errorText;
    std::optional<Source> m_failedSource;
    QString m_statsErrorText;
    StatCardListModel m_cards;
    StudentChartVm m_chart;
    HistoryState m_historyState = HistoryState::Loading;
    QString m_historyErrorText;
    TimelineDayListModel m_days;
};

}  // namespace sorvantik
