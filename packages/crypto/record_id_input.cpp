/*
 * Builds the text a record id is computed from. A named factory picks the kind string and the
 * order of its parts, and the private constructor appends them to a fixed prefix, each with its
 * own length. The text depends on nothing but the arguments, so a changed kind string, part order
 * or number format gives the same record a different text.
 */
#include "packages/crypto/record_id_input.h"

namespace sorvantik {

namespace {

// An empty part still leaves a mark, "|0:", so a missing text and an absent part never read alike.
void appendPrefixed(QString& text, const QString& part)
{
    text += QLatin1Char('|') + QString::number(part.size()) + QLatin1Char(':') + part;
}

// QString::number ignores the locale: plain digits with no grouping, the same on each machine.
QString number(qint64 value)
{
    return QString::number(value);
}

}  // namespace

// schoolYear("2024/25") gives "sorvantik:id:v1|11:school_year|7:2024/25".
RecordIdInput::RecordIdInput(const QString& kind, const QStringList& parts)
    : m_text(QStringLiteral("sorvantik:id:v1"))
{
    appendPrefixed(m_text, kind);
    for (const QString& part : parts) {
        appendPrefixed(m_text, part);
    }
}

RecordIdInput RecordIdInput::timegridSlot(qint64 period)
{
    return {QStringLiteral("timegrid_slot"), {number(period)}};
}

RecordIdInput RecordIdInput::schoolYear(const QString& label)
{
    return {QStringLiteral("school_year"), {label}};
}

RecordIdInput RecordIdInput::untisMapping(const QString& classId, qint64 untisClassId, qint64 untisSubjectId)
{
    return {QStringLiteral("untis_mapping"), {classId, number(untisClassId), number(untisSubjectId)}};
}

RecordIdInput RecordIdInput::gradeAssessment(const QString& studentId, const QString& assessmentId)
{
    return {QStringLiteral("grade_assessment"), {studentId, assessmentId}};
}

RecordIdInput RecordIdInput::dailyStatus(const QString& studentId, const QString& day)
{
    return {QStringLiteral("daily_status"), {studentId, day}};
}

// Takes the same parts as dailyStatus; only the kind keeps the two texts apart.
RecordIdInput RecordIdInput::dailyParticipation(const QString& studentId, const QString& day)
{
    return {QStringLiteral("daily_participation"), {studentId, day}};
}

RecordIdInput RecordIdInput::gradeOverride(const QString& overrideKind, const QString& scope, const QString& studentId)
{
    return {QStringLiteral("grade_override"), {overrideKind, scope, studentId}};
}

RecordIdInput RecordIdInput::holidaySuppressed(const QString& firstDay, const QString& lastDay)
{
    return {QStringLiteral("holiday_suppressed"), {firstDay, lastDay}};
}

RecordIdInput RecordIdInput::studentEvent(const QString& studentId, const QString& day, const QString& eventType)
{
    return {QStringLiteral("student_event"), {studentId, day, eventType}};
}

RecordIdInput RecordIdInput::untisLesson(const QString& day, const QString& startTime, const QString& endTime,
                                         qint64 firstClassUntisId, qint64 firstSubjectUntisId,
                                         std::optional<qint64> lessonUntisId)
{
    // "null" cannot equal a number's text, so a lesson without a period id stays distinct from one
    // with id 0.
    return {QStringLiteral("untis_lesson"),
            {day, startTime, endTime, number(firstClassUntisId), number(firstSubjectUntisId),
             lessonUntisId ? number(*lessonUntisId) : QStringLiteral("null")}};
}

}  // namespace sorvantik
