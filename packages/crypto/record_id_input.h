#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sorvantik {

// The canonical input of a deterministic record id: "sorvantik:id:v1", then the kind and each
// part as "|" + length in UTF-16 code units + ":" + text. The prefixes keep any part contents
// (bars, colons, empty parts) unambiguous.
class RecordIdInput
{
public:
    static RecordIdInput timegridSlot(qint64 period);
    static RecordIdInput schoolYear(const QString& label);
    static RecordIdInput untisMapping(const QString& classId, qint64 untisClassId, qint64 untisSubjectId);
    static RecordIdInput gradeAssessment(const QString& studentId, const QString& assessmentId);
    // Days are "YYYY-MM-DD".
    static RecordIdInput dailyStatus(const QString& studentId, const QString& day);
    static RecordIdInput dailyParticipation(const QString& studentId, const QString& day);
    static RecordIdInput gradeOverride(const QString& overrideKind, const QString& scope, const QString& studentId);
    static RecordIdInput holidaySuppressed(const QString& firstDay, const QString& lastDay);
    static RecordIdInput studentEvent(const QString& studentId, const QString& day, const QString& eventType);
    // Times are "HH:MM"; a lesson without class or subject passes 0 for it, one without its
    // WebUntis period id none ("null").
    static RecordIdInput untisLesson(const QString& day, const QString& startTime, const QString& endTime,
                                     qint64 firstClassUntisId, qint64 firstSubjectUntisId,
                                     std::optional<qint64> lessonUntisId);

    const QString& text() const noexcept { return m_text; }

private:
    RecordIdInput(const QString& kind, const QStringList& parts);

    QString m_text;
};

}  // namespace sorvantik
