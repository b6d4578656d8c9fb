/*
 * Steps through a list of pupils and records a grade and a note for each in one assessment.
 * Opening stores the arguments, watches the class's grades and the read-only state, and starts the
 * first visit; each visit gets a fresh form, which render fills once grades have been delivered.
 * Going on and leaving both pass through the door to continueAfterSave, which saves the visit
 * first and only then advances or closes. The save suspends and the model may be gone when it
 * resumes, so a guarded pointer is carried along and checked before the model is touched again.
 */
#include "app/features/grades/presentation/quick_grading/quick_assessment_grading_screen_model.h"

#include "app/core/access/access_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/router/route_page.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/mounted.h"
#include "app/features/grades/presentation/quick_grading/grading_flow_exit.h"
#include "app/features/grades/presentation/quick_grading/grading_flow_layout.h"
#include "app/features/grades/providers.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

// The last grade of the pupil in the assessment; the store holds at most one.
std::optional<GradeEntity> lastOf(const QList<GradeEntity>& grades, const QString& studentId,
                                  const QString& assessmentId)
{
    std::optional<GradeEntity> found;
    for (const GradeEntity& grade : grades) {
        if (grade.studentId == studentId && grade.assessmentId == assessmentId) {
            found = grade;
        }
    }
    return found;
}

// The chosen write, run on the commands read when the save began.
QCoro::Task<std::optional<WriteOutcome<>>>
writeGrade(std::shared_ptr<GradeCommands> commands, AssessmentGradeWrite write, QString assessmentId, QString studentId)
{
    // The parameters are copies, so the commands and the strings outlive the wait even if the
    // screen is destroyed meanwhile. The outcome stays empty when there is nothing to write, which
    // saveVisit treats as success.
    std::optional<WriteOutcome<>> outcome;
    switch (write.kind) {
    case AssessmentGradeWrite::Kind::save:
        outcome = co_await commands->saveAssessmentGrade(assessmentId, write.note, studentId, write.value);
        break;
    case AssessmentGradeWrite::Kind::remove:
        outcome = co_await commands->deleteAssessmentGrade(assessmentId, studentId);
        break;
    case AssessmentGradeWrite::Kind::none:
        break;
    }
    co_return outcome;
}

}  // namespace

QuickAssessmentGradingScreenModel::QuickAssessmentGradingScreenModel(QObject* parent)
    : ViewModel(parent)
    , m_door(this, [this] { Q_EMIT runningChanged(); })
{
}

// The arguments travel with the route. A page without them, or with arguments of another type,
// leaves the model unopened.
void QuickAssessmentGradingScreenModel::componentComplete()
{
    ViewModel::componentComplete();
    if (RoutePage* page = RoutePage::of(this); page != nullptr && page->extra()) {
        if (const auto* args = std::get_if<QuickAssessmentGradingArgs>(&*page->extra())) {
            open(*args);
        }
    }
}

void QuickAssessmentGradingScreenModel::open(const QuickAssessmentGradingArgs& args)
{
    // A second call would add further watchers and throw away the visit in progress.
    if (m_opened) {
        return;
    }
    m_opened = true;
    m_class = args.schoolClass;
    m_students = args.students;
    m_assessment = args.existingAssessment;
    Q_EMIT openedChanged();
    // Without pupils no form is created, and saveVisit succeeds at once, so leaving still works.
    if (m_students.isEmpty()) {
        return;
    }
    watch(gradesForClassProvider(m_class.id), [this](const AsyncValue<QList<GradeUIModel>>& grades) {
        // A state without a value leaves the last delivered list in place.
        if (const QList<GradeUIModel>* loaded = grades.valueOrNull()) {
            m_grades = *loaded;
            render();
        }
    });
    watch(isReadonlyProvider, [this](bool readonly) {
        m_readonly = readonly;
        render();
    });
    startVisit();
}

QString QuickAssessmentGradingScreenModel::studentId() const
{
    return m_students.isEmpty() ? QString() : m_students.at(m_position).student().id;
}

QString QuickAssessmentGradingScreenModel::studentName() const
{
    return m_students.isEmpty() ? QString() : m_students.at(m_position).displayName();
}

