/*
 * In-memory repositories for grades, assessments and overrides, with which a test controls when a
 * write finishes and whether it fails. The write methods join their arguments with spaces and hand
 * the line to RecordingWrites::write, which waits, fails or records in that order, so only a write
 * that succeeded leaves a line. Grades and assessments of a class come from hashes the test fills;
 * the remaining reads and the watch methods give empty results.
 */
#pragma once

#include "packages/class_register/grades/ports/i_assessment_repository.h"
#include "packages/class_register/grades/ports/i_grade_override_repository.h"
#include "packages/class_register/grades/ports/i_grade_repository.h"

#include <QCoroTimer>
#include <QHash>
#include <QStringList>

#include <chrono>
#include <coroutine>
#include <exception>
#include <utility>
#include <vector>

// Repositories that record every write as one line of text. A write first awaits the gate
// (when set), then throws the set error (when set). Reads return copies: QCoro moves from a
// non-const lvalue given to co_return; with suspendReads they first return to the event loop,
// as the database's reads do.
namespace sorvantik::gradetest {

// Holds the writes that wait on it until the test opens it. Awaited through wait(): QCoro
// copies an awaitable given to co_await as an lvalue, so the gate itself is never awaited.
class WriteGate
{
public:
    // Returns a fresh awaiter that holds only a pointer to the gate. QCoro may copy or move it
    // freely, and each copy still registers with the same gate. The gate must outlive the writes
    // that wait on it.
    auto wait()
    {
        struct Awaiter
        {
            WriteGate* gate;
            // With the gate already open the write goes on without suspending.
            bool await_ready() const noexcept { return gate->m_open; }
            void await_suspend(std::coroutine_handle<> waiter) { gate->m_waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }
    void open()
    {
        // Set before anything is resumed, so that a write started by a resumed coroutine passes
        // the gate instead of joining a list that nobody would resume.
        m_open = true;
        // Takes the list out of the member first, so the loop stays valid even if a resumed
        // coroutine comes back to the gate. Writes resume in the order they arrived, within this
        // call.
        for (auto waiter : std::exchange(m_waiters, {})) {
            waiter.resume();
        }
    }

private:
    bool m_open = false;
    // Not owned: the gate resumes these coroutines but never destroys them.
    std::vector<std::coroutine_handle<>> m_waiters;
};

class RecordingWrites
{
public:
    QStringList writes;
    // Not owned, and null lets writes run without waiting.
    WriteGate* gate = nullptr;
    // Stays set after it was thrown, so every later write fails too until the test replaces or
    // clears it.
    std::exception_ptr error;

protected:
    // Takes the line by value, so the coroutine keeps its own copy. A reference to the caller's
    // temporary would dangle once the write is held at the gate.
    QCoro::Task<void> write(QString line)
    {
        if (gate) {
            co_await gate->wait();
        }
        // Looked at only after the gate has opened, so a test can still set the error while the
        // write is held.
        if (error) {
            std::rethrow_exception(error);
        }
        writes.append(line);
    }
};

inline QCoro::Task<void> pauseIf(bool suspend)
{
    if (suspend) {
        // Even this short timer needs a running event loop to fire, so a read that pauses cannot
        // finish within the call that started it.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await std::move(pause);
    }
}

// Keeps an absent note apart from an empty one, which stays empty and shows up as two spaces in a
// row.
inline QString orNone(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("<none>"));
}

inline QString orNone(const std::optional<Decimal>& value)
{
    return value ? value->toString() : QStringLiteral("<none>");
}

class RecordingGradeRepository : public IGradeRepository, public RecordingWrites
{
public:
    QHash<QString, QList<GradeEntity>> gradesByClass;
    // Filled before the pause, in the order of the calls; a class that is read twice appears
    // twice.
    QStringList readClasses;
    bool suspendReads = false;

