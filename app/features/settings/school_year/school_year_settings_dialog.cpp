/*
 * Edits the first day, last day and half-year cut-off of one school year. The days live in a form,
 * m_days, which date pickers and the WebUntis import change and only saving writes to the store.
 * The edited year belongs to configYearProvider: choosing a year sets it there, and the listener
 * then fills the form with that year's bounds. Saving checks the order of the days, previews what
 * a moved cut-off would shift, asks if anything is affected and then writes. The dialog can close
 * during a wait, so the coroutines keep a QPointer to the model and test it before they touch it
 * again.
 */
#include "app/features/settings/school_year/school_year_settings_dialog.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/school_year/providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dates/date_helper.h"
#include "app/core/utils/dates/date_pickers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/core/utils/mounted.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/features/settings/school_year/config_year_provider.h"
#include "packages/core/app_error.h"
#include "packages/core/school_year/school_year_label.h"
#include "packages/observability/fire_in_session.h"

#include <QQuickItem>

#include <algorithm>

namespace sorvantik {

namespace {

// Indexes into m_days that are also the row numbers QML passes to pickDate. The arrays in
// refreshRows and the offsets in runPick follow the same order, so a change here has to be made
// there too.
constexpr int kFirstDay = 0;
constexpr int kLastDay = 1;
constexpr int kHalfEnd = 2;

}  // namespace

// Static and fed with guarded pointers, so it can be started when the model or the button is
// already gone; then it ends without opening a picker.
QCoro::Task<void> SchoolYearSettingsModel::pickFor(QPointer<SchoolYearSettingsModel> self, int row,
                                                   QPointer<QQuickItem> button)
{
    if (self && button) {
        auto picking = self->runPick(row, button.data());
        co_await std::move(picking);
    }
}

// A count of 0 drops its paragraph: 12 shifted participations and no mismatched assessment give
// two paragraphs, 0 and 0 only the closing sentence.
QString shiftMessage(const SemesterShiftReport& report, const Terminology& words)
{
    QStringList paragraphs;
    if (report.shiftedParticipationCount > 0) {
        paragraphs.append(QString::number(report.shiftedParticipationCount)
                          + QStringLiteral(" Mitarbeits-Einträge wechseln damit das ") + words.period + u'.');
    }
    if (report.mismatchedAssessmentCount > 0) {
        paragraphs.append(QString::number(report.mismatchedAssessmentCount)
                          + QStringLiteral(" Leistungsnachweise weichen vom Datums-") + words.period
                          + QStringLiteral(" ab und bleiben UNVERÄNDERT (bewusste Zuordnung – bei Bedarf im "
                                           "Leistungsnachweis anpassen)."));
    }
    paragraphs.append(QStringLiteral("Ereignisse und Fehlzeiten folgen dem Datum automatisch."));
    return paragraphs.join(QStringLiteral("\n\n"));
}

DaySpan dateRowWindow(const QString& label, std::optional<int> yearOffset)
{
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(label);
    if (!parsed) {
        return DaySpan(CalendarDay::of(2020, 1, 1), CalendarDay::of(2100, 1, 1));
    }
    // For a label starting in 2025, offset 0 gives 1 February 2025 to 31 January 2026, offset 1
    // gives 1 February 2026 to 31 January 2027, and no offset spans both, 1 February 2025 to 31
    // January 2027.
    const int year = parsed->startYear + yearOffset.value_or(0);
    return DaySpan(CalendarDay::of(year, 2, 1), CalendarDay::of(year + (yearOffset ? 1 : 2), 1, 31));
}

SchoolYearSettingsModel::SchoolYearSettingsModel(QObject* context, Container& container, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_container(&container)
    , m_untisAvailable(container.read(untisFetchSiteProvider)->fetchesOnDevice())
{
    m_watch = container.listen(
        configYearProvider,
        [this](const QString* previous, const QString& label) {
            // A call without a previous value fills the form for the first time. An unchanged
            // label is skipped, because loading again would replace days that are not saved yet.
            if (previous == nullptr || *previous != label) {
                loadBoundsFor(label);
            }
        },
        {}, true);
}

void SchoolYearSettingsModel::loadBoundsFor(const QString& label)
{
    // Set before the bounds are read, so a label that has none still becomes the edited year,
    // shown with three empty days.
    m_label = label;
    try {
        const SchoolYearConfig config = m_container->read(schoolYearConfigProvider).of(label).config;
        m_days[kFirstDay] = config.span.start();
        m_days[kLastDay] = config.span.end();
        m_days[kHalfEnd] = config.firstHalfEnd;
    } catch (const ArgumentError&) {
        // A label that is no school year has no bounds to start from.
        m_days[kFirstDay].reset();
        m_days[kLastDay].reset();
        m_days[kHalfEnd].reset();
    }
    refreshRows();
    Q_EMIT yearChanged();
}

Terminology SchoolYearSettingsModel::words() const
{
    return m_container->read(terminologyProvider);
}

QStringList SchoolYearSettingsModel::years() const
{
    QStringList labels = m_container->read(availableSchoolYearsProvider);
    // The edited year may be missing from the available ones, so it is added and a double removed.
    // The order is descending by text.
    labels.append(m_label);
    labels.removeDuplicates();
    std::sort(labels.begin(), labels.end(), std::greater<>());
    return labels;
}

QString SchoolYearSettingsModel::droppedNotice() const
{
    if (!m_container->read(schoolYearConfigProvider).rejected().contains(m_label)) {
        return QString();
    }
    return QStringLiteral("Die gespeicherten Grenzen für ") + m_label
           + QStringLiteral(" passten nicht zum Schuljahr und wurden zurückgesetzt. Bitte neu festlegen.");
}

void SchoolYearSettingsModel::refreshRows()
{
    const QString keys[] = {QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("halfEnd")};
    const QString labels[] = {QStringLiteral("Schuljahr-Beginn"), QStringLiteral("Schuljahr-Ende"),
                              QStringLiteral("Ende 1. ") + words().period};
    QList<LabelValueRow> rows;
    for (int i = 0; i < 3; ++i) {
        // An unset day keeps its row and shows a dash, so that the row numbers go on matching
        // m_days.
        rows.append({keys[i], labels[i], m_days[i] ? DateHelper::formatDate(*m_days[i]) : QStringLiteral("–")});
    }
    m_rows.setRows(rows);
}

QString SchoolYearSettingsModel::hint() const
{
    return QStringLiteral("Daten bis einschließlich Stichtag zählen zum 1. ") + words().period
           + QStringLiteral(", alles danach zum 2. ") + words().period + u'.';
}

QString SchoolYearSettingsModel::untisGlyph() const
{
    return iconText(materialIcon<"cloud_download">());
}

void SchoolYearSettingsModel::importFromUntis()
{
    // Drops a second tap while a request runs. The coroutine sets the flag before its first wait,
    // so there is no gap between the two.
    if (m_importing) {
        return;
    }
    detach(runImportFromUntis(), LogArea::ui, QStringLiteral("Termine aus WebUntis"));
}

QCoro::Task<void> SchoolYearSettingsModel::runImportFromUntis()
{
    const QPointer<SchoolYearSettingsModel> self(this);
    const std::optional<SchoolYearLabel> parsed = SchoolYearLabel::tryParse(m_container->read(configYearProvider));
    // A label that is no school year still allows an import: the current calendar year is asked
    // for instead.
    const int year = parsed ? parsed->startYear : static_cast<int>(m_container->read(todayProvider).year());
    // The coroutine holds its own share of the port, which therefore outlives the wait even if the
    // model does not.
    const std::shared_ptr<IWebUntisSync> port = m_container->read(webUntisSyncPortProvider);
    m_importing = true;
    Q_EMIT importingChanged();
    const std::optional<UntisSchoolYearDates> dates = co_await port->fetchSchoolYearDates(year);
    // Tested before m_importing is reset, since that is already a member of the model.
    if (!self) {
        co_return;
    }
    m_importing = false;
    Q_EMIT importingChanged();
    if (!dates) {
        SnackbarHelper::showError(QStringLiteral("WebUntis nicht erreichbar oder nicht konfiguriert."));
        co_return;
    }
    // Only the span is taken over. The cut-off keeps its day, and whether it still lies within the
    // new span is checked on saving.
    m_days[kFirstDay] = dates->span.start();
    m_days[kLastDay] = dates->span.end();
    refreshRows();
    SnackbarHelper::showSuccess(QStringLiteral("Termine aus WebUntis übernommen – bitte speichern."));
}

void SchoolYearSettingsModel::chooseYear(const QString& label)
{
    if (label == m_label) {
        return;
    }
    // m_label is left alone here: the listener on the provider sets it and loads the year's
    // bounds, which replaces any unsaved days in the form.
    m_container->notifier(configYearProvider)->set(label);
}

void SchoolYearSettingsModel::setDay(int row, CalendarDay day)
{
    // Keeps the index within m_days. An unset day equals no date, so the first pick for an empty
    // row passes. The order of the three days is not checked here but in runSave, so they can be
    // changed one after the other.
    if (row < 0 || row > 2 || m_days[row] == day) {
        return;
    }
    m_days[row] = day;
    refreshRows();
}

void SchoolYearSettingsModel::pickDate(int row, QQuickItem* button)
{
    if (row < 0 || row > 2) {
        return;
    }
    // The lambda is no coroutine itself. It passes its captures by value to pickFor, whose frame
    // keeps them even when the lambda is gone.
    const DialogHelper::Action action =
        DialogHelper::guarded(button, [self = QPointer(this), row, button = QPointer<QQuickItem>(button)] {
            return pickFor(self, row, button);
        });
    // The guard can hand back an empty action; then there is nothing to start.
    if (action) {
        detach(action(), LogArea::ui, QStringLiteral("Datum wählen"));
    }
}

QCoro::Task<void> SchoolYearSettingsModel::runPick(int row, QQuickItem* button)
{
    const QPointer<SchoolYearSettingsModel> self(this);
    // One entry per row: the first day is sought around the label's start year, the last day a
    // year later, the cut-off in both.
    const std::optional<int> offsets[] = {0, 1, std::nullopt};
    const DaySpan window = dateRowWindow(m_label, offsets[row]);
    // Opens on the row's day, or on today when it is unset, moved into the window: for the first
    // row of a label starting in 2025, a today of 10 May 2024 becomes 1 February 2025.
    const CalendarDay start = window.clamp(m_days[row].value_or(m_container->read(todayProvider)));
    DatePickerOptions options;
    options.firstDate = window.start();
    options.lastDate = window.end();
    const std::optional<CalendarDay> picked = co_await showAppDatePicker(button, start, options);
    // A picker closed without a choice gives no value and leaves the form as it is.
    if (picked && self) {
        self->setDay(row, *picked);
    }
}

void SchoolYearSettingsModel::save(QObject* button)
{
    DialogHelper::callGuarded(button, this, &SchoolYearSettingsModel::runSave,
                              QStringLiteral("Schuljahr-Grenzen speichern"));
}

QCoro::Task<void> SchoolYearSettingsModel::runSave()
{
    const QPointer<SchoolYearSettingsModel> self(this);
    // An incomplete form is not saved; this also covers a label without bounds, whose days are all
    // unset.
    if (!m_days[kFirstDay] || !m_days[kLastDay] || !m_days[kHalfEnd]) {
        co_return;
    }
    // Label, wording and days are copied before the first wait, so the check, the preview, the
    // question and the write all work on the same values, even if the form changes meanwhile.
    const QString label = m_container->read(configYearProvider);
    const Terminology words = this->words();
    const CalendarDay first = *m_days[kFirstDay];
    const CalendarDay last = *m_days[kLastDay];
    const CalendarDay halfEnd = *m_days[kHalfEnd];
    // A cut-off on the last day passes and leaves the second half empty; one on the first day does
    // not. Passing also means first < last, which the DaySpan below is built from.
    if (!(first < halfEnd && halfEnd <= last)) {
        SnackbarHelper::showError(QStringLiteral("Ungültige Reihenfolge: Beginn < ") + words.periodChange
                                  + QStringLiteral(" ≤ Ende."));
        co_return;
    }
    const SchoolYearConfig next{DaySpan(first, last), halfEnd};
    const auto queries = m_container->read(schoolYearBoundsQueriesProvider);
    const auto commands = m_container->read(schoolYearBoundsCommandsProvider);
    const QPointer<QObject> context = m_context;
    // The old bounds are read through the queries again rather than taken from the form, which
    // holds the edited days by now.
    const SchoolYearConfigSet stored = co_await queries->readConfigSet();
    if (!self) {
        co_return;
    }
    const SchoolYearConfig old = stored.of(label).config;
    int shifted = 0;
    // Only a moved cut-off can shift entries between the halves. If just the first or last day
    // changed, the preview and the question are skipped and shifted stays 0.
    if (old.firstHalfEnd != next.firstHalfEnd) {
        const SemesterShiftReport report = co_await queries->previewSemesterShift(label, old, next);
        if (!self) {
            co_return;
        }
        shifted = report.shiftedParticipationCount;
        // Mismatched assessments alone are reason enough to ask, although they are not changed.
        if (report.shiftedParticipationCount != 0 || report.mismatchedAssessmentCount != 0) {
            if (!context || !isMounted(context.data())) {
                co_return;
            }
            const bool confirmed = co_await DialogHelper::showConfirmDialog(
                context.data(), words.periodCutoff + QStringLiteral(" verschieben?"), shiftMessage(report, words),
                QStringLiteral("Verschieben"));
            // A refusal, or a model gone during the question, ends here with nothing written.
            if (!confirmed || !self) {
                co_return;
            }
        }
    }
    const WriteOutcome<> outcome = co_await commands->saveBounds(label, next);
    if (!self) {
        co_return;
    }
    // Counts the participations only: with 0 shifted and 2 mismatched assessments the teacher is
    // asked, yet the plain message follows.
    const QString done = shifted == 0
                             ? QStringLiteral("Schuljahr-Grenzen für ") + label + QStringLiteral(" gespeichert.")
                             : QStringLiteral("Grenzen gespeichert – ") + QString::number(shifted)
                                   + QStringLiteral(" Einträge zählen ab jetzt im anderen Halbjahr.");
    // The text is captured by value, so the callback does not depend on this coroutine's frame.
    handleWriteOutcome(self.data(), outcome, defaultWriteFailureMessage, [done] { SnackbarHelper::showSuccess(done); });
}

QCoro::Task<void> showSchoolYearSettingsDialog(QObject* context, Container& container)
{
    auto* model = new SchoolYearSettingsModel(context, container);
    DialogDescription description;
    description.title = QStringLiteral("Schuljahr & ") + container.read(terminologyProvider).periods;
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/SchoolYearSettingsContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/DoneAction.qml"));
    description.model = model;
    // The model has no parent, so this entry is what ties its life to the dialog.
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace sorvantik
