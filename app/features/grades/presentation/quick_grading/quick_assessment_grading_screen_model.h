#pragma once

#include "app/core/providers/view_model.h"
#include "app/core/result/busy_guard.h"
#include "app/core/router/route_args.h"
#include "app/features/grades/presentation/assessment_grading_policy.h"
#include "app/features/grades/presentation/quick_grading/quick_grading_progress.h"
#include "app/features/grades/presentation/universal_grading_form_model.h"
#include "packages/class_register/grades/grade_ui_model.h"

#include <QCoroTask>
#include <QPointer>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The grades of one assessment, pupil after pupil, forward only. A visit is written when the
// teacher moves on or leaves; a save that fails or is refused keeps the teacher on the pupil
// with the value and note entered. In read-only mode the form takes no input and "Weiter" only
// moves on.
class QuickAssessmentGradingScreenModel : public ViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY openedChanged)
    Q_PROPERTY(QString title READ title NOTIFY openedChanged)
    Q_PROPERTY(int visitKey READ visitKey NOTIFY visitChanged)
    Q_PROPERTY(QString studentName READ studentName NOTIFY visitChanged)
    Q_PROPERTY(sorvantik::UniversalGradingFormModel* form READ form NOTIFY visitChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY visitChanged)
    Q_PROPERTY(QString positionText READ positionText NOTIFY visitChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY noteChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(QString nextLabel READ nextLabel CONSTANT)
    Q_PROPERTY(QString nextGlyph READ nextGlyph CONSTANT)
    Q_PROPERTY(QString leaveLabel READ leaveLabel CONSTANT)
    Q_PROPERTY(QString leaveGlyph READ leaveGlyph CONSTANT)

public:
    enum class State { Empty, Grading };
    Q_ENUM(State)

    explicit QuickAssessmentGradingScreenModel(QObject* parent = nullptr);

    void componentComplete() override;
    // Shows the assessment's pupils from the first; the page does this with its route's arguments.
    void open(const QuickAssessmentGradingArgs& args);

    State state() const { return m_students.isEmpty() ? State::Empty : State::Grading; }
    QString title() const { return m_assessment.name; }
    int visitKey() const { return m_visitKey; }
    int position() const { return m_position; }
    QString studentName() const;
    UniversalGradingFormModel* form() const { return m_form; }
    double progressValue() const { return progress().value; }
    QString positionText() const { return progress().positionText; }
    QString note() const { return m_note; }
    void setNote(const QString& note);
    bool hasNote() const { return !m_note.trimmed().isEmpty(); }
    // The note of this visit has been taken from the delivered grades.
    bool noteLoaded() const { return m_noteLoaded; }
    bool running() const { return m_door.doorBusy(); }
    bool compact() const { return m_compact; }
    bool wide() const { return m_wide; }
    QString nextLabel() const { return QStringLiteral("Weiter"); }
    QString nextGlyph() const;
    QString leaveLabel() const { return QStringLiteral("Zurück"); }
    QString leaveGlyph() const;

    Q_INVOKABLE void setBodySize(qreal width, qreal height);
    // "Weiter": saves, then the next pupil, or back with the success message after the last.
    Q_INVOKABLE void next();
    // Escape and the back button: saves, then back.
    Q_INVOKABLE void leave();

    // Saves the visit and continues when it took effect and the screen is still open; a request
    // while another runs is dropped.
    QCoro::Task<void> saveAndContinue(bool leaving);

Q_SIGNALS:
    void openedChanged();
    void visitChanged();
    void noteChanged();
    void runningChanged();
    void layoutChanged();
    // The screen returns to the previous one.
    void leaving();

private:
    QuickGradingProgress progress() const;
    QString studentId() const;
    std::optional<GradeEntity> storedGrade() const;
    void render();
    void startVisit();
    void gradeChanged(std::optional<Decimal> value, std::optional<QString> label);
    QCoro::Task<bool> saveVisit(QPointer<QuickAssessmentGradingScreenModel> self);
    QCoro::Task<void> continueAfterSave(QPointer<QuickAssessmentGradingScreenModel> self, bool leaving);
    void finish(bool allDone);

    bool m_opened = false;
    SchoolClassEntity m_class;
    QList<StudentUIModel> m_students;
    AssessmentEntity m_assessment;
    int m_position = 0;
    int m_visitKey = 0;
    UniversalGradingFormModel* m_form = nullptr;
    QString m_note;
    // The note as it was loaded: an untouched visit with this note has nothing to write.
    QString m_loadedNote;
    bool m_noteLoaded = false;
    std::optional<Decimal> m_pickedValue;
    std::optional<QString> m_pickedLabel;
    bool m_touched = false;
    std::optional<QList<GradeUIModel>> m_grades;
    bool m_readonly = false;
    bool m_compact = false;
    bool m_wide = false;
    SingleDoor m_door;
};

}  // namespace sorvantik
