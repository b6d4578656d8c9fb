#pragma once

#include "packages/class_register/grades/class_day.h"
#include "packages/class_register/grades/coverage_mark.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// How far the recording of a class day has got.
enum class CoverageStatus { open, started, done };

// How many students of each class have something recorded on each day, against the class sizes.
class WeekCoverage
{
public:
    WeekCoverage() = default;
    // A student with several marks on one day counts once.
    static WeekCoverage from(const QHash<QString, int>& classSizes, const QList<CoverageMark>& marks);

    const QHash<QString, int>& classSizes() const { return m_classSizes; }
    const QHash<ClassDay, int>& recordedCounts() const { return m_recordedCounts; }
    // 0 for an unknown class.
    int classSize(const QString& classId) const { return m_classSizes.value(classId, 0); }
    int recordedCount(const QString& classId, CalendarDay day) const
    {
        return m_recordedCounts.value(ClassDay{classId, day}, 0);
    }
    // None for a day after today and for a class without students.
    std::optional<CoverageStatus> statusFor(const QString& classId, CalendarDay day, CalendarDay today) const;

    friend bool operator==(const WeekCoverage&, const WeekCoverage&) = default;

private:
    QHash<QString, int> m_classSizes;
    QHash<ClassDay, int> m_recordedCounts;
};

}  // namespace sorvantik
