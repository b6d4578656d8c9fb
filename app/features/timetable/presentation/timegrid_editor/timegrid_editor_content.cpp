/*
 * Runs the time-grid editor: it holds what the user typed next to the model's parsed rows and
 * turns both into the rows that the form shows. Typing goes into the stored text and then the
 * model, whose change signal leads to a new render. Operations that change the number of rows mute
 * that signal, bring the texts back in line with the model and then render themselves. Fetching,
 * saving and resetting are coroutines that can outlast the dialog, so they hold guarded pointers
 * or local copies across each wait. The function at the end builds the content and shows it in a
 * dialog.
 */
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_content.h"

#include "app/core/result/dialog_write.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/timetable/own_timegrid_commands.h"
#include "app/core/timetable/providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_texts.h"
#include "packages/injection/container.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

// A row without a parsed time gives an empty text, which is how a new or emptied field appears.
QString hhmm(const std::optional<ClockTime>& time)
{
    return time ? time->toString() : QString();
}

// The first row fault of the period that the fields do not show already.
QString faultBelow(const std::optional<TimegridInvalid>& invalid, int period)
{
    if (!invalid) {
        return {};
    }
    // Faults that do not concern a single row are skipped, and the first one for this period
    // decides. An incomplete row gives an empty text, because the field with the missing time is
    // already marked.
    for (const TimegridFault& fault : invalid->faults) {
        const auto* row = std::get_if<TimegridRowFault>(&fault);
        if (row == nullptr || periodOf(*row) != period) {
            continue;
        }
        return kindOf(*row) == TimegridRowFaultKind::rowIncomplete ? QString() : timegridFaultText(fault);
    }
    return {};
}

}  // namespace