QuickGradingProgress QuickAssessmentGradingScreenModel::progress() const
{
    return QuickGradingProgress::ofList(m_position, int(m_students.size()));
}

std::optional<GradeEntity> QuickAssessmentGradingScreenModel::storedGrade() const
{
    if (!m_grades) {
        return std::nullopt;
    }
    QList<GradeEntity> grades;
    for (const GradeUIModel& grade : *m_grades) {
        grades.append(grade.entity());
    }
    return lastOf(grades, studentId(), m_assessment.id);
}

void QuickAssessmentGradingScreenModel::render()
{
    // open registers its watchers before startVisit creates the first form, so a value delivered
    // in between finds none.
    if (m_form == nullptr) {
        return;
    }
    const std::optional<GradeEntity> stored = storedGrade();
    // Runs once per visit: later deliveries refresh the stored grade in the form but must not
    // replace a note being typed.
    if (!m_noteLoaded && m_grades) {
        // Only from delivered grades: a note field never filled must not be saved over a stored note.
        m_loadedNote = stored ? stored->note.value_or(QString()) : QString();
        m_noteLoaded = true;
        setNote(m_loadedNote);
    }
    FormDay day;
    day.value = stored ? stored->value : std::nullopt;
    m_form->render(day, m_class.examGradingSystem);
    // Mirrors the early return of saveVisit, which writes nothing in either of these states; an
    // enabled form would accept a grade that is then dropped.
    m_form->setEnabled(m_noteLoaded && !m_readonly);
}

// Begins the visit of the pupil at m_position, which must be set beforehand. The picks and
// m_touched are cleared because a leftover would be saved as the next pupil's grade.
void QuickAssessmentGradingScreenModel::startVisit()
{
    m_noteLoaded = false;
    m_loadedNote.clear();
    m_pickedValue.reset();
    m_pickedLabel.reset();
    m_touched = false;
    setNote(QString());
    UniversalGradingFormActions actions;
    actions.gradeChanged = [this](std::optional<Decimal> value, std::optional<QString> label) {
        gradeChanged(std::move(value), std::move(label));
    };
    FormDay day;
    if (const std::optional<GradeEntity> stored = storedGrade()) {
        day.value = stored->value;
    }
    UniversalGradingFormModel* previous = std::exchange(
        m_form, new UniversalGradingFormModel({.togglesShown = false, .sideBySide = false, .autofocus = false}, day,
                                              m_class.examGradingSystem, std::move(actions), this));
    m_form->setEnabled(false);
    ++m_visitKey;
    Q_EMIT visitChanged();
    // Released only after visitChanged, and then through the event loop, so receivers can switch
    // to the new form while the old one still exists.
    if (previous != nullptr) {
        previous->deleteLater();
    }
    // If the grades are already there, this loads the note and enables the form at once; otherwise
    // the watcher does so on delivery.
    render();
}

void QuickAssessmentGradingScreenModel::setNote(const QString& note)
{
    if (m_note == note) {
        return;
    }
    m_note = note;
    Q_EMIT noteChanged();
}

QString QuickAssessmentGradingScreenModel::nextGlyph() const
{
    return iconText(materialIcon<"arrow_forward">());
}

QString QuickAssessmentGradingScreenModel::leaveGlyph() const
{
    return iconText(materialIcon<"arrow_back">());
}

void QuickAssessmentGradingScreenModel::setBodySize(qreal width, qreal height)
{
    const GradingFlowLayout layout = GradingFlowLayout::of(QSizeF(width, height));
    // Signals only when the arrangement flips: at a width of 700, going from a height of 500 to
    // 550 emits nothing.
    if (layout.compact == m_compact && layout.wide == m_wide) {
        return;
    }
    m_compact = layout.compact;
    m_wide = layout.wide;
    Q_EMIT layoutChanged();
}

// An empty value and label count as touched too; this is how a cleared grade is told apart from
// one that was never changed.
void QuickAssessmentGradingScreenModel::gradeChanged(std::optional<Decimal> value, std::optional<QString> label)
{
    m_pickedValue = std::move(value);
    m_pickedLabel = std::move(label);
    m_touched = true;
}

