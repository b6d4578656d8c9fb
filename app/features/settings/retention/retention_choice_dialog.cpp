/*
 * Backs the dialog that chooses how long finished school years are kept. A tapped row or the
 * switch ends in `pick`, which changes the selection in the model and starts `computePreview` when
 * the period is a different one; the result arrives later and fills `m_scope`. The preview text is
 * built from `m_selected`, `m_scope` and `m_loading`, so these have to change together. Nothing is
 * written until `apply` runs `store`, which hands the selected mode to the session's retention
 * commands. `showRetentionChoice` creates the model, gives it to the dialog and queues `begin`.
 */
#include "app/features/settings/retention/retention_choice_dialog.h"

#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/dialog_write.h"
#include "app/core/retention/retention_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/time/time_providers.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/settings/retention/retention_texts.h"
#include "packages/observability/app_logger.h"
#include "packages/observability/fire_in_session.h"

#include <QVariantMap>

namespace sorvantik {

RetentionChoiceModel::RetentionChoiceModel(Container& session, RetentionMode current, QObject* parent)
    : QObject(parent)
    , m_session(&session)
    , m_current(current)
    , m_selected(current)
{
}

QString RetentionChoiceModel::intro() const
{
    return QStringLiteral("Wie lange bleiben abgeschlossene Schuljahre erhalten? Danach fragt die App nach – oder "
                          "löscht automatisch, wenn du das unten einschaltest.");
}

QVariantList RetentionChoiceModel::options() const
{
    // Rows are matched by label, and the label carries only the period: AskAfterYears{5} and
    // AutoAfterYears{5} both check the row of 5 years. A current period outside `kYearChoices`,
    // say 4, leaves no row checked.
    const QString chosen = retentionDurationLabel(m_selected);
    QVariantList rows;
    const auto row = [&chosen](const QString& label) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("checked"), label == chosen}};
    };
    // This row has to stay first: `chooseOption` reads index 0 as NeverDelete and index n as
    // `kYearChoices[n - 1]`.
    rows.append(row(retentionDurationLabel(NeverDelete{})));
    for (const int years : kYearChoices) {
        rows.append(row(retentionDurationLabel(AskAfterYears{years})));
    }
    return rows;
}

bool RetentionChoiceModel::offersAutomatic() const
{
    return !std::holds_alternative<NeverDelete>(m_selected);
}

bool RetentionChoiceModel::automatic() const
{
    return std::holds_alternative<AutoAfterYears>(m_selected);
}

QString RetentionChoiceModel::automaticSubtitle() const
{
    return QStringLiteral("Die App kündigt die Löschung 14 Tage vorher an und führt sie dann ohne Nachfrage aus. "
                          "Ausgeschaltet fragt sie jedes Mal.");
}

QString RetentionChoiceModel::previewText() const
{
    // Without a scope there is nothing to dereference below, so both conditions show the waiting
    // text.
    if (m_loading || !m_scope) {
        return QStringLiteral("Umfang wird ermittelt …");
    }
    return retentionPreview(m_selected, *m_scope);
}

QString RetentionChoiceModel::previewNote() const
{
    if (!offersAutomatic()) {
        return {};
    }
    return QStringLiteral("In manchen Ländern gelten längere Aufbewahrungspflichten für Leistungsnachweise. Prüfe "
                          "die Vorgaben deiner Schule.");
}

QString RetentionChoiceModel::checkGlyph() const
{
    return iconText(materialIcon<"check">());
}

QString RetentionChoiceModel::infoGlyph() const
{
    return iconText(materialIcon<"info_outline">());
}

void RetentionChoiceModel::begin()
{
    // `m_scope` is still empty here, so `pick` computes a preview although the selection stays the
    // same.
    pick(m_current);
}

void RetentionChoiceModel::pick(RetentionMode mode)
{
    // Has to be worked out before `m_selected` is overwritten. Switching from AskAfterYears{5} to
    // AutoAfterYears{5} keeps the label and thus the scope already found; going from 5 to 6 years
    // computes a new one. After a failed computation the scope is still missing, so the next pick
    // tries again.
    const bool reload = !m_scope || retentionDurationLabel(mode) != retentionDurationLabel(m_selected);
    m_selected = mode;
    Q_EMIT selectionChanged();
    if (!reload) {
        Q_EMIT previewChanged();
        return;
    }
    // The old scope goes first, so the counts of the former period are never shown beside the new
    // selection.
    m_scope.reset();
    m_loading = true;
    Q_EMIT previewChanged();
    detach(computePreview(mode), LogArea::retention, QStringLiteral("Vorschau der Aufbewahrung"));
}

