/*
 * Turns the dialog's rows, options and target year into a promotion plan and hands that plan to
 * the class commands on submit. A setter that really changes something calls replan(), which
 * rebuilds the plan from scratch, puts the findings under the rows and emits changed(). submit()
 * starts runSubmit(), which awaits the write and stores a successful result in a shared receipt.
 * show() holds on to that receipt before it waits, because the model is disposed of with the
 * dialog.
 */
#include "app/features/classes/presentation/dialogs/promote_classes_dialog.h"

#include "app/core/result/dialog_write.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/providers.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

namespace {

// Row::selected keeps its default of true, so the dialog opens with every source ticked and a
// suggested name filled in.
QList<PromotionRowsModel::Row> rowsFor(const QList<SchoolClassEntity>& sources)
{
    QList<PromotionRowsModel::Row> rows;
    for (const SchoolClassEntity& source : sources) {
        rows.append(PromotionRowsModel::Row{source, successorName(source.name)});
    }
    return rows;
}

}  // namespace

// The invalid plan in the initialiser list is a placeholder until replan() in the body replaces
// it. replan() reads the rows, the year and the options, so it has to come after they are set.
PromoteClassesModel::PromoteClassesModel(QList<SchoolClassEntity> allClasses, const QList<SchoolClassEntity>& sources,
                                         QString targetYear, QStringList yearChoices,
                                         std::shared_ptr<ClassCommands> commands, QObject* parent)
    : QObject(parent)
    , m_allClasses(std::move(allClasses))
    , m_rows(new PromotionRowsModel(rowsFor(sources), this))
    , m_targetYear(std::move(targetYear))
    , m_yearChoices(std::move(yearChoices))
    , m_plan(PlanInvalid{{NothingSelected{}}})
    , m_commands(std::move(commands))
{
    replan();
}

void PromoteClassesModel::replan()
{
    std::vector<PromotionRequest> requests;
    // Maps a request back to its row, since deselected rows make no request: with rows 0 and 2
    // ticked this is {0, 2}, and request 1 belongs to row 2.
    QList<int> requestRows;
    const QList<PromotionRowsModel::Row>& rows = m_rows->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].selected) {
            requests.push_back(PromotionRequest{rows[i].newName, rows[i].source});
            requestRows.append(i);
        }
    }
    m_plan = PromotionPlan::build(m_allClasses, m_options, requests, m_targetYear);

    // One entry per row, starting as empty text without error. A row that gets no finding below,
    // or is deselected, thereby loses its earlier note.
    QList<std::pair<QString, bool>> notes(rows.size());
    const auto noteFor = [&](const QString& sourceId, const QString& text) {
        for (int i = 0; i < rows.size(); ++i) {
            // Plan errors name the source class by id, not by row. Deselected rows are passed over
            // because they were not part of the plan.
            if (rows[i].selected && rows[i].source.id == sourceId) {
                notes[i] = {text, true};
            }
        }
    };
    if (const auto* invalid = std::get_if<PlanInvalid>(&m_plan)) {
        // A row with several errors shows the last one.
        for (const PromotionPlanError& error : invalid->errors) {
            if (const auto* inYear = std::get_if<SourceInTargetYear>(&error)) {
                noteFor(inYear->sourceId, QStringLiteral("Liegt schon in ") + m_targetYear);
            } else if (const auto* empty = std::get_if<EmptyName>(&error)) {
                noteFor(empty->sourceId, QStringLiteral("Name fehlt"));
            } else if (const auto* duplicate = std::get_if<DuplicateName>(&error)) {
                for (const QString& id : duplicate->sourceIds) {
                    noteFor(id, QStringLiteral("Doppelter Name"));
                }
            }
        }
    } else {
        // The lookup through requestRows relies on the promotions standing in the order of the
        // requests.
        const PromotionPlan& plan = std::get<PlanReady>(m_plan).plan;
        for (std::size_t i = 0; i < plan.promotions.size(); ++i) {
            // Taking over into a class that exists is a hint and leaves the plan ready, hence the
            // false error flag.
            if (const auto* existing = std::get_if<ExistingClass>(&plan.promotions[i].target)) {
                notes[requestRows[int(i)]] = {
                    QStringLiteral("In vorhandene „") + existing->name + QStringLiteral("“ übernehmen"), false};
            }
        }
    }
    m_rows->setNotes(notes);
    Q_EMIT changed();
}

void PromoteClassesModel::setTargetIndex(int index)
{
    // targetIndex() is -1 when the year is not among the choices, so that value can come back here
    // and must not index the list. Choosing the current year again changes nothing and emits
    // nothing.
    if (index < 0 || index >= m_yearChoices.size() || m_yearChoices[index] == m_targetYear) {
        return;
    }
    m_targetYear = m_yearChoices[index];
    replan();
}

