/*
 * Shows one year's holidays and starts the downloads and edits on them. A listener on
 * configYearProvider calls showYear, which subscribes to that year's list; chooseYear merely sets
 * the provider and lets the change come back through the listener. Commands don't touch the rows:
 * their effects arrive through the subscribed stream, and their outcomes serve for messages or the
 * log. Button actions pass through DialogHelper::callGuarded into free coroutines that hold
 * guarded pointers, since the dialog can close while a command or a question is pending.
 */
#include "app/features/settings/school_year/holiday_manager_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/school_year/providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/features/settings/school_year/config_year_provider.h"
#include "app/features/settings/school_year/holiday_add_dialog.h"
#include "app/shared/widgets/custom_error_model.h"
#include "packages/holidays/holiday_sync_exception.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <algorithm>

namespace sorvantik {

// Unwraps the exception stored in a failure to pick its text. Outcomes that are no failure,
// success included, fall through to the connection hint, so the caller must still look at the
// outcome itself; an empty result comes from sessionEnded alone.
std::optional<QString> holidaySyncFailureMessage(const WriteOutcome<>& outcome)
{
    if (const auto* failure = std::get_if<WriteFailure>(&outcome)) {
        try {
            // std::rethrow_exception must not be given a null pointer; a failure without an
            // exception gets the general hint.
            if (failure->error) {
                std::rethrow_exception(failure->error);
            }
        } catch (const HolidaySyncException& sync) {
            switch (sync.outcome()) {
            case HolidaySyncOutcome::sessionEnded:
                return std::nullopt;
            case HolidaySyncOutcome::unauthorized:
                return QStringLiteral("Sitzung abgelaufen – bitte neu anmelden.");
            case HolidaySyncOutcome::serviceUnavailable:
                return QStringLiteral("Ferien-Dienst momentan nicht erreichbar. Bitte später erneut versuchen.");
            case HolidaySyncOutcome::unknownRegion:
                return QStringLiteral("Für diese Region liegen keine Ferien vor. Trage sie bei Bedarf von Hand ein.");
            default:
                // Leaves the switch and the handler, so the remaining sync outcomes reach the
                // general text at the end.
                break;
            }
        } catch (...) {
        }
    }
    return QStringLiteral("Fehler beim Laden. Bitte Internetverbindung prüfen.");
}

namespace {

// The weak pointer travels by value into the coroutine's frame, so it outlives the lambda that
// started it.
QCoro::Task<void> downloadFor(QPointer<HolidayManagerDialogContent> self)
{
    if (self) {
        auto running = self->runDownload();
        co_await std::move(running);
    }
}

QCoro::Task<void> actionFor(QPointer<HolidayManagerDialogContent> self, HolidayEntity holiday, QString action)
{
    if (self) {
        auto running = self->runAction(std::move(holiday), std::move(action));
        co_await std::move(running);
    }
}

QCoro::Task<void> addFor(QPointer<QObject> context, Container* container)
{
    if (context) {
        co_await showHolidayAddDialog(context.data(), *container);
    }
}

std::shared_ptr<HolidayCommands> commandsOf(Container& container)
{
    return container.read(holidaysCapabilityProvider).commands;
}

}  // namespace

HolidayManagerDialogContent::HolidayManagerDialogContent(QObject* context, Container& container, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_container(&container)
{
    // The subscription is a member because its callback captures this. A null previous value
    // counts as a change, so the first notification loads the initial year too.
    m_yearWatch = container.listen(
        configYearProvider,
        [this](const QString* previous, const QString& label) {
            if (previous == nullptr || *previous != label) {
                showYear(label);
            }
        },
        {}, true);
}

// Tells whether messages and questions still have a place to appear: the context object exists and
// is mounted, and the container has not been disposed. Coroutines ask again after an await, as
// each part can change meanwhile.
bool HolidayManagerDialogContent::open() const
{
    return m_context && isMounted(m_context.data()) && !m_container->isDisposed();
}

// Clears the old year's rows, error and arrival flag before subscribing, so state() gives Loading
// until the new stream delivers and no row of the former year stays clickable under the new label.
void HolidayManagerDialogContent::showYear(const QString& label)
{
    m_label = label;
    m_arrived = false;
    m_error = nullptr;
    m_rows.setHolidays({});
    // Assigning here replaces the subscription to the previous year's list, whose later deliveries
    // would otherwise fill the rows under the wrong label.
    m_listWatch = m_container->read(holidayQueriesProvider)
                      ->watchManagedHolidays(label)
                      .listen(
                          [this](const QList<HolidayEntity>& holidays) {
                              m_arrived = true;
                              // A list that arrives after an error lifts the Failed state again.
                              m_error = nullptr;
                              m_rows.setHolidays(holidays);
                              Q_EMIT listChanged();
                          },
                          [this](const std::exception_ptr& error) {
                              m_error = error;
                              Q_EMIT listChanged();
                          });
    Q_EMIT yearChanged();
    Q_EMIT listChanged();
    // Started after the list is subscribed, so holidays it adds can show up through the stream.
    detach(autoLoadIfEmpty(label), LogArea::holidays, QStringLiteral("Ferien-Autoload"));
}

// Takes the label by value because the coroutine may still run after the caller's string has
// changed. A failure is logged without a message to the user, who did not ask for this download.
QCoro::Task<void> HolidayManagerDialogContent::autoLoadIfEmpty(QString label)
{
    const std::shared_ptr<HolidayCommands> commands = commandsOf(*m_container);
    const WriteOutcome<bool> outcome = co_await commands->ensureHolidaysFor(label, {});
    if (!isWriteOk(outcome)) {
        AppLogger::warn(QStringLiteral("Ferien-Autoload ohne Erfolg"), LogArea::holidays);
    }
}

// The error is tested first: if a stream delivers 12 holidays and then fails, the result is Failed
// although the 12 rows are still held. An empty list counts as Empty only once it has arrived;
// before that it means Loading.
HolidayManagerDialogContent::State HolidayManagerDialogContent::state() const
{
    if (m_error) {
        return State::Failed;
    }
    if (!m_arrived) {
        return State::Loading;
    }
    return m_rows.holidays().isEmpty() ? State::Empty : State::List;
}

QVariant HolidayManagerDialogContent::error() const
{
    if (!m_error) {
        return {};
    }
    return QVariant::fromValue(ShownError{m_error, std::nullopt});
}

QStringList HolidayManagerDialogContent::years() const
{
    QStringList labels = m_container->read(availableSchoolYearsProvider);
    // The shown year may be absent from the available ones; it is added so the selection can
    // display it, and removed again as a duplicate if it was there. The sort compares text, so
    // newest first relies on labels whose text order follows the years.
    labels.append(m_label);
    labels.removeDuplicates();
    std::sort(labels.begin(), labels.end(), std::greater<>());
    return labels;
}

QString HolidayManagerDialogContent::emptyText() const
{
    return QStringLiteral("Lade die Ferien deiner Region für ") + m_label
           + QStringLiteral(" automatisch – oder trage einzelne Ferientage von Hand ein.");
}

QString HolidayManagerDialogContent::syncGlyph() const
{
    return iconText(materialIcon<"sync">());
}

QString HolidayManagerDialogContent::addGlyph() const
{
    return iconText(materialIcon<"add">());
}

QString HolidayManagerDialogContent::emptyGlyph() const
{
    return iconText(materialIcon<"event_busy">());
}

QString HolidayManagerDialogContent::emptyActionGlyph() const
{
    return iconText(materialIcon<"cloud_download">());
}

void HolidayManagerDialogContent::chooseYear(const QString& label)
{
    if (label == m_label || label.isEmpty()) {
        return;
    }
    m_container->notifier(configYearProvider)->set(label);
}

void HolidayManagerDialogContent::download(QObject* button)
{
    DialogHelper::callGuarded(
        button, [self = QPointer(this)] { return downloadFor(self); }, QStringLiteral("Ferien laden"));
}

QCoro::Task<void> HolidayManagerDialogContent::runDownload()
{
    const QPointer<HolidayManagerDialogContent> self(this);
    // Fixed at the start: the user may switch years during the download, and both messages must
    // name the year that was requested.
    const QString label = m_label;
    if (open()) {
        SnackbarHelper::showInfo(QStringLiteral("Lade Ferien für ") + label + QStringLiteral("…"));
    }
    const std::shared_ptr<HolidayCommands> commands = commandsOf(*m_container);
    const WriteOutcome<> outcome = co_await commands->syncHolidays(label);
    // The pointer is tested before open() is called on it; the download's result stays unannounced
    // once the dialog has gone.
    if (!self || !self->open()) {
        co_return;
    }
    const std::optional<QString> text = holidaySyncFailureMessage(outcome);
    if (!text) {
        co_return;
    }
    handleWriteOutcome(self->m_context.data(), outcome, *text, [label] {
        SnackbarHelper::showSuccess(QStringLiteral("Ferienkalender für ") + label + QStringLiteral(" aktualisiert."));
    });
}

void HolidayManagerDialogContent::act(int row, QObject* button)
{
    const QList<HolidayEntity>& holidays = m_rows.holidays();
    if (row < 0 || row >= holidays.size()) {
        return;
    }
    // Copied, as a new list from the stream can replace the rows while the action waits. The
    // action is derived from this same copy, so both describe one state of the holiday.
    const HolidayEntity holiday = holidays[row];
    const QString action = holidayRowLook(holiday).action;
    DialogHelper::callGuarded(
        button, [self = QPointer(this), holiday, action] { return actionFor(self, holiday, action); },
        QStringLiteral("Ferientag ändern"));
}

// Runs the action named by holidayRowLook. Hiding and restoring go ahead at once, while any other
// action string leads to the delete branch and its confirmation.
QCoro::Task<void> HolidayManagerDialogContent::runAction(HolidayEntity holiday, QString action)
{
    const QPointer<HolidayManagerDialogContent> self(this);
    if (!open()) {
        co_return;
    }
    const std::shared_ptr<HolidayCommands> commands = commandsOf(*m_container);
    // A placeholder that each branch overwrites before the outcome is handled.
    WriteOutcome<> outcome = WriteBusy{};
    if (action == QStringLiteral("hide")) {
        outcome = co_await commands->suppress(holiday);
    } else if (action == QStringLiteral("restore")) {
        outcome = co_await commands->unsuppress(holiday);
    } else {
        ConfirmDialogOptions options;
        options.isDestructive = true;
        const QString message = QStringLiteral("„") + holiday.name + QStringLiteral("“ (")
                                + holidayDateRange(holiday.span) + QStringLiteral(") wird gelöscht.");
        const bool confirmed =
            co_await DialogHelper::showConfirmDialog(m_context.data(), QStringLiteral("Ferientag löschen?"), message,
                                                     QStringLiteral("Ferientag löschen"), options);
        // The question can stay open for a long time, so a yes counts only if the model and its
        // dialog are still there.
        if (!confirmed || !self || !self->open()) {
            co_return;
        }
        outcome = co_await commands->deleteHoliday(holiday);
    }
    if (self && self->open()) {
        handleWriteOutcome(self->m_context.data(), outcome);
    }
}

void HolidayManagerDialogContent::add(QObject* button)
{
    DialogHelper::callGuarded(
        button, [context = m_context, container = m_container] { return addFor(context, container); },
        QStringLiteral("Ferientag hinzufügen"));
}

QCoro::Task<void> showHolidayManagerDialog(QObject* context, Container& container)
{
    auto* model = new HolidayManagerDialogContent(context, container);
    DialogDescription description;
    description.title = QStringLiteral("Ferienkalender");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/HolidayManagerContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/DoneAction.qml"));
    description.model = model;
    // The parentless model is handed over for disposal on closing, which also ends its two
    // subscriptions.
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace sorvantik