void QuickAssessmentGradingScreenModel::next()
{
    detach(saveAndContinue(false), LogArea::ui, QStringLiteral("Nächste Lernende"));
}

void QuickAssessmentGradingScreenModel::leave()
{
    detach(saveAndContinue(true), LogArea::ui, QStringLiteral("Schnelleintragung verlassen"));
}

QCoro::Task<void> QuickAssessmentGradingScreenModel::saveAndContinue(bool leaving)
{
    const QPointer<QuickAssessmentGradingScreenModel> self = this;
    // Held in a local, so the function lives in this coroutine's frame until the door has finished
    // with it.
    std::function<QCoro::Task<void>()> action = [this, self, leaving] { return continueAfterSave(self, leaving); };
    co_await m_door.once(action);
}

QCoro::Task<bool> QuickAssessmentGradingScreenModel::saveVisit(QPointer<QuickAssessmentGradingScreenModel> self)
{
    if (m_students.isEmpty() || !m_noteLoaded || m_readonly) {
        // Nothing could be entered.
        co_return true;
    }
    AssessmentVisit visit;
    visit.note = m_note.trimmed();
    visit.pickedLabel = m_pickedLabel;
    visit.pickedValue = m_pickedValue;
    visit.touched = m_touched;
    // Trimmed on both sides, so a loaded "ok" and a typed "ok " need no write. A touched visit
    // goes on to the policy whatever its note.
    if (!visit.touched && visit.note == m_loadedNote.trimmed()) {
        co_return true;
    }
    Container* session = container();
    // Without a live container there are no commands to write with; false keeps the teacher on
    // this pupil.
    if (session == nullptr || session->isDisposed()) {
        co_return false;
    }
    // Everything needed later is copied into locals before the first wait, as members must not be
    // read once the model may be gone.
    const QString student = studentId();
    const QString assessmentId = m_assessment.id;
    const std::shared_ptr<IGradeQueries> queries = session->read(gradeQueriesProvider);
    const std::shared_ptr<GradeCommands> commands = session->read(gradeCommandsProvider);
    std::optional<WriteOutcome<>> outcome;
    try {
        // The stored grade is queried again instead of taken from m_grades, so the policy decides
        // on what the store returns at the time of saving.
        auto reading = queries->getGradesForStudents(QStringList{student});
        const QList<GradeEntity> grades = co_await reading;
        visit.existing = lastOf(grades, student, assessmentId);
        const AssessmentGradeWrite write = AssessmentGradingPolicy::decide(visit);
        outcome = co_await writeGrade(commands, write, assessmentId, student);
    } catch (...) {
        // A failed read ends up as a write failure as well and so takes the same way through the
        // outcome handling below.
        outcome = WriteOutcome<>(WriteFailure{std::current_exception()});
    }
    if (!outcome) {
        co_return true;
    }
    // Feedback needs a mounted screen; without one only the bare success is answered.
    if (self && isMounted(self.data())) {
        co_return handleWriteOutcome(self.data(), *outcome);
    }
    co_return isWriteOk(*outcome);
}

QCoro::Task<void> QuickAssessmentGradingScreenModel::continueAfterSave(QPointer<QuickAssessmentGradingScreenModel> self,
                                                                       bool leaving)
{
    // After this wait only self may be used, since the model can be destroyed in the meantime.
    const bool saved = co_await saveVisit(self);
    if (!saved || !self || !isMounted(self.data())) {
        // The teacher stays on the pupil with the value and the note entered.
        co_return;
    }
    if (leaving) {
        self->finish(false);
    } else if (self->m_position + 1 < self->m_students.size()) {
        // The position moves before startVisit, which reads the pupil from it. With 3 pupils,
        // position 1 goes on to 2, and position 2 finishes because 2 + 1 is not below 3.
        ++self->m_position;
        self->startVisit();
    } else {
        self->finish(true);
    }
}

void QuickAssessmentGradingScreenModel::finish(bool allDone)
{
    const std::optional<qsizetype> count = allDone ? std::optional<qsizetype>(m_students.size()) : std::nullopt;
    // Emitted before the route is popped, so receivers can react while the screen is still in
    // place.
    Q_EMIT leaving();
    leaveGradingFlow(this, count);
}

}  // namespace sorvantik
