#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/result/busy_guard.h"
#include "app/core/result/serial_writes.h"
#include "app/core/router/route_args.h"
#include "app/core/utils/action_labels.h"
#include "app/features/grades/presentation/quick_grading/quick_grading_progress.h"
#include "app/features/grades/presentation/universal_grading_form_model.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/class_register/grades/daily_entry_commands.h"
#include "packages/class_register/grades/grade_ui_model.h"
#include "packages/class_register/grades/week_coverage.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_event_ui_model.h"
#include "packages/core/insertion_ordered_map.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QQuickItem>
#include <qqmlregistration.h>

#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

class AppLifecycle;
class DailyEntryActions;
class IGradeQueries;

// One class, one day, one pupil after the other: the daily entry of each pupil (grade, absence,
// late minutes, markers, note). Every write waits its turn on the screen's one queue, in the order
// the teacher made it, and finishes also after the screen has gone (only its feedback is
// dropped). Moving on, leaving and changing the date save the visit first and stay when that
// save fails.
class QuickGradingScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY openedChanged)
    Q_PROPERTY(bool single READ single NOTIFY openedChanged)
    Q_PROPERTY(QString className READ className NOTIFY openedChanged)
    Q_PROPERTY(QString dateIso READ dateIso NOTIFY dateChanged)
    Q_PROPERTY(bool dateLoading READ dateLoading NOTIFY dateChanged)
    Q_PROPERTY(int visitKey READ visitKey NOTIFY visitChanged)
    Q_PROPERTY(int position READ position NOTIFY visitChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY visitChanged)
    Q_PROPERTY(QString studentName READ studentName NOTIFY visitChanged)
    Q_PROPERTY(sorvantik::UniversalGradingFormModel* form READ form NOTIFY visitChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool absent READ absent NOTIFY dayChanged)
    Q_PROPERTY(bool homework READ homework NOTIFY dayChanged)
    Q_PROPERTY(bool material READ material NOTIFY dayChanged)
    Q_PROPERTY(bool late READ late NOTIFY dayChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY dayChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY progressChanged)
    Q_PROPERTY(QString recordedText READ recordedText NOTIFY progressChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(QString backLabel READ backLabel CONSTANT)
    Q_PROPERTY(QString nextLabel READ nextLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString backTooltip READ backTooltip CONSTANT)
    Q_PROPERTY(QString nextTooltip READ nextTooltip CONSTANT)
    Q_PROPERTY(QString leaveLabel READ leaveLabel CONSTANT)
    Q_PROPERTY(QString backGlyph READ backGlyph CONSTANT)
    Q_PROPERTY(QString nextGlyph READ nextGlyph CONSTANT)
    Q_PROPERTY(QString saveGlyph READ saveGlyph CONSTANT)

public:
    enum class State { Empty, Grading };
    Q_ENUM(State)

    // What follows a saved visit.
    struct Next
    {
    };
    struct Previous
    {
    };
    struct Leave
    {
    };
    struct ToDate
    {
        CalendarDay date;
    };
    // A swipe towards the previous pupil: at the first one the saved visit stays.
    struct SwipeBack
    {
    };
    using Continuation = std::variant<Next, Previous, Leave, ToDate, SwipeBack>;

    // Swipes slower than this (pixels per second) change nothing.
    static constexpr double swipeVelocity = 300;

    explicit QuickGradingScreenModel(QObject* parent = nullptr);
    ~QuickGradingScreenModel() override;

    void componentComplete() override;
    // Shows the class's pupils from the cursor's position and date; the page does this with its
    // route's arguments.
    void open(const QuickGradingArgs& args);

    State state() const { return m_students.isEmpty() ? State::Empty : State::Grading; }
    bool single() const { return m_students.size() == 1; }
    QString className() const { return classTitle(m_class); }
    QString dateIso() const { return m_date.toIso(); }
    CalendarDay selectedDate() const { return m_date; }
    bool dateLoading() const { return m_dateLoading; }
    int visitKey() const { return m_visitKey; }
    int position() const { return m_position; }
    bool canGoBack() const { return m_position > 0; }
    QString studentName() const;
    UniversalGradingFormModel* form() const { return m_form; }
    QString note() const { return m_note; }
    void setNote(const QString& note);
    // The note of this visit has been taken from the delivered grades: only then does the form
    // take input, so that no write carries a note field that was never filled.
    bool noteLoaded() const { return m_noteLoaded; }
    bool absent() const { return m_identity.absent; }
    bool homework() const { return m_identity.homework; }
    bool material() const { return m_identity.material; }
    bool late() const { return m_identity.late; }
    bool hasNote() const { return m_identity.hasNote; }
    double progressValue() const { return m_progress.value; }
    QString positionText() const { return m_progress.positionText; }
    QString recordedText() const { return m_progress.recordedText; }
    bool busy() const { return m_busy.busy(); }
    bool running() const { return m_door.doorBusy(); }
    bool compact() const { return m_compact; }
    bool wide() const { return m_wide; }
    QString backLabel() const { return QStringLiteral("Zurück"); }
    QString nextLabel() const { return QStringLiteral("Weiter"); }
    QString saveLabel() const { return ActionLabels::save(); }
    QString backTooltip() const { return QStringLiteral("Vorige Lernende (Pfeil links)"); }
    QString nextTooltip() const { return QStringLiteral("Nächste Lernende (Pfeil rechts)"); }
    QString leaveLabel() const { return QStringLiteral("Zurück"); }
    QString backGlyph() const;
    QString nextGlyph() const;
    QString saveGlyph() const;

    // The size of the screen's body decides compact and wide.
    Q_INVOKABLE void setBodySize(qreal width, qreal height);
    // "Weiter" and the right arrow (not with a single pupil).
    Q_INVOKABLE void next();
    // "Zurück" and the left arrow: only past the first pupil.
    Q_INVOKABLE void previous();
    // "Speichern", Escape, the back button.
    Q_INVOKABLE void leave();
    // A horizontal swipe over the visit ended with this velocity (pixels per second).
    Q_INVOKABLE void swiped(double velocity);
    // The title's action: the date picker with the class's lesson days.
    Q_INVOKABLE void chooseDate(QQuickItem* context);

    // Saves the visit, then continues when the save took effect and the screen is still open.
    // A request while another runs is dropped.
    QCoro::Task<void> saveAndContinue(Continuation continuation);
    // The date picker's answer: saved and continued like a change of pupil.
    QCoro::Task<void> pickDate(QPointer<QQuickItem> context);

Q_SIGNALS:
    void openedChanged();
    void dateChanged();
    void visitChanged();
    void noteChanged();
    void dayChanged();
    void progressChanged();
    void busyChanged();
    void runningChanged();
    void layoutChanged();
    // The screen returns to the previous one.
    void leaving();

private:
    struct Identity
    {
        bool absent = false;
        bool homework = false;
        bool material = false;
        bool late = false;
        bool hasNote = false;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    struct Decision
    {
        QString studentId;
        CalendarDay date;
        std::optional<GradeEntity> existing;
        QString note;
        std::optional<QString> label;
        std::optional<Decimal> value;
        bool touched = false;
    };
    using DecisionOutcome = std::optional<WriteOutcome<>>;

    QCoro::Task<void> findLessonDay(QPointer<QuickGradingScreenModel> self);
    void watchCoverage();
    const StudentUIModel* student() const;
    QString studentId() const;
    QList<GradeEntity> dayGrades(const QString& studentId, CalendarDay date) const;
    std::optional<GradeEntity> existingGrade(const QString& studentId, CalendarDay date) const;
    FormDay formDay() const;
    void render();
    void startVisit();
    void setDate(CalendarDay date);
    void goTo(int target);
    void finish(bool allDone);
    Decision decision() const;
    std::shared_ptr<DailyEntryCommands> commands() const;
    std::shared_ptr<IGradeQueries> gradeQueries() const;
    bool mounted() const;

    void gradeChanged(std::optional<Decimal> value, std::optional<QString> label);
    void absenceToggled(FormAbsence type, bool activate);
    void lateTapped(bool currentlyLate);
    void markerToggled(FormMarker marker);
    void appHidden();

    // Queues the decision behind every earlier write of the screen; the stored grade is looked up
    // when it runs. `guarded` marks the screen busy while it runs.
    QCoro::Task<std::optional<DecisionOutcome>> queueDecision(QPointer<QuickGradingScreenModel> self, Decision decision,
                                                              bool guarded);
    static QCoro::Task<DecisionOutcome> applyDecision(QPointer<QuickGradingScreenModel> self,
                                                      std::shared_ptr<DailyEntryCommands> commands,
                                                      std::shared_ptr<IGradeQueries> queries, Decision decision,
                                                      bool guarded);
    // Takes the visit's note from the database once every earlier write of the screen has run.
    QCoro::Task<void> readNoteBehindWrites(QPointer<QuickGradingScreenModel> self, int visit);
    QCoro::Task<bool> saveVisit(QPointer<QuickGradingScreenModel> self);
    QCoro::Task<void> queuePick(QPointer<QuickGradingScreenModel> self, Decision decision);
    QCoro::Task<void> queueDayWrite(QPointer<QuickGradingScreenModel> self,
                                    std::function<QCoro::Task<WriteOutcome<DayWriteReport>>(DailyEntryActions&)> write);
    QCoro::Task<void> askLateMinutes(QPointer<QuickGradingScreenModel> self);
    QCoro::Task<void> flushWhileHidden(QPointer<QuickGradingScreenModel> self);
    QCoro::Task<void> continueAfterSave(QPointer<QuickGradingScreenModel> self, Continuation continuation);

    bool m_opened = false;
    SchoolClassEntity m_class;
    QList<StudentUIModel> m_students;
    std::shared_ptr<ResumeCursor> m_cursor;
    CalendarDay m_date;
    bool m_dateLoading = false;
    int m_position = 0;
    int m_visitKey = 0;
    UniversalGradingFormModel* m_form = nullptr;
    QString m_note;
    bool m_noteLoaded = false;
    // The visit's note comes from a read behind the screen's writes, not from the watched grades.
    bool m_noteFromRead = false;
    // Pupil and day ("id|date") of every write the screen has queued.
    QSet<QString> m_written;
    std::optional<Decimal> m_pickedValue;
    std::optional<QString> m_pickedLabel;
    bool m_touched = false;
    std::optional<QHash<QString, QList<GradeUIModel>>> m_grades;
    InsertionOrderedMap<QString, QList<DailyStudentStatusEntity>> m_statuses;
    InsertionOrderedMap<QString, QList<StudentEventUIModel>> m_events;
    WeekCoverage m_coverage;
    bool m_readonly = false;
    Identity m_identity;
    QuickGradingProgress m_progress;
    bool m_compact = false;
    bool m_wide = false;
    BusyGuard m_busy;
    SingleDoor m_door;
    // Shared with the queued writes, which outlive the screen.
    std::shared_ptr<SerialWrites> m_writes = std::make_shared<SerialWrites>();
    // The last commands read: writes queued while the container is gone still have them.
    mutable std::shared_ptr<DailyEntryCommands> m_commands;
    mutable std::shared_ptr<IGradeQueries> m_queries;
    Subscription m_coverageWatch;
    std::shared_ptr<AppLifecycle> m_lifecycleSource;
    Subscription m_lifecycle;
};

}  // namespace sorvantik
