#pragma once

#include "app/core/result/busy_guard.h"
#include "app/core/result/serial_writes.h"
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/grades/presentation/universal_grading_form_model.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/grades/daily_entry_commands.h"
#include "packages/class_register/grades/grade_entity.h"
#include "packages/class_register/students/daily_student_status_entity.h"
#include "packages/class_register/students/student_event_entity.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/async/stream.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sorvantik {

class Container;

// The daily entry of one student on one day, in a sheet over the current screen: participation
// grade, absences, markers and note, and deleting the whole day. Every write of the sheet waits
// its turn on the sheet's one queue, in the order the teacher made it; a queued write finishes
// also after the sheet has gone (only its feedback is dropped).
class DailyEntrySheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DailyEntrySheet::show öffnet das Blatt.")
    Q_PROPERTY(QString studentName READ studentName CONSTANT)
    // The day and the class with its subject: "Freitag, 18.12.2026 · 5a Mathe".
    Q_PROPERTY(QString dayLine READ dayLine CONSTANT)
    Q_PROPERTY(sorvantik::UniversalGradingFormModel* form READ form CONSTANT)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(QString errorLine READ errorLine NOTIFY linesChanged)
    Q_PROPERTY(QString infoLine READ infoLine NOTIFY linesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The class's grades have arrived: until then the form and "Fertig" are disabled.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool canDeleteDay READ canDeleteDay NOTIFY dayChanged)
    Q_PROPERTY(QString doneLabel READ doneLabel CONSTANT)
    Q_PROPERTY(QString deleteLabel READ deleteLabel CONSTANT)
    Q_PROPERTY(QString deleteGlyph READ deleteGlyph CONSTANT)

public:
    struct Inputs
    {
        StudentUIModel student;
        SchoolClassEntity schoolClass;
        // The caller's grades of the student, used until the class's grades are loaded.
        QList<GradeEntity> callerGrades;
        CalendarDay date;
        std::function<void()> done;
    };

    DailyEntrySheet(Inputs inputs, Container& container, QObject* opener, QObject* parent = nullptr);
    ~DailyEntrySheet() override;

    // Opens the sheet over the context (a bottom sheet below a window width of 600, else a
    // dialog at most 450 wide) and returns when it has closed and, when it was dismissed, once
    // its last decision has been written.
    static QCoro::Task<void> show(QObject* context, Container& container, Inputs inputs);

    QString studentName() const { return m_inputs.student.displayName(); }
    QString dayLine() const;
    UniversalGradingFormModel* form() const { return m_form; }
    QString note() const { return m_note; }
    void setNote(const QString& note);
    QString errorLine() const { return m_errorLine.value_or(QString()); }
    QString infoLine() const { return m_infoLine.value_or(QString()); }
    bool busy() const { return m_busy.busy(); }
    bool ready() const { return m_classGrades.has_value(); }
    bool canDeleteDay() const;
    QString doneLabel() const { return QStringLiteral("Fertig"); }
    QString deleteLabel() const { return QStringLiteral("Tag löschen"); }
    QString deleteGlyph() const;

    Q_INVOKABLE void finish(QObject* button, sorvantik::DialogFrameModel* dialog);
    Q_INVOKABLE void deleteDay(QObject* button, sorvantik::DialogFrameModel* dialog);

    // The participation grade of the student on the date, from the class's grades once they
    // have arrived, else from the caller's.
    std::optional<GradeEntity> existingGrade() const;
    // "Fertig": the visit's decision, queued behind every earlier write. Closes through the
    // dialog when it wrote or had nothing to write.
    QCoro::Task<void> submit(QPointer<DailyEntrySheet> self, QPointer<DialogFrameModel> frame);
    // The decision of a sheet dismissed without "Fertig"; its failure shows as an error toast.
    QCoro::Task<void> flushAfterDismissal();

Q_SIGNALS:
    void noteChanged();
    void linesChanged();
    void busyChanged();
    void readyChanged();
    void dayChanged();

private:
    struct Decision
    {
        std::optional<GradeEntity> existing;
        QString note;
        std::optional<QString> label;
        std::optional<Decimal> value;
        bool touched = false;
    };

    void listen(Container& container);
    void render();
    FormDay formDay() const;
    Decision decision() const;
    void gradeChanged(std::optional<Decimal> value, std::optional<QString> label);
    void absenceToggled(FormAbsence type, bool activate);
    void lateTapped(bool currentlyLate);
    void markerToggled(FormMarker marker);
    void appHidden();
    void setLines(std::optional<QString> error, std::optional<QString> info);
    template<typename T>
    void showOutcome(const std::optional<WriteOutcome<T>>& outcome);
    void showDayOutcome(const std::optional<WriteOutcome<DayWriteReport>>& outcome);
    std::shared_ptr<DailyEntryCommands> commands() const;

    // Queues the decision behind every earlier write of the sheet. `guarded` marks the sheet busy
    // while the write runs; `storedWhenRun` writes over the grade stored by then (an earlier
    // queued pick may have made it) instead of the one known now.
    QCoro::Task<std::optional<std::optional<WriteOutcome<>>>>
    queueDecision(QPointer<DailyEntrySheet> self, Decision decision, bool guarded, bool storedWhenRun);
    QCoro::Task<void> queuePick(QPointer<DailyEntrySheet> self, Decision decision);
    QCoro::Task<void> queueAbsence(QPointer<DailyEntrySheet> self, AbsenceType type, bool on,
                                   std::optional<double> minutes);
    QCoro::Task<void> askLateMinutes(QPointer<DailyEntrySheet> self);
    QCoro::Task<void> queueMarker(QPointer<DailyEntrySheet> self, StudentEventType marker);
    QCoro::Task<void> confirmAndClearDay(QPointer<DailyEntrySheet> self, QPointer<DialogFrameModel> frame);
    QCoro::Task<void> flushWhileHidden(QPointer<DailyEntrySheet> self);

    Inputs m_inputs;
    QPointer<QObject> m_opener;
    std::function<std::shared_ptr<DailyEntryCommands>()> m_readCommands;
    UniversalGradingFormModel* m_form = nullptr;
    QString m_note;
    std::optional<QString> m_errorLine;
    std::optional<QString> m_infoLine;
    std::optional<Decimal> m_pickedValue;
    std::optional<QString> m_pickedLabel;
    bool m_touched = false;
    bool m_readonly = false;
    std::optional<QList<GradeEntity>> m_classGrades;
    std::optional<DailyStudentStatusEntity> m_status;
    QList<StudentEventEntity> m_events;
    BusyGuard m_busy;
    // Shared with the queued writes, which outlive the sheet.
    std::shared_ptr<SerialWrites> m_writes = std::make_shared<SerialWrites>();
    std::vector<Subscription> m_subscriptions;
    Subscription m_lifecycle;
    // Shown: between opening and closing of its dialog.
    bool m_open = false;
};

}  // namespace sorvantik
