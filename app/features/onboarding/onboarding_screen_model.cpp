/*
 * Drives the first-run wizard through its steps: region (0), grading systems (1), WebUntis login
 * (2) and class analysis (3). Slots check the step and the busy flag, then start a coroutine that
 * does the slow work and moves the step or reports an error. Step 3 leads through the mapping
 * dialog into finishOnboarding, which can also be reached without an import. Because the screen
 * may close during a wait, the coroutines hold a QPointer to the model and test it together with
 * shown() before they touch the display again.
 */
#include "app/features/onboarding/onboarding_screen_model.h"

#include "app/core/auth/lock_providers.h"
#include "app/core/auth/navigator.h"
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/error_text.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/school_year/providers.h"
#include "app/core/session/session_controller.h"
#include "app/core/session/session_providers.h"
#include "app/core/settings/region_queries_provider.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/mounted.h"
#include "app/core/webuntis/untis_credentials_input.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/features/classes/presentation/dialogs/class_import_mapping_dialog.h"
#include "app/features/classes/providers.h"
#include "app/features/onboarding/onboarding_completion.h"
#include "app/features/onboarding/onboarding_limits.h"
#include "app/features/settings/school_year/region_picker.h"
#include "app/shared/active_school_year/active_school_year.h"
#include "packages/core/domain_constants.h"
#include "packages/core/school_year/school_year_config.h"
#include "packages/core/school_year/school_year_label.h"
#include "packages/core/text/terminology.h"
#include "packages/injection/container.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"
#include "packages/settings/region_tables.h"

#include <QPointer>

namespace sorvantik {

namespace {

const QString kSessionExpired = QStringLiteral("Sitzung abgelaufen – bitte neu anmelden.");
const QString kSavingSlow = QStringLiteral("Speichern dauert ungewöhnlich lange – bitte erneut versuchen.");
const QString kSavingFailed = QStringLiteral("Speichern fehlgeschlagen – bitte erneut versuchen.");
const QString kFinishFailed =
    QStringLiteral("Abschluss fehlgeschlagen – bitte Internetverbindung prüfen und erneut versuchen.");

// Gives the default exam scale of a country: "AT" leads to "noten_at_1_5", "CH" to "noten_ch_1_6"
// and any other code to "noten_1_6".
QString examSystemFor(const QString& country)
{
    if (country == QStringLiteral("AT")) {
        return QStringLiteral("noten_at_1_5");
    }
    if (country == QStringLiteral("CH")) {
        return QStringLiteral("noten_ch_1_6");
    }
    return QStringLiteral("noten_1_6");
}

// Rethrows the stored exception to learn its type. The pointer must not be null, since
// std::rethrow_exception requires an exception.
bool holdsTimeout(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException&) {
        return true;
    } catch (...) {
    }
    return false;
}

bool alive(const std::shared_ptr<SessionLife>& life)
{
    return life && life->alive();
}

}  // namespace

OnboardingScreenModel::OnboardingScreenModel(QObject* parent)
    : RootScopedViewModel(parent)
{
}

OnboardingScreenModel::~OnboardingScreenModel() = default;

bool OnboardingScreenModel::shown() const
{
    return isMounted(this);
}

// Gives null when there is no root container, no session, or the read throws. Callers treat these
// cases alike, mostly as an expired session. They keep the returned pointer for their whole run,
// so later steps work on the session they began with.
std::shared_ptr<Container> OnboardingScreenModel::sessionAtStart() const
{
    Container* root = container();
    if (root == nullptr) {
        return nullptr;
    }
    try {
        return root->read(sessionControllerProvider);
    } catch (...) {
        return nullptr;
    }
}

CalendarDay OnboardingScreenModel::today() const
{
    Container* root = container();
    // Without a root container the device's own date stands in for the provided one.
    return root != nullptr ? root->read(todayProvider) : CalendarDay::fromDate(QDate::currentDate());
}

void OnboardingScreenModel::setStep(int step)
{
    // The signal is sent on a real change alone, so setting the same value again is harmless. The
    // other setters follow the same pattern.
    if (m_step != step) {
        m_step = step;
        Q_EMIT stepChanged();
    }
}

void OnboardingScreenModel::setBusy(bool busy)
{
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}