TimegridEditorContent::TimegridEditorContent(TimegridEditorModel* model, TimegridOrigin origin, bool owned,
                                             bool canReset, Writes writes, QObject* opener, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_origin(std::move(origin))
    , m_owned(owned)
    , m_canReset(canReset)
    , m_writes(std::move(writes))
    , m_opener(opener)
{
    // Ownership passes through the parent, so the model lives exactly as long as it is needed
    // here.
    m_model->setParent(this);
    // The texts have to exist before the first render, which shows only positions that have one.
    // The signal is connected last, so the setup renders once.
    syncControllers();
    render(true);
    connect(m_model, &TimegridEditorModel::changed, this, [this] { render(); });
}

QString TimegridEditorContent::originText() const
{
    // With a fetchable origin the text tells whose times these are. Without one, only owned times
    // get a line and the rest stay empty.
    if (fetchable()) {
        return m_owned ? QStringLiteral("Deine Zeiten. WebUntis überschreibt sie nicht mehr.")
                       : QStringLiteral("Aus WebUntis. Änderst du die Zeiten, gehören sie dir.");
    }
    return m_owned ? QStringLiteral("Aus WebUntis übernommen. Ohne Verknüpfung pflegst du sie selbst.") : QString();
}

QString TimegridEditorContent::originGlyph() const
{
    return m_owned ? iconText(materialIcon<"cloud_off">()) : iconText(materialIcon<"cloud_done">());
}

QString TimegridEditorContent::fetchGlyph() const
{
    return iconText(materialIcon<"cloud_download">());
}

QString TimegridEditorContent::addGlyph() const
{
    return iconText(materialIcon<"add">());
}

QString TimegridEditorContent::infoGlyph() const
{
    return iconText(materialIcon<"info_outline">());
}

QString TimegridEditorContent::removeGlyph() const
{
    return iconText(materialIcon<"delete_outline">());
}

QString TimegridEditorContent::blockerText() const
{
    // Asked from the model on each read; the property is refreshed by rowsChanged, which render
    // emits.
    const std::optional<TimegridInvalid> invalid = m_model->invalid();
    return invalid ? timegridBlockerText(*invalid) : QString();
}

bool TimegridEditorContent::canAddRow() const
{
    return std::holds_alternative<AddRowPossible>(m_model->addRowVerdict());
}

QString TimegridEditorContent::addRowBlocked() const
{
    // A row that can be added has no blocking text, which becomes an empty string for the form.
    return addRowBlockedText(m_model->addRowVerdict()).value_or(QString());
}

QString TimegridEditorContent::summaryText() const
{
    const std::optional<Timegrid> grid = m_model->grid();
    return grid ? timegridSummaryLine(*grid) : QString();
}

void TimegridEditorContent::setStartText(int index, const QString& text)
{
    // The index comes from the form, so a position that no longer exists is ignored.
    if (index < 0 || index >= m_texts.size()) {
        return;
    }
    // The field keeps what was typed; only the row's time follows it.
    m_texts[index].start = text;
    // The text is stored first, because the model's change signal renders from the stored texts.
    // The revision stays as it is, since the field already shows what was typed.
    m_model->setRowStart(index, text);
}

void TimegridEditorContent::setEndText(int index, const QString& text)
{
    if (index < 0 || index >= m_texts.size()) {
        return;
    }
    m_texts[index].end = text;
    m_model->setRowEnd(index, text);
}

void TimegridEditorContent::removeRow(int index)
{
    if (index < 0 || index >= m_texts.size()) {
        return;
    }
    // While muted, the model cannot trigger a render with texts that still include the removed
    // row.
    const QSignalBlocker quiet(m_model);
    m_model->removeRow(index);
    const QList<TimegridDraftRow> rows = m_model->rows();
    // Positions from the removed one on take their new row's times. Removing index 1 of three rows
    // writes the old third row's times to position 1 and raises its revision; the surplus text at
    // position 2 is then dropped. Rows above keep their typed text, even if it did not parse.
    for (qsizetype at = index; at < rows.size(); ++at) {
        Texts& texts = m_texts[at];
        texts.start = hhmm(rows[at].start);
        texts.end = hhmm(rows[at].end);
        ++texts.revision;
    }
    syncControllers();
    render();
}

void TimegridEditorContent::addRow()
{
    const QSignalBlocker quiet(m_model);
    const qsizetype before = m_model->rows().size();
    m_model->addRow();
    // The model can decline to add a row; then nothing has changed and no render is needed.
    if (m_model->rows().size() == before) {
        return;
    }
    syncControllers();
    render();
}

void TimegridEditorContent::syncControllers()
{
    const QList<TimegridDraftRow> rows = m_model->rows();
    // Only the end of the list is cut or extended, so existing positions keep their text and
    // revision. A caller that shifts rows has to rewrite the moved positions itself.
    while (m_texts.size() > rows.size()) {
        m_texts.removeLast();
    }
    while (m_texts.size() < rows.size()) {
        const TimegridDraftRow& row = rows[m_texts.size()];
        m_texts.append(Texts{hhmm(row.start), hhmm(row.end), 0});
    }
}

void TimegridEditorContent::rebuildControllers()
{
    // Emptying the list first makes the sync fill every position afresh, with revisions back at 0.
    m_texts.clear();
    syncControllers();
}

void TimegridEditorContent::render(bool reset)
{
    const QList<TimegridDraftRow> rows = m_model->rows();
    const std::optional<TimegridInvalid> invalid = m_model->invalid();
    QList<TimegridRowLook> looks;
    looks.reserve(rows.size());
    // Stops at the shorter list, so a model and texts that differ in length cannot lead to a read
    // past the end.
    for (qsizetype i = 0; i < rows.size() && i < m_texts.size(); ++i) {
        const std::optional<int> pause = m_model->breakBefore(static_cast<int>(i));
        // Positions count from 0 while numbers and periods count from 1: index 0 is shown as "1."
        // and asks for the faults of period 1.
        looks.append(TimegridRowLook{
            .number = QString::number(i + 1) + u'.',
            .startText = m_texts[i].start,
            .endText = m_texts[i].end,
            .revision = m_texts[i].revision,
            .startMissing = !rows[i].start.has_value(),
            .endMissing = !rows[i].end.has_value(),
            .breakText = pause ? breakText(*pause) : QString(),
            .faultText = faultBelow(invalid, static_cast<int>(i) + 1),
        });
    }
    // A reset is used when the whole form is new, at construction and after a fetch; other changes
    // update the rows in place.
    if (reset) {
        m_rows.resetRows(looks);
    } else {
        m_rows.setRows(looks);
    }
    // Also refreshes the blocker, the summary and the add and save states, which are read from the
    // model on demand.
    Q_EMIT rowsChanged();
}

void TimegridEditorContent::fetch()
{
    // The task starts running at once and sets the busy flag before its first wait, so a second
    // press during a fetch ends here.
    if (!fetchable() || m_busy) {
        return;
    }
    detach(runFetch(), LogArea::ui, QStringLiteral("Stundenraster holen"));
}

QCoro::Task<void> TimegridEditorContent::runFetch()
{
    const auto* fetchableOrigin = std::get_if<TimegridFetchable>(&m_origin);
    if (fetchableOrigin == nullptr || !fetchableOrigin->fetch) {
        co_return;
    }
    // The content can be deleted while the fetch is waiting, so everything after the wait goes
    // through this pointer.
    const QPointer<TimegridEditorContent> self = this;
    // Copied into the coroutine, so that the callable outlives the content if the dialog closes
    // during the fetch.
    const std::function<QCoro::Task<TimegridFetchOutcome>()> action = fetchableOrigin->fetch;
    m_busy = true;
    m_note.reset();
    Q_EMIT fetchChanged();
    TimegridFetchOutcome outcome = TimegridFetchDeclined{};
    try {
        outcome = co_await action();
    } catch (...) {
        // A failed fetch must not leave the form busy. The exception is then passed on to whoever
        // runs the task.
        if (self) {
            self->m_busy = false;
            Q_EMIT self->fetchChanged();
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    if (const auto* fetched = std::get_if<TimegridFetched>(&outcome)) {
        {
            // The block ends before the render below, so the model is audible again and the old
            // texts are never shown with the new rows.
            const QSignalBlocker quiet(self->m_model);
            // A result without units empties the form.
            self->m_model->replaceWith(fetched->units ? *fetched->units : std::vector<TimegridUnitEntity>());
        }
        self->m_busy = false;
        // Fetched times count as WebUntis's again, so the origin text and its glyph change with
        // the signal below.
        self->m_owned = false;
        ++self->m_generation;
        self->m_note = fetched->summary ? QStringLiteral("Zeiten aus WebUntis übernommen. ") + *fetched->summary
                                        : QStringLiteral("Zeiten aus WebUntis übernommen.");
        // Typed texts belong to the replaced rows and are dropped before the form is rendered
        // anew.
        self->rebuildControllers();
        self->render(true);
        Q_EMIT self->originChanged();
    } else {
        self->m_busy = false;
        // A declined fetch leaves the rows and their ownership alone; only the note changes.
        self->m_note = std::get<TimegridFetchDeclined>(outcome).reason;
    }
    Q_EMIT self->fetchChanged();
}

void TimegridEditorContent::save(QObject* button, DialogFrameModel* dialog)
{
    // Guarded, because the dialog can close while the write is still running.
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return saveGrid(frame); }, QStringLiteral("Stundenraster speichern"));
}

QCoro::Task<void> TimegridEditorContent::saveGrid(QPointer<DialogFrameModel> dialog)
{
    // No grid means that the rows do not yet form a valid one, so nothing is written.
    const std::optional<Timegrid> grid = m_model->grid();
    if (!grid || !m_writes.commands) {
        co_return;
    }
    // The opener and the commands are copied to locals, because the content may be gone when the
    // write returns. Nothing after the wait touches a member.
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<OwnTimegridCommands> commands = m_writes.commands;
    // The units are stamped with the injected clock if there is one, otherwise with the system
    // time.
    const TimegridUnitList units = grid->toUnits(m_writes.clock ? m_writes.clock->now() : Instant::now());
    const WriteOutcome<> outcome = co_await commands->saveAsOwn(units);
    settleDialogWrite(dialog, opener.data(), outcome);
}

void TimegridEditorContent::reset(QObject* button, DialogFrameModel* dialog)
{
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return restoreDefault(frame); }, QStringLiteral("Stundenraster zurücksetzen"));
}

