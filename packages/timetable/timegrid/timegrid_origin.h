#pragma once

#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace sorvantik {

// The school's grid as fetched, with a one-line summary of what was not taken over.
struct TimegridFetched
{
    TimegridUnitList units;
    std::optional<QString> summary;

    // Equal when the unit lists hold equal units (a missing list counts as empty).
    friend bool operator==(const TimegridFetched& a, const TimegridFetched& b)
    {
        static const std::vector<TimegridUnitEntity> none;
        return a.summary == b.summary && (a.units ? *a.units : none) == (b.units ? *b.units : none);
    }
};

// The fetch was refused; reason is shown to the teacher as it stands.
struct TimegridFetchDeclined
{
    QString reason;

    friend bool operator==(const TimegridFetchDeclined&, const TimegridFetchDeclined&) = default;
};

using TimegridFetchOutcome = std::variant<TimegridFetched, TimegridFetchDeclined>;

// The grid is the teacher's own; the editor offers no import.
struct TimegridOwn
{
    friend bool operator==(const TimegridOwn&, const TimegridOwn&) = default;
};

// The editor may load the school's grid through fetch.
struct TimegridFetchable
{
    std::function<QCoro::Task<TimegridFetchOutcome>()> fetch;
};

using TimegridOrigin = std::variant<TimegridOwn, TimegridFetchable>;

}  // namespace sorvantik