    QCoro::Task<void> addGrade(QString assessmentId, std::optional<QString> note, QString studentId,
                               std::optional<Decimal> value) override
    {
        // Not a coroutine itself: the line is complete before the write starts, and the caller
        // gets the task of write() directly. A save gives, for example, addGrade a1 gut s1 2.5.
        return write(QStringList{"addGrade", assessmentId, orNone(note), studentId, orNone(value)}.join(u' '));
    }
    QCoro::Task<void> deleteAssessmentGrade(QString assessmentId, QString studentId) override
    {
        return write(QStringList{"deleteAssessmentGrade", assessmentId, studentId}.join(u' '));
    }
    QCoro::Task<QList<GradeEntity>> getGradesForClass(QString classId) override
    {
        readClasses.append(classId);
        auto pause = pauseIf(suspendReads);
        co_await std::move(pause);
        // A class the test did not fill in yields an empty list.
        co_return QList(gradesByClass.value(classId));
    }
    QCoro::Task<QList<GradeEntity>> getGradesForStudents(QStringList) override { co_return {}; }
    Stream<QList<GradeEntity>> watchGradesForStudents(QStringList) override { return {}; }
    Stream<WeekCoverage> watchCoverage(DaySpan) override { return {}; }
};

class RecordingAssessmentRepository : public IAssessmentRepository, public RecordingWrites
{
public:
    QHash<QString, QList<AssessmentEntity>> assessmentsByClass;
    bool suspendReads = false;

    QCoro::Task<void> addAssessment(QString classId, QString name, AssessmentType type, int semester, CalendarDay date,
                                    Decimal weight) override
    {
        return write(QStringList{"addAssessment", classId, name, toWire(type), QString::number(semester), date.toIso(),
                                 weight.toString()}
                         .join(u' '));
    }
    QCoro::Task<void> updateAssessment(std::optional<CalendarDay> date, AssessmentEntity existing, QString name,
                                       int semester, AssessmentType type, Decimal weight) override
    {
        // Of the existing assessment only the id is recorded; the other parts are the new values,
        // so the line does not show what they replace.
        return write(QStringList{"updateAssessment", date ? date->toIso() : QStringLiteral("<none>"), existing.id, name,
                                 QString::number(semester), toWire(type), weight.toString()}
                         .join(u' '));
    }
    QCoro::Task<void> deleteAssessment(AssessmentEntity existing) override
    {
        return write(QStringLiteral("deleteAssessment ") + existing.id);
    }
    QCoro::Task<QList<AssessmentEntity>> getAssessmentsForClass(QString classId) override
    {
        auto pause = pauseIf(suspendReads);
        co_await std::move(pause);
        co_return QList(assessmentsByClass.value(classId));
    }
    Stream<QList<AssessmentEntity>> watchAssessmentsForClass(QString) override { return {}; }
};

class RecordingGradeOverrideRepository : public IGradeOverrideRepository, public RecordingWrites
{
public:
    QCoro::Task<void> setOverride(QString gradingSystemId, GradeOverrideKind kind, std::optional<QString> note,
                                  GradeScope scope, QString studentId, Decimal value) override
    {
        // The order follows the parameters, with the student after the scope and the value last.
        // Tests compare the whole line, so changing it breaks their expectations.
        return write(QStringList{"setOverride", gradingSystemId, toWire(kind), orNone(note), toWire(scope), studentId,
                                 value.toString()}
                         .join(u' '));
    }
    QCoro::Task<void> removeOverride(GradeOverrideKind kind, GradeScope scope, QString studentId) override
    {
        return write(QStringList{"removeOverride", toWire(kind), toWire(scope), studentId}.join(u' '));
    }
    QCoro::Task<QList<GradeOverrideEntity>> getOverridesForClass(QString) override { co_return {}; }
    Stream<QList<GradeOverrideEntity>> watchOverridesForClass(QString) override { return {}; }
    Stream<QList<GradeOverrideEntity>> watchOverridesForStudents(QStringList) override { return {}; }
};

}  // namespace sorvantik::gradetest