void RetentionChoiceModel::chooseOption(int index)
{
    if (index == 0) {
        pick(NeverDelete{});
        return;
    }
    // Valid rows are 1 to 5: index 1 gives 3 years, index 5 gives 10. Any other index changes
    // nothing.
    if (index < 1 || index > int(std::size(kYearChoices))) {
        return;
    }
    const int years = kYearChoices[index - 1];
    // Read from the old selection, so the switch keeps its position. Coming from NeverDelete it
    // counts as off, and a tapped period becomes AskAfterYears.
    if (automatic()) {
        pick(AutoAfterYears{years});
    } else {
        pick(AskAfterYears{years});
    }
}

void RetentionChoiceModel::setAutomatic(bool on)
{
    // Without a period there is nothing to switch, and a repeated value would only send needless
    // signals.
    const std::optional<int> years = retentionYearsOf(m_selected);
    if (!years || on == automatic()) {
        return;
    }
    if (on) {
        pick(AutoAfterYears{*years});
    } else {
        pick(AskAfterYears{*years});
    }
}

QCoro::Task<void> RetentionChoiceModel::computePreview(RetentionMode mode)
{
    // The dialog may close and delete the model during the wait, so everything after it goes
    // through `self`. The label is kept to recognise a result that the selection has moved past:
    // tapping 3 and then 8 years drops the answer for 3.
    const QPointer<RetentionChoiceModel> self(this);
    const QString label = retentionDurationLabel(mode);
    try {
        const auto queries = m_session->read(retentionQueriesProvider);
        const Instant now = m_session->read(clockProvider)->now();
        const RetentionScope scope = co_await queries->findEligible(mode, now);
        // A result for an earlier selection, or for a dialog that has closed, is dropped.
        if (!self || retentionDurationLabel(self->m_selected) != label) {
            co_return;
        }
        // Scope and flag are both set before the signal, because its listeners read the text from
        // them at once.
        self->m_scope = scope;
        self->m_loading = false;
        Q_EMIT self->previewChanged();
    } catch (...) {
        // The preview keeps saying that it is being computed; choosing still works.
        AppLogger::warn(QStringLiteral("Umfang der Aufbewahrung nicht ermittelt"), LogArea::retention,
                        std::current_exception());
    }
}

void RetentionChoiceModel::apply(QObject* button, DialogFrameModel* dialog)
{
    // The lambda holds guarded pointers, as model, button and dialog can each be gone before the
    // write has finished.
    DialogHelper::callGuarded(
        button,
        [self = QPointer(this), button = QPointer<QObject>(button), dialog = QPointer<DialogFrameModel>(dialog)] {
            return store(self, button, dialog);
        },
        QStringLiteral("Aufbewahrung speichern"));
}

// Static, so that the coroutine reaches the model only through `self`. The selected mode is read
// before the wait; afterwards only the dialog, the button and the outcome are used, and the model
// may already be deleted.
QCoro::Task<void> RetentionChoiceModel::store(QPointer<RetentionChoiceModel> self, QPointer<QObject> button,
                                              QPointer<DialogFrameModel> dialog)
{
    if (!self) {
        co_return;
    }
    const auto commands = self->m_session->read(retentionCommandsProvider);
    const WriteOutcome<> outcome = co_await commands->setMode(self->m_selected);
    settleDialogWrite(dialog, button.data(), outcome);
}

QCoro::Task<void> showRetentionChoice(QObject* context, Container& session, RetentionMode current)
{
    auto* model = new RetentionChoiceModel(session, current);
    DialogDescription description;
    description.title = model->title();
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/RetentionChoiceContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Settings/RetentionChoiceActions.qml"));
    description.model = model;
    // The model is created without a parent, so this entry is what ties its lifetime to the
    // dialog.
    description.options.disposeOnClose = {model};
    // After the dialog's first frame: the current mode picked, which computes the first preview.
    QMetaObject::invokeMethod(model, &RetentionChoiceModel::begin, Qt::QueuedConnection);
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace sorvantik
