/*
 * Reduces single marks to a number of distinct students per class and day, then rates a day by
 * holding that number against the class size.
 */
#include "packages/class_register/grades/week_coverage.h"

#include <QSet>

namespace sorvantik {

size_t qHash(const ClassDay& key, size_t seed)
{
    return qHashMulti(seed, key.classId, key.day.epochDays());
}

WeekCoverage WeekCoverage::from(const QHash<QString, int>& classSizes, const QList<CoverageMark>& marks)
{
    // The set drops repeated marks of one student. A class day without marks gets no entry and
    // later reads as 0.
    QHash<ClassDay, QSet<QString>> students;
    for (const CoverageMark& mark : marks) {
        students[ClassDay{mark.classId, mark.day}].insert(mark.studentId);
    }
    WeekCoverage coverage;
    coverage.m_classSizes = classSizes;
    for (auto it = students.cbegin(); it != students.cend(); ++it) {
        coverage.m_recordedCounts.insert(it.key(), int(it.value().size()));
    }
    return coverage;
}

std::optional<CoverageStatus> WeekCoverage::statusFor(const QString& classId, CalendarDay day, CalendarDay today) const
{
    const auto size = m_classSizes.constFind(classId);
    // Today itself still gets a status.
    if (day.isAfter(today) || size == m_classSizes.cend() || size.value() <= 0) {
        return std::nullopt;
    }
    const int recorded = recordedCount(classId, day);
    if (recorded < 1) {
        return CoverageStatus::open;
    }
    // With 25 students, 1 to 24 recorded is started and 25 is done; a count above the size is done
    // as well.
    return recorded < size.value() ? CoverageStatus::started : CoverageStatus::done;
}

}  // namespace sorvantik
