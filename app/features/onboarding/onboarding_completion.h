#pragma once

#include "app/features/onboarding/onboarding_limits.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/async/session_life.h"
#include "packages/core/async/write_outcome.h"
#include "packages/injection/provider.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace sorvantik {

class Container;
class OnboardingStore;
class UserApi;

// The viewed school year after the completion.
struct YearSwitchNotNeeded
{
};
struct YearSwitched
{
};
struct YearSwitchFailed
{
    WriteOutcome<CalendarDay> outcome;
};
using YearSwitch = std::variant<YearSwitchNotNeeded, YearSwitched, YearSwitchFailed>;

// Where a completion stopped: the server's flag could not be set, or a later step threw.
enum class AbortStage { serverFlag, unexpected };

struct CompletionFinished
{
    // None when the region was not written.
    std::optional<WriteOutcome<>> region;
    YearSwitch yearSwitch;
    WriteOutcome<> holidays;
};
struct CompletionAborted
{
    AbortStage stage;
};
struct CompletionSessionEnded
{
};
using CompletionResult = std::variant<CompletionFinished, CompletionAborted, CompletionSessionEnded>;

// The writes of the first-run wizard inside one session. Shows nothing itself: the wizard reports
// the results. Every step checks that the session that began the work still lives.
class OnboardingCompletion
{
public:
    OnboardingCompletion(std::shared_ptr<Container> session, std::shared_ptr<SessionLife> life,
                         std::shared_ptr<UserApi> userApi, std::shared_ptr<OnboardingStore> store,
                         LimitTimerFactory timers);

    // Region, then the default exam system, then the participation system; stops at the first
    // outcome that is not WriteOk. A write over its limit ends as a WriteFailure holding the time-out.
    QCoro::Task<WriteOutcome<>> saveGradingPreferences(QString country, QString examSystem, QString participationSystem,
                                                       QString region);
    // The server's flag first, then the local one; then region, viewed year, the current year's
    // holidays and a synchronisation.
    QCoro::Task<CompletionResult> complete(QString country, std::optional<QString> importedYear, QString region,
                                           bool applyRegion);

private:
    bool alive() const { return m_life && m_life->alive(); }

    std::shared_ptr<Container> m_session;
    std::shared_ptr<SessionLife> m_life;
    std::shared_ptr<UserApi> m_userApi;
    std::shared_ptr<OnboardingStore> m_store;
    LimitTimerFactory m_timers;
};

using OnboardingCompletionFactory = std::function<std::shared_ptr<OnboardingCompletion>(std::shared_ptr<Container>)>;

// Read in the root container: the session's life from the given container, the account
// endpoints, the onboarding flag and the timers from the reading one.
extern const Provider<OnboardingCompletionFactory> onboardingCompletionFactoryProvider;

// The label of today's school year in the country's default bounds.
QString currentSchoolYearLabel(const QString& country, CalendarDay today);

}  // namespace sorvantik