void OnboardingScreenModel::setAnalysis(QString error, std::optional<AnalysisHint> hint)
{
    // Error and hint are replaced together under one signal, so the view does not see a new error
    // beside an old hint. Passing an empty text and no hint brings back the waiting look.
    m_analysisError = std::move(error);
    m_hint = std::move(hint);
    Q_EMIT analysisChanged();
}

// Step 0 ------------------------------------------------------------------------------------

QString OnboardingScreenModel::welcomeGlyph() const
{
    return iconText(materialIcon<"celebration">());
}

QString OnboardingScreenModel::welcomeText() const
{
    return QStringLiteral("Damit dein Stundenplan und die Feiertage automatisch stimmen, wähle bitte dein Land und "
                          "deine Region aus.");
}

QStringList OnboardingScreenModel::countryNames() const
{
    QStringList names;
    for (const RegionName& country : RegionTables::countries()) {
        names.append(country.name);
    }
    return names;
}

// Gives the row of the chosen country in the same table that countryNames lists, or -1 when the
// code is not in it.
int OnboardingScreenModel::countryIndex() const
{
    const QList<RegionName>& countries = RegionTables::countries();
    for (qsizetype i = 0; i < countries.size(); ++i) {
        if (countries[i].code == m_country) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QStringList OnboardingScreenModel::regionNames() const
{
    QStringList names;
    for (const RegionName& region : RegionTables::regionsOf(m_country)) {
        names.append(region.name);
    }
    return names;
}

int OnboardingScreenModel::regionIndex() const
{
    // Searches the regions of the current country, so the result is valid just for the list
    // regionNames gives for that same country.
    const QList<RegionName>& regions = RegionTables::regionsOf(m_country);
    for (qsizetype i = 0; i < regions.size(); ++i) {
        if (regions[i].code == m_region) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void OnboardingScreenModel::chooseCountry(int index)
{
    const QList<RegionName>& countries = RegionTables::countries();
    // The choice is open in step 0 alone; later steps have already worked with it.
    if (index < 0 || index >= countries.size() || m_step != 0) {
        return;
    }
    const QString code = countries[index].code;
    if (code == m_country) {
        return;
    }
    m_country = code;
    // The old region belongs to the old country's table, so it is replaced before the signal goes
    // out. Bindings that read country and region then see a matching pair.
    m_region = DomainConstants::defaultRegionFor(code);
    Q_EMIT regionChanged();
    // The exam system follows the new country and replaces the earlier one; the participation
    // system stays.
    setExamSystem(examSystemFor(code));
}

void OnboardingScreenModel::chooseRegion(int index)
{
    const QList<RegionName>& regions = RegionTables::regionsOf(m_country);
    // The range checks stand before the comparison because it reads regions[index], which needs a
    // valid index.
    if (index < 0 || index >= regions.size() || m_step != 0 || regions[index].code == m_region) {
        return;
    }
    m_region = regions[index].code;
    Q_EMIT regionChanged();
}

void OnboardingScreenModel::leaveRegionStep()
{
    if (m_step == 0 && canLeaveRegionStep()) {
        setStep(1);
    }
}

// Step 1 ------------------------------------------------------------------------------------

QString OnboardingScreenModel::gradingGlyph() const
{
    return iconText(materialIcon<"rule">());
}

QString OnboardingScreenModel::gradingText() const
{
    return QStringLiteral("Wähle deine bevorzugten Bewertungssysteme für neue Klassen aus. Diese können pro Klasse "
                          "später individuell angepasst werden.");
}

QString OnboardingScreenModel::examLabel() const
{
    return QStringLiteral("Standard-System für ") + Terminology::forCountry(m_country).exams;
}

void OnboardingScreenModel::setExamSystem(const QString& id)
{
    if (m_examSystem != id) {
        m_examSystem = id;
        Q_EMIT systemsChanged();
    }
}

void OnboardingScreenModel::setParticipationSystem(const QString& id)
{
    if (m_participationSystem != id) {
        m_participationSystem = id;
        Q_EMIT systemsChanged();
    }
}

void OnboardingScreenModel::saveGrading()
{
    // A second press while the first save is still running is ignored, so two saves do not
    // overlap.
    if (m_step == 1 && !m_busy) {
        detach(saveGradingPreferencesAndProceed(), LogArea::onboarding, QStringLiteral("Onboarding-Einstellungen"));
    }
}

// Asks the session what a change to this country would affect and lets the user confirm it. False
// means either that the user declined or that the screen has gone, so callers must test the model
// again before using it. A time-out of the query is thrown to the caller.
QCoro::Task<bool> OnboardingScreenModel::checkAndConfirmCountry(std::shared_ptr<Container> session, QString country)
{
    const QPointer<OnboardingScreenModel> self(this);
    const std::shared_ptr<IRegionQueries> queries = session->read(regionQueriesProvider);
    const LimitTimerFactory timers = container()->read(onboardingTimersProvider);
    // The limit covers the query alone. The dialog below waits for the user as long as it takes.
    const RegionChangeImpact impact = co_await withinLimit(queries->checkRegionChange(country), onboarding_limit::write,
                                                           timers, QStringLiteral("checkRegionChange"));
    if (!self || !self->shown()) {
        co_return false;
    }
    const bool confirmed = co_await confirmRegionChange(self.data(), impact);
    co_return confirmed;
}

// Confirms the region, stores the preferences and moves to step 2 if that worked. On a refusal or
// a failure the wizard stays at step 1 with the buttons usable again.
QCoro::Task<void> OnboardingScreenModel::saveGradingPreferencesAndProceed()
{
    const QPointer<OnboardingScreenModel> self(this);
    setBusy(true);
    const std::shared_ptr<Container> session = sessionAtStart();
    if (!session) {
        SnackbarHelper::showError(kSessionExpired);
        setBusy(false);
        co_return;
    }
    // The choices are copied before the first wait, so the confirmation and the writes use the
    // same values even if a setter runs while the dialog is open.
    const QString country = m_country;
    const QString region = m_region;
    const QString exam = m_examSystem;
    const QString participation = m_participationSystem;
    try {
        const std::shared_ptr<OnboardingCompletion> completion =
            container()->read(onboardingCompletionFactoryProvider)(session);
        const bool confirmed = co_await checkAndConfirmCountry(session, country);
        if (!self || !self->shown()) {
            co_return;
        }
        if (confirmed) {
            // The consent is remembered before the write and stays if the write fails.
            // finishOnboarding reads it to decide whether to ask again and whether to write the
            // region.
            m_regionConfirmed = true;
            const WriteOutcome<> outcome =
                co_await completion->saveGradingPreferences(country, exam, participation, region);
            if (!self || !self->shown()) {
                co_return;
            }
            if (isWriteOk(outcome)) {
                setStep(2);
            } else if (const auto* failure = std::get_if<WriteFailure>(&outcome)) {
                // A time-out of a write arrives here wrapped in a WriteFailure, not as an
                // exception, so it is looked up inside to choose the text.
                SnackbarHelper::showError(holdsTimeout(failure->error) ? kSavingSlow : kSavingFailed);
            } else {
                // Outcomes that are neither success nor WriteFailure, such as read-only or busy,
                // get the app's general feedback.
                handleWriteOutcome(this, outcome);
            }
        }
    } catch (const TimeoutException&) {
        // This time-out comes from the region query, because saveGradingPreferences turns its own
        // time-outs into outcomes.
        AppLogger::debug(QStringLiteral("Onboarding-Query HÄNGT"), LogArea::onboarding);
        if (self && self->shown()) {
            SnackbarHelper::showError(kSavingSlow);
        }
    } catch (...) {
        AppLogger::debug(QStringLiteral("Onboarding-Write WIRFT"), LogArea::onboarding);
        if (self && self->shown()) {
            SnackbarHelper::showError(kSavingFailed);
        }
    }
    if (self && self->shown()) {
        setBusy(false);
    }
}

// Step 2 ------------------------------------------------------------------------------------

bool OnboardingScreenModel::untisOnDevice() const
{
    Container* root = container();
    if (root == nullptr) {
        // Without a container, or when the read below throws, the device is assumed to fetch the
        // timetable itself.
        return true;
    }
    try {
        return root->read(untisFetchSiteProvider)->fetchesOnDevice();
    } catch (...) {
        return true;
    }
}

QString OnboardingScreenModel::untisGlyph() const
{
    return iconText(materialIcon<"cloud_sync">());
}

QString OnboardingScreenModel::untisText() const
{
    return QStringLiteral("Verbinde dein WebUntis-Konto, um Klassen und deinen Stundenplan auf Knopfdruck zu "
                          "importieren. Du kannst das auch später in den Einstellungen tun.");
}

QString OnboardingScreenModel::serverHelp() const
{
    return QStringLiteral("Der Teil deiner WebUntis-Adresse vor „.webuntis.com“,\nz. B. „nessa“ bei "
                          "nessa.webuntis.com");
}

QString OnboardingScreenModel::schoolHelp() const
{
    return QStringLiteral("Der Teil hinter „?school=“ in deiner WebUntis-Adresse");
}

QString OnboardingScreenModel::connectGlyph() const
{
    return iconText(materialIcon<"login">());
}

QString OnboardingScreenModel::connectLabel() const
{
    return m_busy ? QStringLiteral("Prüfe…") : QStringLiteral("Verbinden & Starten");
}

void OnboardingScreenModel::setServer(const QString& value)
{
    if (m_server != value) {
        m_server = value;
        Q_EMIT fieldsChanged();
    }
}

void OnboardingScreenModel::setSchool(const QString& value)
{
    if (m_school != value) {
        m_school = value;
        Q_EMIT fieldsChanged();
    }
}

void OnboardingScreenModel::setUsername(const QString& value)
{
    if (m_username != value) {
        m_username = value;
        Q_EMIT fieldsChanged();
    }
}

void OnboardingScreenModel::setPassword(const QString& value)
{
    if (m_password != value) {
        m_password = value;
        Q_EMIT fieldsChanged();
    }
}

QString OnboardingScreenModel::noticeGlyph() const
{
    return iconText(materialIcon<"devices">());
}

QString OnboardingScreenModel::noticeText() const
{
    return QStringLiteral("Den Stundenplan aus WebUntis holt die App auf iPhone, iPad, Android oder Mac. Einmal dort "
                          "verbunden, erscheint er überall – auch hier im Browser.");
}

void OnboardingScreenModel::connectUntis()
{
    if (m_step == 2 && !m_busy) {
        detach(testAndSaveUntis(), LogArea::onboarding, QStringLiteral("WebUntis verbinden"));
    }
}

void OnboardingScreenModel::finishWithoutImport()
{
    // Accepted in step 2 and also in step 3, even while an analysis runs, because the analysis
    // does not set the busy flag.
    if (!m_busy && m_step >= 2) {
        detach(finishOnboarding(std::nullopt), LogArea::onboarding, QStringLiteral("Onboarding abschließen"));
    }
}

// Tests the typed login against WebUntis, stores it if the test passes, and then starts the
// analysis in step 3. Failed tests and time-outs arrive as exceptions and are shown through
// describeError.
QCoro::Task<void> OnboardingScreenModel::testAndSaveUntis()
{
    const std::optional<UntisCredentialsInput> input =
        UntisCredentialsInput::fromTyped(m_server, m_school, m_username, m_password);
    // Incomplete input ends here, before the busy flag is set, so there is nothing to undo.
    if (!input) {
        SnackbarHelper::showError(QStringLiteral("Bitte fülle alle Felder aus oder überspringe diesen Schritt."));
        co_return;
    }
    const QPointer<OnboardingScreenModel> self(this);
    setBusy(true);
    const std::shared_ptr<Container> session = sessionAtStart();
    std::shared_ptr<IWebUntisSync> sync;
    std::shared_ptr<SessionLife> life;
    if (session) {
        try {
            sync = session->read(webUntisSyncPortProvider);
            life = session->read(sessionLifeProvider);
        } catch (...) {
            // If either read throws, sync is cleared, and the check below then treats it like a
            // missing session.
            sync.reset();
        }
    }
    if (!sync || !life) {
        setBusy(false);
        SnackbarHelper::showError(kSessionExpired);
        co_return;
    }
    const LimitTimerFactory timers = container()->read(onboardingTimersProvider);
    try {
        // The test comes before the save, so a login that WebUntis rejects is not stored. It may
        // take 30 seconds before the limit ends the wait.
        co_await withinLimit(sync->testCredentials(input->password, input->school, input->server, input->username),
                             onboarding_limit::untis, timers, QStringLiteral("testCredentials"));
        // When the session ended meanwhile, the login must not be saved. The wizard just becomes
        // usable again, without a message.
        if (!alive(life)) {
            if (self && self->shown()) {
                setBusy(false);
            }
            co_return;
        }
        const WriteOutcome<> outcome = co_await withinLimit(
            saveUntisCredentials(*session, input->server, input->school, input->username, input->password),
            onboarding_limit::untis, timers, QStringLiteral("updateCredentials"));
        if (!alive(life) || !self || !self->shown()) {
            if (self && self->shown()) {
                setBusy(false);
            }
            co_return;
        }
        if (!isWriteOk(outcome)) {
            handleWriteOutcome(this, outcome, QStringLiteral("Zugangsdaten konnten nicht gespeichert werden."));
            setBusy(false);
            co_return;
        }
        SnackbarHelper::showSuccess(QStringLiteral("Mit WebUntis verbunden."));
        // Busy is cleared before step 3 opens, since retryAnalysis and finishWithoutImport refuse
        // to act while it is set.
        setBusy(false);
        setStep(3);
        // The analysis runs apart from this coroutine and is tied to the session through the life
        // check. Without a year it works on the current one.
        fireInSession(
            startClassAnalysis(std::nullopt), LogArea::onboarding, [life] { return life->alive(); },
            QStringLiteral("Klassenanalyse"));
    } catch (...) {
        if (!alive(life) || !self || !self->shown()) {
            co_return;
        }
        setBusy(false);
        SnackbarHelper::showError(describeError(std::current_exception()));
    }
}

// Finishing ---------------------------------------------------------------------------------

void OnboardingScreenModel::failFinish(const QString& text)
{
    if (!shown()) {
        return;
    }
    setBusy(false);
    // The existing hint is kept beside the error. The error wins in analysisLook, but a year
    // suggested by the hint can still be analysed.
    setAnalysis(text, m_hint);
    SnackbarHelper::showError(text);
}

// Completes the wizard and leaves for the dashboard. An imported year asks the completion to
// switch the view to it; nullopt leaves the view alone. Of the three possible results, an abort is
// reported, a finish is shown step by step, and an ended session shows nothing.
QCoro::Task<void> OnboardingScreenModel::finishOnboarding(std::optional<QString> importedYear)
{
    const QPointer<OnboardingScreenModel> self(this);
    setBusy(true);
    const std::shared_ptr<Container> session = sessionAtStart();
    if (!session) {
        failFinish(kSessionExpired);
        co_return;
    }
    Container* root = container();
    const QString country = m_country;
    const QString region = m_region;
    try {
        const std::shared_ptr<OnboardingCompletion> completion =
            root->read(onboardingCompletionFactoryProvider)(session);
        const std::shared_ptr<INavigator> navigator = root->read(navigatorProvider);
        // The user is asked here unless the region was confirmed before. Declining does not stop
        // the completion; it just keeps the region from being written.
        if (!m_regionConfirmed) {
            const bool confirmed = co_await checkAndConfirmCountry(session, country);
            if (!self || !self->shown()) {
                co_return;
            }
            m_regionConfirmed = confirmed;
        }
        const bool applyRegion = m_regionConfirmed;
        const CompletionResult result = co_await completion->complete(country, importedYear, region, applyRegion);
        if (!self || !self->shown()) {
            co_return;
        }
        if (std::holds_alternative<CompletionAborted>(result)) {
            failFinish(kFinishFailed);
        } else if (const auto* finished = std::get_if<CompletionFinished>(&result)) {
            // The region outcome is present if the region was to be written, so without consent
            // there is nothing to report.
            if (finished->region) {
                handleWriteOutcome(this, *finished->region);
            }
            if (std::holds_alternative<YearSwitched>(finished->yearSwitch) && importedYear) {
                SnackbarHelper::showSuccess(QStringLiteral("Die App zeigt jetzt das Schuljahr ") + *importedYear
                                            + QStringLiteral("."));
                // The completion loaded the holidays of the current year. A switch means that the
                // imported year is a different one, so its holidays are fetched separately, in the
                // background, while the wizard goes on to the dashboard.
                const std::shared_ptr<SessionLife> life = session->read(sessionLifeProvider);
                fireInSession(
                    ensureHolidaysForYear(this, *session, *importedYear), LogArea::onboarding,
                    [life] { return life->alive(); }, QStringLiteral("Ferien des importierten Jahres"));
            } else if (const auto* failed = std::get_if<YearSwitchFailed>(&finished->yearSwitch)) {
                handleWriteOutcome(this, failed->outcome, QStringLiteral("Schuljahr konnte nicht gewechselt werden."));
            }
            // The return value tells whether the outcome was a success; a failure has been shown
            // to the user by then.
            const bool holidaysLoaded = handleWriteOutcome(
                this, finished->holidays,
                QStringLiteral("Ferien konnten nicht geladen werden – du kannst sie in den Einstellungen nachladen."));
            if (holidaysLoaded) {
                SnackbarHelper::showSuccess(QStringLiteral("Ferien für ") + currentSchoolYearLabel(country, today())
                                            + QStringLiteral(" geladen."));
            }
            // Reached even if the region, the year switch or the holidays failed, because both
            // completion flags are set by this point.
            navigator->go(QStringLiteral("/dashboard"));
        }
    } catch (...) {
        AppLogger::warn(QStringLiteral("Onboarding-Abschluss fehlgeschlagen"), LogArea::onboarding,
                        std::current_exception());
        if (self) {
            self->failFinish(kFinishFailed);
        }
    }
    // After failFinish the flag is already false and this sends no second signal. It matters for
    // the finished run and for an ended session.
    if (self && self->shown()) {
        setBusy(false);
    }
}

// Step 3 ------------------------------------------------------------------------------------

OnboardingScreenModel::AnalysisLook OnboardingScreenModel::analysisLook() const
{
    // An error takes precedence over a hint, and with neither the step is still waiting. Glyph,
    // heading and message all ask this method, so they agree with each other.
    if (!m_analysisError.isEmpty()) {
        return AnalysisLook::Error;
    }
    return m_hint ? AnalysisLook::Hint : AnalysisLook::Waiting;
}

QString OnboardingScreenModel::analysisGlyph() const
{
    switch (analysisLook()) {
    case AnalysisLook::Error:
        return iconText(materialIcon<"error">());
    case AnalysisLook::Hint:
        return iconText(materialIcon<"info">());
    case AnalysisLook::Waiting:
        break;
    }
    return iconText(materialIcon<"sync">());
}

QString OnboardingScreenModel::analysisHeading() const
{
    switch (analysisLook()) {
    case AnalysisLook::Error:
        return QStringLiteral("Verbindung fehlgeschlagen");
    case AnalysisLook::Hint:
        return QStringLiteral("Nichts zu importieren");
    case AnalysisLook::Waiting:
        break;
    }
    return QStringLiteral("Bitte warten…");
}

QString OnboardingScreenModel::analysisMessage() const
{
    switch (analysisLook()) {
    case AnalysisLook::Error:
        return m_analysisError;
    case AnalysisLook::Hint:
        // The Hint look is chosen just when m_hint holds a value, so reading it here is valid.
        return m_hint->message;
    case AnalysisLook::Waiting:
        break;
    }
    // While waiting, the text is the latest progress message copied from the import controller.
    return m_import.message;
}

QString OnboardingScreenModel::suggestedYearLabel() const
{
    // An empty text means that there is no year to offer. A suggested "23/24" gives "23/24
    // verwenden", and it is withheld while an error covers the hint.
    if (analysisLook() != AnalysisLook::Hint || !m_hint->suggestedYear) {
        return {};
    }
    return *m_hint->suggestedYear + QStringLiteral(" verwenden");
}

QString OnboardingScreenModel::retryGlyph() const
{
    return iconText(materialIcon<"refresh">());
}

QString OnboardingScreenModel::historyGlyph() const
{
    return iconText(materialIcon<"history">());
}

void OnboardingScreenModel::retryAnalysis()
{
    // Starts over with the current school year, even if the last run used a suggested one. The
    // running flag comes from the controller's state and keeps two analyses from overlapping.
    if (m_step == 3 && !m_busy && !m_import.running) {
        detach(startClassAnalysis(std::nullopt), LogArea::onboarding, QStringLiteral("Klassenanalyse"));
    }
}

void OnboardingScreenModel::analyseSuggestedYear()
{
    if (m_step == 3 && !m_busy && !m_import.running && m_hint && m_hint->suggestedYear) {
        detach(startClassAnalysis(m_hint->suggestedYear), LogArea::onboarding, QStringLiteral("Klassenanalyse"));
    }
}

// Prepares the year's bounds, runs the analysis under a limit and acts on its outcome: mapping
// dialog, hint or error. The label is fixed at the start and used throughout, so a change of date
// during the run does not matter.
QCoro::Task<void> OnboardingScreenModel::startClassAnalysis(std::optional<QString> year)
{
    const QPointer<OnboardingScreenModel> self(this);
    // Clears the result of an earlier run, which puts the step back to its waiting look.
    setAnalysis(QString(), std::nullopt);
    const QString label = year ? *year : currentSchoolYearLabel(m_country, today());
    const LimitTimerFactory timers = container()->read(onboardingTimersProvider);
    // The bounds are handled before the analysis begins. Their failure does not stop it, because
    // that coroutine deals with its own errors.
    co_await importSchoolYearBoundsFromUntis(label);
    if (!self || !self->shown()) {
        co_return;
    }
    try {
        const std::shared_ptr<Container> session = sessionAtStart();
        if (!session) {
            // Thrown so that a missing session takes the same path to the screen as other
            // failures, through the handler below.
            throw StateError(kSessionExpired);
        }
        const std::shared_ptr<OnboardingImportController> controller =
            session->notifier(onboardingImportControllerProvider);
        // The subscription is set up before the analysis starts, so early progress is not missed.
        // Assigning it to the member replaces the one from an earlier run.
        m_importWatch = session->listen(
            onboardingImportControllerProvider,
            [self](const OnboardingImportState*, const OnboardingImportState& state) {
                // The listener may be called after the model is gone, hence the QPointer. Equal
                // states are skipped to spare the view an update.
                if (self && self->m_import != state) {
                    self->m_import = state;
                    Q_EMIT self->analysisChanged();
                }
            },
            {}, true);
        // After 90 seconds the time-out lands in the handler below and is shown as an error, while
        // the analysis itself runs on and its late result is dropped.
        const ImportAnalysis analysis =
            co_await withinLimit(controller->analyzeMissingClasses(label), onboarding_limit::analysis, timers,
                                 QStringLiteral("Die Analyse dauerte zu lange."));
        if (!self || !self->shown()) {
            co_return;
        }
        const AnalysisStepOutcome outcome = analysisStepOutcome(analysis, label);
        if (const auto* mapping = std::get_if<AnalysisOpensMapping>(&outcome)) {
            // Awaited inside the try, so an exception from loading the classes or from the dialog
            // is shown as an analysis error too.
            co_await showMappingDialog(label, mapping->candidates);
        } else if (const auto* hinted = std::get_if<AnalysisShowsHint>(&outcome)) {
            setAnalysis(QString(), hinted->hint);
        } else if (const auto* failed = std::get_if<AnalysisShowsError>(&outcome)) {
            setAnalysis(failed->text, std::nullopt);
        }
    } catch (...) {
        // The failure is shown if the screen is still there; otherwise it is dropped.
        if (self && self->shown()) {
            self->setAnalysis(analysisErrorText(std::current_exception()), std::nullopt);
        }
    }
}

// Fetches the start and end of the school year from WebUntis and saves them for the label. This is
// a best effort: a missing session, a time-out or an absent answer ends it quietly, and the
// analysis follows in any case.
QCoro::Task<void> OnboardingScreenModel::importSchoolYearBoundsFromUntis(QString label)
{
    const QPointer<OnboardingScreenModel> self(this);
    const std::shared_ptr<Container> session = sessionAtStart();
    if (!session) {
        co_return;
    }
    std::shared_ptr<IWebUntisSync> sync;
    std::shared_ptr<SchoolYearBoundsCommands> bounds;
    std::shared_ptr<SessionLife> life;
    try {
        sync = session->read(webUntisSyncPortProvider);
        bounds = session->read(schoolYearBoundsCommandsProvider);
        life = session->read(sessionLifeProvider);
    } catch (...) {
        co_return;
    }
    if (!sync || !bounds || !life) {
        co_return;
    }
    const QString country = m_country;
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    // The start year comes from the label. If that does not parse, the calendar year of today is
    // used.
    const int startYear = parsed ? parsed->startYear : static_cast<int>(today().year());
    const LimitTimerFactory timers = container()->read(onboardingTimersProvider);
    try {
        std::optional<UntisSchoolYearDates> dates;
        // The inner try separates a slow answer, which is passed over without a log entry, from
        // other errors, which the outer handler logs.
        try {
            dates = co_await withinLimit(sync->fetchSchoolYearDates(startYear), onboarding_limit::bounds, timers,
                                         QStringLiteral("fetchSchoolYearDates"));
        } catch (const TimeoutException&) {
            co_return;
        }
        if (!dates) {
            co_return;
        }
        // WebUntis supplies the span alone. The end of the first half comes from the country's
        // default for the same start year.
        const SchoolYearConfig config{dates->span,
                                      SchoolYearConfig::defaultForStartYear(startYear, country).firstHalfEnd};
        // Checked right before the write, since the session may have ended while the dates were
        // being fetched.
        if (!alive(life)) {
            co_return;
        }
        const WriteOutcome<> outcome = co_await bounds->saveBounds(label, config);
        if (!isWriteOk(outcome)) {
            QString what = QStringLiteral("Fehler");
            if (std::holds_alternative<WriteReadonly>(outcome)) {
                what = QStringLiteral("Nur-Lese-Modus");
            } else if (std::holds_alternative<WriteBusy>(outcome)) {
                what = QStringLiteral("beschäftigt");
            }
            const auto* failure = std::get_if<WriteFailure>(&outcome);
            // The reason is logged whether or not the wizard is still open. An exception is
            // attached for a WriteFailure; for read-only or busy there is none.
            AppLogger::warn(QStringLiteral("Schuljahrgrenzen (Onboarding) nicht gespeichert: ") + what,
                            LogArea::onboarding, failure != nullptr ? failure->error : nullptr);
            if (self && self->shown()) {
                handleWriteOutcome(self.data(), outcome,
                                   QStringLiteral("Die Schuljahr-Termine aus WebUntis konnten nicht gespeichert werden "
                                                  "– es gelten die gesetzlichen Vorgaben. In den Einstellungen "
                                                  "nachholbar."));
            }
        }
    } catch (...) {
        // An error that follows the end of the session is expected and is not logged.
        if (!alive(life)) {
            co_return;
        }
        AppLogger::warn(QStringLiteral("WebUntis-Schuljahrgrenzen beim Onboarding nicht übernommen"),
                        LogArea::onboarding, std::current_exception());
    }
}

// Lets the user link the found classes to existing ones or import them, then finishes the wizard
// in either case.
QCoro::Task<void> OnboardingScreenModel::showMappingDialog(QString label, QList<ImportableClass> candidates)
{
    const QPointer<OnboardingScreenModel> self(this);
    const std::shared_ptr<Container> session = sessionAtStart();
    std::shared_ptr<IClassQueries> queries;
    if (session) {
        try {
            queries = session->read(classQueriesProvider);
        } catch (...) {
            queries.reset();
        }
    }
    if (!queries) {
        // Without a session or its class queries the step shows the expired text as its error, and
        // the wizard is not finished.
        if (shown()) {
            setAnalysis(kSessionExpired, std::nullopt);
        }
        co_return;
    }
    // The existing classes are loaded first, because the dialog receives them together with the
    // candidates.
    const QList<SchoolClassEntity> classes = co_await queries->getClasses();
    if (!self || !self->shown()) {
        co_return;
    }
    // The dialog gets the session by reference, so the shared pointer in this frame has to stay
    // until it closes.
    const MappingDialogResult result =
        co_await ClassImportMappingDialog::show(label, candidates, self.data(), classes, *session);
    if (!self || !self->shown()) {
        co_return;
    }
    if (result == MappingDialogResult::imported) {
        SnackbarHelper::showSuccess(QStringLiteral("Klassen verknüpft."));
        // After an import the label is passed on, so the completion can switch the view to that
        // year. Closing the dialog without one finishes with the view unchanged.
        co_await finishOnboarding(label);
    } else {
        co_await finishOnboarding(std::nullopt);
    }
}

}  // namespace sorvantik
