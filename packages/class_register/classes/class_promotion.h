#pragma once

#include "packages/class_register/classes/school_class_entity.h"

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace sorvantik {

// What a promotion takes into new classes besides the students and the class settings.
struct PromotionOptions
{
    bool checklists = true;
    // Seat positions and room elements.
    bool seating = true;

    friend bool operator==(const PromotionOptions&, const PromotionOptions&) = default;
};

// A class of the target year that receives the students.
struct ExistingClass
{
    QString id;
    QString name;

    friend bool operator==(const ExistingClass&, const ExistingClass&) = default;
};

// A class to be created in the target year.
struct NewClass
{
    QString schoolYear;

    friend bool operator==(const NewClass&, const NewClass&) = default;
};

using PromotionTarget = std::variant<ExistingClass, NewClass>;

struct ClassPromotion
{
    SchoolClassEntity source;
    // Trimmed.
    QString newName;
    PromotionTarget target;

    friend bool operator==(const ClassPromotion&, const ClassPromotion&) = default;
};

// One class to take over and the name it is to bear in the target year (untrimmed, as typed).
struct PromotionRequest
{
    QString newName;
    SchoolClassEntity source;
};

struct NothingSelected
{
    friend bool operator==(const NothingSelected&, const NothingSelected&) = default;
};
struct SourceInTargetYear
{
    QString sourceId;
    friend bool operator==(const SourceInTargetYear&, const SourceInTargetYear&) = default;
};
struct EmptyName
{
    QString sourceId;
    friend bool operator==(const EmptyName&, const EmptyName&) = default;
};
// Rows whose names are one name by textMatchKey: the first row's trimmed name, every row's source.
struct DuplicateName
{
    QString name;
    QStringList sourceIds;
    friend bool operator==(const DuplicateName&, const DuplicateName&) = default;
};
using PromotionPlanError = std::variant<NothingSelected, SourceInTargetYear, EmptyName, DuplicateName>;

struct PromotionPlan;
struct PlanReady;
struct PlanInvalid
{
    // Never empty, in the order the rows were checked.
    std::vector<PromotionPlanError> errors;
    friend bool operator==(const PlanInvalid&, const PlanInvalid&) = default;
};

struct PromotionPlan
{
    QString targetYear;
    std::vector<ClassPromotion> promotions;
    PromotionOptions options;

    // Checks the rows against each other and the target year, then pours each row into the
    // target year's class of the same name (by textMatchKey), else into a new class.
    static std::variant<PlanReady, PlanInvalid> build(const QList<SchoolClassEntity>& allClasses,
                                                      PromotionOptions options,
                                                      const std::vector<PromotionRequest>& rows,
                                                      const QString& targetYear);

    friend bool operator==(const PromotionPlan&, const PromotionPlan&) = default;
};

struct PlanReady
{
    PromotionPlan plan;
    friend bool operator==(const PlanReady&, const PlanReady&) = default;
};

using PromotionPlanResult = std::variant<PlanReady, PlanInvalid>;

// The name a class is proposed under in the next year: its leading number one higher (5a: 6a,
// 09b: 10b); a name without one, or with more digits than a 64-bit number holds, unchanged.
QString successorName(const QString& name);

// What a promotion wrote, each list in plan order.
struct PromotionReceipt
{
    QString targetYear;
    QStringList createdClassIds;
    QStringList receivingClassIds;

    qsizetype classCount() const { return createdClassIds.size() + receivingClassIds.size(); }

    friend bool operator==(const PromotionReceipt&, const PromotionReceipt&) = default;
};

}  // namespace sorvantik
