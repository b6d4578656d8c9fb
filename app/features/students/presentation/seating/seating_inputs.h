#pragma once

#include "app/core/providers/neighbour_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/students/seating_plan/seating_plan_state.h"
#include "app/features/students/seating_plan/student_daily_data.h"
#include "packages/class_register/classes/school_class_entity.h"
#include "packages/class_register/students/student_ui_model.h"
#include "packages/core/text/decimal_separator.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sorvantik {

// What the seating plan's views all draw from for one class: the plan, the class, its pupils, the
// ticks of its checklists and the decimal separator. Each view watches the plan and the pupils
// itself (they differ in what a new plan moves and in what a reload keeps) and the rest through
// `follow`.
struct SeatingInputs
{
    std::optional<SeatingPlanState> state;
    std::optional<SchoolClassEntity> schoolClass;
    QList<StudentUIModel> students;
    QHash<QString, bool> ticks;
    DecimalSeparator separator = DecimalSeparator::comma;

    // Watches the class, the ticks and the separator through the view's `watch` (a callable taking
    // a provider and a value callback); `changed` runs after each new value.
    template<typename Watch>
    void follow(Watch&& watch, const QString& classId, std::function<void()> changed);

    // The pupil of that id; null when the list does not hold it.
    const StudentUIModel* student(const QString& id) const;
    // Whether the pupil is ticked in the plan's selected checklist column (false without a plan).
    bool ticked(const QString& id) const;
    // The day's participation grade in the class's scale; none before the class arrived.
    std::optional<QString> todayText(const StudentDailyData& day) const;
};

template<typename Watch>
void SeatingInputs::follow(Watch&& watch, const QString& classId, std::function<void()> changed)
{
    watch(classProvider(classId), [this, changed](const AsyncValue<SchoolClassUIModel>& value) {
        if (const SchoolClassUIModel* current = value.valueOrNull()) {
            schoolClass = current->entity;
            changed();
        }
    });
    watch(checklistStatesProvider(classId), [this, changed](const QHash<QString, bool>& next) {
        ticks = next;
        changed();
    });
    watch(decimalSeparatorProvider, [this, changed](const DecimalSeparator& next) {
        separator = next;
        changed();
    });
}

}  // namespace sorvantik
