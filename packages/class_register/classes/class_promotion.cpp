/*
 * Proposes next year's class names and turns the selected rows into a promotion plan, without
 * storing anything. PromotionPlan::build first collects the problems of all rows, and matches rows
 * to classes of the target year when there are none. Both passes compare names by textMatchKey, so
 * two rows that pass the duplicate check cannot end in the same existing class.
 */
#include "packages/class_register/classes/class_promotion.h"

#include "packages/core/text/text_match.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace sorvantik {

QString successorName(const QString& name)
{
    const QString trimmed = name.trimmed();
    qsizetype digits = 0;
    // ASCII digits only: other scripts' digits do not count as a class number.
    while (digits < trimmed.size() && trimmed[digits] >= u'0' && trimmed[digits] <= u'9') {
        ++digits;
    }
    // The rest is one line: a name with a line break after the number has no successor.
    const auto lineBreak = [](QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); };
    if (digits == 0 || std::any_of(trimmed.cbegin() + digits, trimmed.cend(), lineBreak)) {
        return name;
    }
    const QByteArray number = trimmed.left(digits).toLatin1();
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(number.constData(), number.constData() + number.size(), value);
    // Too many digits for 64 bits end in an error here; the largest value is turned away as well,
    // since adding one would wrap to 0.
    if (error != std::errc() || end != number.constData() + number.size()
        || value == std::numeric_limits<std::uint64_t>::max()) {
        return name;
    }
    // For " 09b " the number is 9 and the result "10b": the leading zero and the outer blanks are
    // dropped, whereas the early returns give the name back untrimmed.
    return QString::number(value + 1) + trimmed.mid(digits);
}

PromotionPlanResult PromotionPlan::build(const QList<SchoolClassEntity>& allClasses, PromotionOptions options,
                                         const std::vector<PromotionRequest>& rows, const QString& targetYear)
{
    if (rows.empty()) {
        return PlanInvalid{{NothingSelected{}}};
    }
    std::vector<PromotionPlanError> errors;
    // Rows by name key, the groups in the order they were first met.
    QStringList keyOrder;
    QHash<QString, std::vector<const PromotionRequest*>> groups;
    for (const PromotionRequest& row : rows) {
        // No continue here: the row's name is still checked, so one row can report two errors.
        if (row.source.schoolYear == targetYear) {
            errors.emplace_back(SourceInTargetYear{row.source.id});
        }
        if (row.newName.trimmed().isEmpty()) {
            errors.emplace_back(EmptyName{row.source.id});
            // Blank names stay out of the groups, otherwise several of them would also be reported
            // as duplicates.
            continue;
        }
        const QString key = textMatchKey(row.newName);
        if (!groups.contains(key)) {
            keyOrder.append(key);
        }
        // Points into rows, which is not changed while the groups are in use.
        groups[key].push_back(&row);
    }
    // Walks keyOrder because a QHash has no dependable order. Duplicates therefore follow the
    // errors of single rows.
    for (const QString& key : std::as_const(keyOrder)) {
        const std::vector<const PromotionRequest*>& group = groups[key];
        if (group.size() < 2) {
            continue;
        }
        DuplicateName duplicate{group.front()->newName.trimmed(), {}};
        for (const PromotionRequest* row : group) {
            duplicate.sourceIds.append(row->source.id);
        }
        errors.emplace_back(std::move(duplicate));
    }
    if (!errors.empty()) {
        return PlanInvalid{std::move(errors)};
    }

    QList<const SchoolClassEntity*> inTarget;
    for (const SchoolClassEntity& schoolClass : allClasses) {
        if (schoolClass.schoolYear == targetYear) {
            inTarget.append(&schoolClass);
        }
    }
    PromotionPlan plan{targetYear, {}, options};
    for (const PromotionRequest& row : rows) {
        const QString key = textMatchKey(row.newName);
        PromotionTarget target = NewClass{targetYear};
        for (const SchoolClassEntity* existing : std::as_const(inTarget)) {
            // If several classes of the target year share the key, the first in allClasses
            // receives the students.
            if (textMatchKey(existing->name) == key) {
                target = ExistingClass{existing->id, existing->name};
                break;
            }
        }
        plan.promotions.push_back(ClassPromotion{row.source, row.newName.trimmed(), std::move(target)});
    }
    return PlanReady{std::move(plan)};
}

}  // namespace sorvantik