void PromoteClassesModel::setSeating(bool on)
{
    if (on == m_options.seating) {
        return;
    }
    m_options.seating = on;
    replan();
}

void PromoteClassesModel::setChecklists(bool on)
{
    if (on == m_options.checklists) {
        return;
    }
    m_options.checklists = on;
    replan();
}

void PromoteClassesModel::setRowSelected(int row, bool selected)
{
    // False means a row out of range or an unchanged value. After a real change the old submit
    // error goes before replan(), whose changed() also announces errorText.
    if (m_rows->setSelected(row, selected)) {
        m_errorText.clear();
        replan();
    }
}

void PromoteClassesModel::setRowName(int row, const QString& name)
{
    // replan() writes back notes but no names, so the text being typed is not overwritten.
    if (m_rows->setNewName(row, name)) {
        m_errorText.clear();
        replan();
    }
}

QString PromoteClassesModel::submitLabel() const
{
    // Counts ticked rows whether or not the plan is ready: three rows with one deselected count as
    // 2.
    qsizetype selected = 0;
    for (const PromotionRowsModel::Row& row : m_rows->rows()) {
        selected += row.selected ? 1 : 0;
    }
    return classCountText(selected, QStringLiteral(" übernehmen"));
}

QString PromoteClassesModel::submitGlyph() const
{
    return iconText(materialIcon<"upgrade">());
}

void PromoteClassesModel::submit(QObject* button, DialogFrameModel* dialog)
{
    if (!planReady()) {
        return;
    }
    const QPointer<DialogFrameModel> frame = dialog;
    // The lambda is not a coroutine itself. It passes the pointer by value into runSubmit(), whose
    // own frame keeps it through the wait.
    DialogHelper::callGuarded(
        button, [this, frame] { return runSubmit(frame); }, QStringLiteral("Klassen übernehmen"));
}

QCoro::Task<void> PromoteClassesModel::runSubmit(QPointer<DialogFrameModel> dialog)
{
    // The model can be gone when the write returns, so nothing after the co_await may touch a
    // member except through self.
    const QPointer<PromoteClassesModel> self(this);
    const auto* ready = std::get_if<PlanReady>(&m_plan);
    if (ready == nullptr) {
        co_return;
    }
    // A copy, because `ready` points into m_plan and an edit during the write would replace what
    // it points to.
    const PromotionPlan plan = ready->plan;
    const std::shared_ptr<ClassCommands> commands = m_commands;
    const std::shared_ptr<std::optional<PromotionReceipt>> receipt = m_receipt;
    const WriteOutcome<PromotionReceipt> outcome = co_await commands->promoteClasses(plan);
    // The receipt is read as the dialog closes.
    if (const auto* ok = std::get_if<WriteOk<PromotionReceipt>>(&outcome)) {
        *receipt = ok->value;
    }
    // A read-only outcome gets its own message asking to try again; other failures show the text
    // handed to the callback.
    const bool readonly = std::holds_alternative<WriteReadonly>(outcome);
    settleDialogWriteInPlace(
        dialog, outcome,
        [self, readonly](const QString& text) {
            if (self) {
                self->m_errorText = readonly ? QStringLiteral("Gerade nur lesend – bitte gleich noch einmal.") : text;
                Q_EMIT self->changed();
            }
        },
        QStringLiteral("Übernehmen fehlgeschlagen."));
}

QCoro::Task<std::optional<PromotionReceipt>>
PromoteClassesDialog::show(QObject* context, QList<SchoolClassEntity> allClasses, Container& container,
                           QList<SchoolClassEntity> sources, QString targetYear, QStringList yearChoices)
{
    // Created without a parent; disposeOnClose below hands its disposal to the dialog.
    auto* model = new PromoteClassesModel(std::move(allClasses), sources, std::move(targetYear), std::move(yearChoices),
                                          container.read(classCommandsProvider));
    const std::shared_ptr<std::optional<PromotionReceipt>> receipt = model->receipt();
    DialogDescription description;
    description.title = QStringLiteral("Klassen übernehmen");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/PromoteClassesContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/PromoteClassesActions.qml"));
    description.model = model;
    description.options.disposeOnClose = {model};
    const std::optional<QVariant> closed = co_await DialogHelper::showResponsiveDialog(context, std::move(description));
    // Dismissing the dialog gives no value, and a value that is not true counts the same: no
    // receipt.
    if (!closed || !closed->toBool()) {
        co_return std::nullopt;
    }
    co_return std::optional<PromotionReceipt>(*receipt);
}

}  // namespace sorvantik
