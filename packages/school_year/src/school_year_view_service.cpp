/*
 * Keeps the viewed school year in two preferences: the encoded choice and the label of the last
 * acknowledged rollover. Switching and rolling over both load the validated years first, derive
 * the current label from today's date and then write the choice. The notice is not stored; it
 * follows from comparing the two preferences, so it appears after a rollover and ends once that
 * label is acknowledged.
 */
#include "packages/school_year/src/school_year_view_service.h"

#include "packages/school_year/school_year_rollover_policy.h"

namespace sorvantik {

// Each call holds its collaborators itself: a call may outlive this object.

namespace {

// Takes the pointer by value, so the coroutine frame keeps the store alive while the read is
// suspended.
QCoro::Task<std::optional<ActiveYearState>> readState(std::shared_ptr<ILocalPrefsStore> prefs)
{
    auto read = prefs->get(SchoolYearViewService::activeYearKey);
    const std::optional<QString> text = co_await read;
    co_return ActiveYearState::tryDecode(text);
}

}  // namespace

SchoolYearViewService::SchoolYearViewService(std::shared_ptr<ILocalPrefsStore> localPrefs,
                                             std::shared_ptr<SchoolYearBoundsService> bounds,
                                             std::function<CalendarDay()> today)
    : m_localPrefs(std::move(localPrefs))
    , m_bounds(std::move(bounds))
    , m_today(std::move(today))
{
}

Stream<std::optional<ActiveYearState>> SchoolYearViewService::watchActiveYear()
{
    // The mapping captures nothing, so the stream does not depend on this object's lifetime.
    return m_localPrefs->watch(activeYearKey).map([](const std::optional<QString>& text) {
        return ActiveYearState::tryDecode(text);
    });
}

QCoro::Task<std::optional<ActiveYearState>> SchoolYearViewService::readActiveYear()
{
    auto read = readState(m_localPrefs);
    co_return co_await read;
}

QCoro::Task<std::optional<QString>> SchoolYearViewService::pendingRolloverNotice()
{
    const std::shared_ptr<ILocalPrefsStore> prefs = m_localPrefs;
    auto reading = readState(prefs);
    const std::optional<ActiveYearState> state = co_await reading;
    auto readAck = prefs->get(rolloverAckKey);
    const std::optional<QString> ack = co_await readAck;
    // True only when a state is present, so state->label can be read without a further check.
    if (SchoolYearRolloverPolicy::needsAcknowledgement(ack, state)) {
        co_return state->label;
    }
    co_return std::nullopt;
}

QCoro::Task<CalendarDay> SchoolYearViewService::setYear(QString label, YearChoiceReason reason)
{
    const std::shared_ptr<ILocalPrefsStore> prefs = m_localPrefs;
    const std::shared_ptr<SchoolYearBoundsService> bounds = m_bounds;
    const std::function<CalendarDay()> today = m_today;
    auto readSet = bounds->readConfigSet();
    const SchoolYearConfigSet set = co_await readSet;
    // The day is taken once, after the wait, so the current label and the returned anchor rest on
    // the same date.
    const CalendarDay day = today();
    const QString current = set.labelOf(day);
    // The year is resolved before the choice is stored: a text that is no label stores nothing.
    const SchoolYear year = set.of(label);
    // The current label is stored with a user or automatic choice, and pendingRollover later
    // compares against it: 23/24 picked during 25/26 stays until the current year changes. A
    // forced choice carries no such label, so a forced older year is moved on at the next rollover
    // check.
    const ActiveYearState state = reason == YearChoiceReason::user ? ActiveYearState::byUser(label, current)
                                  : reason == YearChoiceReason::automatic
                                      ? ActiveYearState::byAutomation(label, current)
                                      : ActiveYearState::forced(label);
    auto storing = prefs->set(activeYearKey, state.encode());
    co_await storing;
    // On 10 Sep 2025 a switch to 25/26 gives that same day, while a switch to 23/24 gives 1 Aug
    // 2023 under the default bounds.
    co_return year.viewAnchor(day);
}

QCoro::Task<std::optional<QString>> SchoolYearViewService::rolloverIfDue()
{
    const std::shared_ptr<ILocalPrefsStore> prefs = m_localPrefs;
    const std::shared_ptr<SchoolYearBoundsService> bounds = m_bounds;
    const std::function<CalendarDay()> today = m_today;
    auto readSet = bounds->readConfigSet();
    const SchoolYearConfigSet set = co_await readSet;
    auto reading = readState(prefs);
    const std::optional<ActiveYearState> state = co_await reading;
    const QString current = set.labelOf(today());
    const std::optional<QString> target = SchoolYearRolloverPolicy::pendingRollover(current, state);
    if (target) {
        // The target is the current label, so it is stored both as the year and as the year of the
        // decision. A second call then finds the current year chosen and returns none.
        auto storing = prefs->set(activeYearKey, ActiveYearState::byAutomation(*target, current).encode());
        co_await storing;
    }
    co_return target;
}

QCoro::Task<void> SchoolYearViewService::acknowledgeRollover(QString label)
{
    const std::shared_ptr<ILocalPrefsStore> prefs = m_localPrefs;
    // The label is stored rather than a flag, so an acknowledgement of 25/26 does not silence the
    // notice for 26/27.
    auto storing = prefs->set(rolloverAckKey, label);
    co_await storing;
}

}  // namespace sorvantik
