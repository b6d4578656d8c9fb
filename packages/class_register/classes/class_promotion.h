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

struct PromotionPlan
{
    QString targetYear;
    std::vector<ClassPromotion> promotions;
    PromotionOptions options;

    friend bool operator==(const PromotionPlan&, const PromotionPlan&) = default;
};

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
