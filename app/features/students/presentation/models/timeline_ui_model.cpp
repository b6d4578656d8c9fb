/*
 * Answers the questions that are common to all kinds of history entry: its day, its row key and
 * its hash. Each answer visits the variant and reads the payload of the kind it holds. The hash of
 * a day builds on the hashes of its entries.
 */
#include "app/features/students/presentation/models/timeline_ui_model.h"

#include <QHashFunctions>

namespace sorvantik {

namespace {

// Joins several lambdas into one visitor. Without a catch-all lambda, a kind added to the variant
// stops each visit here from compiling until it is handled.
template<class... Ts>
struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

TimelineEntryUIModel::TimelineEntryUIModel(Kind kind)
    : m_kind(std::move(kind))
{
}

CalendarDay TimelineEntryUIModel::date() const
{
    return std::visit(Overloaded{[](const GradeTimelineEntry& entry) { return entry.grade.date; },
                                 [](const EventTimelineEntry& entry) { return entry.event.event.date; },
                                 [](const DailyStudentStatusTimelineEntry& entry) { return entry.status.date; }},
                      m_kind);
}

QString TimelineEntryUIModel::key() const
{
    // The prefix keeps ids of different kinds apart: a grade and a status that both have id "7"
    // become "grade_7" and "status_7".
    return std::visit(
        Overloaded{
            [](const GradeTimelineEntry& entry) { return QStringLiteral("grade_") + entry.grade.id; },
            [](const EventTimelineEntry& entry) { return QStringLiteral("event_") + entry.event.event.id; },
            [](const DailyStudentStatusTimelineEntry& entry) { return QStringLiteral("status_") + entry.status.id; }},
        m_kind);
}

size_t qHash(const TimelineEntryUIModel& entry, size_t seed)
{
    const size_t payload =
        std::visit(Overloaded{[](const GradeTimelineEntry& kind) { return qHash(kind.grade); },
                              [](const EventTimelineEntry& kind) { return qHash(kind.event); },
                              [](const DailyStudentStatusTimelineEntry& kind) { return qHash(kind.status); }},
                   entry.kind());
    // The date comes from the payload, so equal entries still get equal hashes for the same seed.
    return qHashMulti(seed, entry.kind().index(), payload, entry.date().epochDays());
}

size_t qHash(const TimelineDayUIModel& day, size_t seed)
{
    return qHashMulti(seed, day.date.epochDays(), qHashRange(day.entries.begin(), day.entries.end()));
}

}  // namespace sorvantik
