/*
 * Turns an import finding into one line of text for its kind, with a question mark standing in for
 * a missing lesson type or id.
 */
#include "packages/webuntis/untis_import_finding.h"

namespace sorvantik {

namespace {

// Has one overload for each alternative of UntisImportFinding. std::visit needs them all, so a new
// alternative without an overload here does not compile.
struct FindingText
{
    QString operator()(const UntisOffGridLesson& f) const
    {
        return QStringLiteral("UntisOffGridLesson(") + f.day.toIso() + u' ' + f.span.label() + QStringLiteral(", ")
               + f.lessonType.value_or(QStringLiteral("?")) + u')';
    }
    QString operator()(const UntisIncompleteRow& f) const
    {
        return QStringLiteral("UntisIncompleteRow(") + f.id.value_or(QStringLiteral("?")) + u')';
    }
    QString operator()(const UntisTimegridUnitSkipped& f) const
    {
        // Day 1, period 2 begins "UntisTimegridUnitSkipped(Tag 1, 2.: ", followed by the fault's
        // text; the day stays a number because the finding holds no date.
        return QStringLiteral("UntisTimegridUnitSkipped(Tag ") + QString::number(f.day) + QStringLiteral(", ")
               + QString::number(f.period) + QStringLiteral(".: ") + toString(f.fault) + u')';
    }
    QString operator()(const UntisTimegridDuplicatePeriod& f) const
    {
        return QStringLiteral("UntisTimegridDuplicatePeriod(Tag ") + QString::number(f.day) + QStringLiteral(", ")
               + QString::number(f.period) + QStringLiteral(".)");
    }
    QString operator()(const UntisTimegridDayRenumbered& f) const
    {
        return QStringLiteral("UntisTimegridDayRenumbered(Tag ") + QString::number(f.day) + u')';
    }
};

}  // namespace

QString toString(const UntisImportFinding& finding)
{
    return std::visit(FindingText{}, finding);
}

}  // namespace sorvantik
