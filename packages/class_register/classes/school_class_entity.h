#pragma once

#include "packages/core/grading/grading_config.h"
#include "packages/core/grading/grading_system.h"
#include "packages/core/time/instant.h"
#include "packages/core/grading/weight_split.h"

#include <QString>

#include <optional>

namespace sorvantik {

// A class of the teacher's account as every subsystem reads it. The weights are kept as stored;
// readers that compute with them use the clamped splits.
struct SchoolClassEntity
{
    QString id;
    QString name;
    std::optional<QString> subject;
    // The school-year label "NN/NN".
    QString schoolYear;
    int semester1OralWeight = 50;
    int semester2OralWeight = 50;
    int semester1Weight = 50;
    GradingSystemPtr examGradingSystem;
    GradingSystemPtr participationSystem;
    // Seating room preset code; none means the default room.
    std::optional<QString> roomSize;
    // Hue in degrees 0 to 359; none means the theme's accent colour.
    std::optional<int> color;
    Instant updatedAt;

    WeightSplit semester1OralSplit() const { return WeightSplit::clamped(semester1OralWeight); }
    WeightSplit semester2OralSplit() const { return WeightSplit::clamped(semester2OralWeight); }
    WeightSplit semesterSplit() const { return WeightSplit::clamped(semester1Weight); }
    GradingConfig grading() const;

    // Grading systems compare by id.
    friend bool operator==(const SchoolClassEntity& a, const SchoolClassEntity& b);
};

size_t qHash(const SchoolClassEntity& entity, size_t seed = 0);

}  // namespace sorvantik
