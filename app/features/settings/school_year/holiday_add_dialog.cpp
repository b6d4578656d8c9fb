/*
 * Collects a name and a day span and passes them to the holiday commands for the year that
 * configYearProvider holds. The range picker and the write run as coroutines: pickSpan and save
 * check their preconditions and start them, while runPick and runSave hold a QPointer to the model
 * and stop after their await if it is gone. Both setters emit formChanged, which makes QML read
 * canSave and the span text again.
 */
#include "app/features/settings/school_year/holiday_add_dialog.h"

#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/result/dialog_write.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dates/date_pickers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/settings/school_year/config_year_provider.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

// A free coroutine with by-value parameters: its frame keeps both pointers even after the lambda
// in save that called it is destroyed.
QCoro::Task<void> saveFor(QPointer<HolidayAddModel> self, QPointer<DialogFrameModel> dialog)
{
    if (self) {
        auto saving = self->runSave(dialog);
        co_await std::move(saving);
    }
}

}  // namespace

HolidayAddModel::HolidayAddModel(QObject* opener, Container& container, QObject* parent)
    : QObject(parent)
    , m_opener(opener)
    , m_container(&container)
{
}

void HolidayAddModel::setName(const QString& name)
{
    if (name == m_name) {
        return;
    }
    m_name = name;
    Q_EMIT formChanged();
}

void HolidayAddModel::setSpan(const DaySpan& span)
{
    if (m_span == span) {
        return;
    }
    m_span = span;
    Q_EMIT formChanged();
}

QString HolidayAddModel::spanText() const
{
    if (!m_span) {
        return QStringLiteral("Zeitraum wählen");
    }
    return DateHelper::formatDate(m_span->start()) + QStringLiteral(" – ") + DateHelper::formatDate(m_span->end());
}

QString HolidayAddModel::rangeGlyph() const
{
    return iconText(materialIcon<"date_range">());
}

void HolidayAddModel::pickSpan(QQuickItem* button)
{
    if (m_picking || button == nullptr) {
        return;
    }
    detach(runPick(QPointer<QQuickItem>(button)), LogArea::ui, QStringLiteral("Zeitraum wählen"));
}

QCoro::Task<void> HolidayAddModel::runPick(QPointer<QQuickItem> button)
{
    const QPointer<HolidayAddModel> self(this);
    // Set before the await, so a second click while the picker is open returns early in pickSpan.
    m_picking = true;
    Q_EMIT pickingChanged();
    const std::optional<DaySpan> start = m_span;
    const std::optional<DaySpan> picked = co_await showAppDateRangePicker(button.data(), start);
    if (!self) {
        co_return;
    }
    m_picking = false;
    Q_EMIT pickingChanged();
    // A picker closed without a result leaves the earlier span in place.
    if (picked) {
        setSpan(*picked);
    }
}

void HolidayAddModel::save(QObject* button, DialogFrameModel* dialog)
{
    if (!canSave()) {
        return;
    }
    const DialogHelper::Action action = DialogHelper::guarded(
        button, [self = QPointer(this), dialog = QPointer<DialogFrameModel>(dialog)] { return saveFor(self, dialog); });
    if (action) {
        detach(action(), LogArea::ui, QStringLiteral("Ferientag hinzufügen"));
    }
}

QCoro::Task<void> HolidayAddModel::runSave(QPointer<DialogFrameModel> dialog)
{
    const QPointer<HolidayAddModel> self(this);
    // Checked again because the fields may have changed since save looked, and m_span is
    // dereferenced below, which needs a value.
    if (!canSave()) {
        co_return;
    }
    // Name, span and year are copied before the write starts, so edits made while it runs can't
    // change what is added.
    const QString name = m_name.trimmed();
    const DaySpan span = *m_span;
    const QString label = m_container->read(configYearProvider);
    const std::shared_ptr<HolidayCommands> commands = m_container->read(holidaysCapabilityProvider).commands;
    const WriteOutcome<> outcome = co_await commands->addHoliday(name, span, label);
    // The model may have been deleted during the write; its opener must not be read then.
    if (!self) {
        co_return;
    }
    settleDialogWrite(dialog, self->m_opener.data(), outcome, defaultWriteFailureMessage,
                      [] { SnackbarHelper::showSuccess(QStringLiteral("Ferientag hinzugefügt.")); });
}

QCoro::Task<void> showHolidayAddDialog(QObject* opener, Container& container)
{
    auto* model = new HolidayAddModel(opener, container);
    DialogDescription description;
    description.title = QStringLiteral("Ferientag hinzufügen");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/HolidayAddContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/HolidayAddActions.qml"));
    description.model = model;
    // The model is created without a parent, so this entry ties its lifetime to the dialog.
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(opener, std::move(description));
}

}  // namespace sorvantik