QCoro::Task<void> TimegridEditorContent::restoreDefault(QPointer<DialogFrameModel> dialog)
{
    const QPointer<QObject> opener = m_opener;
    const std::shared_ptr<OwnTimegridCommands> commands = m_writes.commands;
    // Checked before asking, since the question needs a living opener to be shown over.
    if (!dialogStillOpen(dialog) || !opener || !commands) {
        co_return;
    }
    ConfirmDialogOptions options;
    options.isDestructive = true;
    const bool confirmed =
        co_await DialogHelper::showConfirmDialog(opener.data(), QStringLiteral("Auf Vorgabe zurücksetzen?"),
                                                 timegridResetText(), QStringLiteral("Zurücksetzen"), options);
    // Checked again, because the editor may have closed while the question was open; then the
    // stored grid stays as it is.
    if (!confirmed || !dialogStillOpen(dialog)) {
        co_return;
    }
    const WriteOutcome<> outcome = co_await commands->restoreDefault();
    settleDialogWrite(dialog, opener.data(), outcome);
}

QCoro::Task<void> showTimegridEditor(QObject* context, Container& container, TimegridUnitList units,
                                     TimegridOrigin origin, bool owned)
{
    // Missing units and an empty list are treated alike: the editor starts from no units, and
    // reset is not offered.
    const std::vector<TimegridUnitEntity> stored = units ? *units : std::vector<TimegridUnitEntity>();
    // Read before the dialog opens, so the container reference is not needed after the wait.
    TimegridEditorContent::Writes writes{container.read(ownTimegridCommandsProvider), container.read(clockProvider)};
    // Created without a parent; the context is passed only as the opener. The dialog is told below
    // to dispose of the content when it closes, and the model goes with it.
    auto* content = new TimegridEditorContent(TimegridEditorModel::fromUnits(stored), std::move(origin), owned,
                                              !stored.empty(), std::move(writes), context);
    DialogDescription description;
    description.title = QStringLiteral("Stundenraster");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Timetable/TimegridEditorContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Timetable/TimegridEditorActions.qml"));
    description.model = content;
    description.options.desktopMaxWidth = 480;
    description.options.disposeOnClose = {content};
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace sorvantik
