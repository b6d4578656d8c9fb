#pragma once

#include "packages/core/time/instant.h"

#include <QString>

namespace sorvantik {

// A named tick column of a class. A hidden one stays, but is not shown.
struct ChecklistEntity
{
    QString id;
    QString name;
    bool hidden = false;
    Instant updatedAt;

    friend bool operator==(const ChecklistEntity&, const ChecklistEntity&) = default;
};

// One student's tick in one checklist; a student without a stored tick is not ticked.
struct ChecklistStateEntity
{
    QString checklistId;
    QString studentId;
    bool checked = false;

    friend bool operator==(const ChecklistStateEntity&, const ChecklistStateEntity&) = default;
};

}  // namespace sorvantik
