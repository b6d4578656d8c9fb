/*
 * Carries out the wizard's writes against one session: the grading preferences first, and later
 * the completion that sets the flags, switches the viewed year and loads holidays. Both coroutines
 * copy what they need before their first wait, so they can outlive the object that started them.
 * After its waits, complete asks whether the session is still alive and gives
 * CompletionSessionEnded if not. Failures of single later steps travel inside CompletionFinished,
 * while a failed server flag or an unexpected exception ends the run as CompletionAborted. The
 * provider at the end builds one such object per session.
 */
#include "app/features/onboarding/onboarding_completion.h"

#include "app/core/network/user_api.h"
#include "app/core/providers/api_providers.h"
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/services/onboarding_store.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "packages/core/school_year/school_year_config_set.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"

namespace sorvantik {

namespace {

// A write whose failure is thrown rather than given: the name of its step is logged with it.
QCoro::Task<WriteOutcome<>> limitedWrite(QCoro::Task<WriteOutcome<>> write, LimitTimerFactory timers, QString step)
{
    // Both handlers turn the exception into a WriteFailure, so a caller looks at one kind of
    // result and can still find the time-out inside it. They differ in the log text alone.
    try {
        WriteOutcome<> outcome = co_await withinLimit(std::move(write), onboarding_limit::write, timers, step);
        co_return outcome;
    } catch (const TimeoutException&) {
        AppLogger::debug(QStringLiteral("Onboarding-Write HÄNGT bei ") + step, LogArea::onboarding);
        co_return WriteOutcome<>(WriteFailure{std::current_exception(), StackTrace::current()});
    } catch (...) {
        AppLogger::debug(QStringLiteral("Onboarding-Write WIRFT bei ") + step, LogArea::onboarding);
        co_return WriteOutcome<>(WriteFailure{std::current_exception(), StackTrace::current()});
    }
}

}  // namespace

QString currentSchoolYearLabel(const QString& country, CalendarDay today)
{
    return SchoolYearConfigSet::forCountry(country).labelOf(today);
}

OnboardingCompletion::OnboardingCompletion(std::shared_ptr<Container> session, std::shared_ptr<SessionLife> life,
                                           std::shared_ptr<UserApi> userApi, std::shared_ptr<OnboardingStore> store,
                                           LimitTimerFactory timers)
    : m_session(std::move(session))
    , m_life(std::move(life))
    , m_userApi(std::move(userApi))
    , m_store(std::move(store))
    , m_timers(std::move(timers))
{
}

QCoro::Task<WriteOutcome<>> OnboardingCompletion::saveGradingPreferences(QString country, QString examSystem,
                                                                         QString participationSystem, QString region)
{
    const std::shared_ptr<SettingsCommands> commands = m_session->read(settingsCommandsProvider);
    const LimitTimerFactory timers = m_timers;
    // The step name moves along with the writes. Once an outcome is not WriteOk the later blocks
    // are skipped, so step still names the write that stopped the sequence when it is logged
    // below.
    QString step = QStringLiteral("updateRegion");
    WriteOutcome<> outcome = co_await limitedWrite(commands->updateRegion(country, region), timers, step);
    if (isWriteOk(outcome)) {
        step = QStringLiteral("updateSetting-exam");
        outcome = co_await limitedWrite(commands->setDefaultExamSystem(examSystem), timers, step);
    }
    if (isWriteOk(outcome)) {
        step = QStringLiteral("updateSetting-part");
        outcome = co_await limitedWrite(commands->setDefaultParticipationSystem(participationSystem), timers, step);
    }
    // An exception was logged by limitedWrite already; this also covers a WriteFailure that the
    // write returned itself.
    if (const auto* failure = std::get_if<WriteFailure>(&outcome)) {
        AppLogger::debug(QStringLiteral("Onboarding-Write WIRFT bei ") + step, LogArea::onboarding);
        Q_UNUSED(failure);
    }
    co_return outcome;
}

QCoro::Task<CompletionResult> OnboardingCompletion::complete(QString country, std::optional<QString> importedYear,
                                                             QString region, bool applyRegion)
{
    // The frame holds what it works with: the wizard may drop this object meanwhile.
    const std::shared_ptr<Container> session = m_session;
    const std::shared_ptr<SessionLife> life = m_life;
    const std::shared_ptr<UserApi> userApi = m_userApi;
    const std::shared_ptr<OnboardingStore> store = m_store;
    const LimitTimerFactory timers = m_timers;
    // A missing life counts as ended. The lambda holds its own reference, so it works without this
    // object.
    const auto ended = [life] { return !life || !life->alive(); };
    if (ended()) {
        co_return CompletionResult(CompletionSessionEnded{});
    }
    // The server's flag decides whether the rest runs: if it fails, nothing has been stored
    // locally and the wizard can try again. A time-out does not prove that the flag is unset,
    // because the request runs on after its limit.
    try {
        co_await withinLimit(userApi->completeOnboarding(), onboarding_limit::write, timers,
                             QStringLiteral("completeOnboarding"));
    } catch (...) {
        // An ended session takes precedence over the error, so no failure is reported for a
        // session that is gone.
        if (ended()) {
            co_return CompletionResult(CompletionSessionEnded{});
        }
        AppLogger::debug(QStringLiteral("Onboarding-Abschluss fehlgeschlagen"), LogArea::onboarding);
        co_return CompletionResult(CompletionAborted{AbortStage::serverFlag});
    }
    try {
        if (ended()) {
            co_return CompletionResult(CompletionSessionEnded{});
        }
        co_await store->setCompleted();
        if (ended()) {
            co_return CompletionResult(CompletionSessionEnded{});
        }
        std::optional<WriteOutcome<>> regionOutcome;
        if (applyRegion) {
            const std::shared_ptr<SettingsCommands> settings = session->read(settingsCommandsProvider);
            // This calls withinLimit directly, not limitedWrite, so a time-out goes to the outer
            // handler and aborts as unexpected. An outcome that is returned, even a failed one, is
            // kept for the result and the run continues.
            regionOutcome = co_await withinLimit(settings->updateRegion(country, region), onboarding_limit::write,
                                                 timers, QStringLiteral("updateRegion"));
            if (ended()) {
                co_return CompletionResult(CompletionSessionEnded{});
            }
        }
        const QString current = currentSchoolYearLabel(country, session->read(todayProvider));
        YearSwitch yearSwitch = YearSwitchNotNeeded{};
        // Without an imported year, or when it is the current one, the view stays. With "24/25" as
        // the current label, an imported "25/26" is switched to and an imported "24/25" is not.
        if (importedYear && *importedYear != current) {
            const std::shared_ptr<ISchoolYearViewCommands> view = session->read(schoolYearViewCommandsProvider);
            const WriteOutcome<CalendarDay> switched =
                co_await view->switchViewYear(*importedYear, YearChoiceReason::user);
            if (ended()) {
                co_return CompletionResult(CompletionSessionEnded{});
            }
            if (isWriteOk(switched)) {
                yearSwitch = YearSwitched{};
            } else {
                // The failed outcome is carried along so that the wizard can report it; the
                // completion itself goes on.
                yearSwitch = YearSwitchFailed{switched};
            }
        }
        const std::shared_ptr<HolidayCommands> holidays = session->read(holidaysCapabilityProvider).commands;
        WriteOutcome<> holidayOutcome = WriteOk<>{};
        // A time-out while loading holidays becomes a WriteFailure in the result and does not
        // abort the run. Other exceptions still reach the outer handler.
        try {
            holidayOutcome = co_await withinLimit(holidays->syncHolidays(current), onboarding_limit::write, timers,
                                                  QStringLiteral("syncHolidays"));
        } catch (const TimeoutException&) {
            holidayOutcome = WriteFailure{std::current_exception(), StackTrace::current()};
        }
        if (ended()) {
            co_return CompletionResult(CompletionSessionEnded{});
        }
        const std::shared_ptr<SyncOrchestrator> sync = session->read(syncServiceProvider);
        // The synchronisation has no limit of its own here, and its result does not appear in
        // CompletionFinished. If it throws, the run ends as unexpected although the flags are
        // already set.
        co_await sync->performSync();
        if (ended()) {
            co_return CompletionResult(CompletionSessionEnded{});
        }
        co_return CompletionResult(CompletionFinished{regionOutcome, yearSwitch, holidayOutcome});
    } catch (...) {
        if (ended()) {
            co_return CompletionResult(CompletionSessionEnded{});
        }
        AppLogger::debug(QStringLiteral("Onboarding-Abschluss fehlgeschlagen"), LogArea::onboarding);
        co_return CompletionResult(CompletionAborted{AbortStage::unexpected});
    }
}

const Provider<OnboardingCompletionFactory>
    onboardingCompletionFactoryProvider(QStringLiteral("onboardingCompletionFactoryProvider"), [](Ref& ref) {
        const std::shared_ptr<UserApi> userApi = ref.watch(userApiProvider);
        const std::shared_ptr<OnboardingStore> store = ref.watch(onboardingStoreProvider);
        const LimitTimerFactory timers = ref.watch(onboardingTimersProvider);
        // The captured services are shared by the objects this factory makes, while the session
        // comes with each call. Its life is read first, because the session is moved into the new
        // object afterwards.
        return OnboardingCompletionFactory([userApi, store, timers](std::shared_ptr<Container> session) {
            const std::shared_ptr<SessionLife> life = session->read(sessionLifeProvider);
            return std::make_shared<OnboardingCompletion>(std::move(session), life, userApi, store, timers);
        });
    });

}  // namespace sorvantik
