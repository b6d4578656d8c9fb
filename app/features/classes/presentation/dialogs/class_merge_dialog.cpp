/*
 * Merges one class into another of the same school year. The model subscribes to the class list
 * and rebuilds the sorted candidates whenever a list arrives, while the chosen target is
 * remembered by id so that it survives reordering. Index, mismatch text and permission to merge
 * are derived from that id on request, and changed() announces a new list or a new choice. The
 * merge copies what it needs, awaits the command and leaves closing and feedback to the shared
 * dialog-write helper.
 */
#include "app/features/classes/presentation/dialogs/class_merge_dialog.h"

#include "app/core/result/dialog_write.h"
#include "app/core/theme/material_icon.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/classes/presentation/class_screen_rules.h"
#include "app/features/classes/providers.h"
#include "packages/observability/fire_in_session.h"

namespace sorvantik {

ClassMergeModel::ClassMergeModel(QObject* context, SchoolClassUIModel source, std::shared_ptr<IClassQueries> queries,
                                 std::shared_ptr<ClassCommands> commands, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_source(std::move(source))
    , m_commands(std::move(commands))
{
    // Subscribing comes last because classesArrived() reads m_source, which must be in place
    // before a list can arrive.
    m_watch =
        queries->watchClasses().listen([this](const QList<SchoolClassEntity>& classes) { classesArrived(classes); });
}

void ClassMergeModel::classesArrived(const QList<SchoolClassEntity>& classes)
{
    QList<SchoolClassUIModel> candidates;
    for (const SchoolClassEntity& entity : classes) {
        // The source cannot be merged into itself, and classes of other school years are not
        // offered.
        if (entity.id != m_source.id() && entity.schoolYear == m_source.schoolYear()) {
            candidates.append(SchoolClassUIModel::fromEntity(entity));
        }
    }
    m_candidates = sortedByName(std::move(candidates));
    // A target that went away is no longer chosen.
    if (m_targetId && target() == nullptr) {
        m_targetId.reset();
    }
    Q_EMIT changed();
}

// The pointer leads into m_candidates and is valid only until the next list replaces them. Copy
// what is needed before suspending.
const SchoolClassUIModel* ClassMergeModel::target() const
{
    for (const SchoolClassUIModel& candidate : m_candidates) {
        if (m_targetId && candidate.id() == *m_targetId) {
            return &candidate;
        }
    }
    return nullptr;
}

QString ClassMergeModel::warning() const
{
    return QStringLiteral("Achtung: \"") + m_source.name
           + QStringLiteral("\" wird danach gelöscht. Es gilt der Sitzplan der Zielklasse, die neuen Lernenden "
                            "bekommen dort noch keinen Platz.");
}

QStringList ClassMergeModel::choices() const
{
    QStringList labels;
    for (const SchoolClassUIModel& candidate : m_candidates) {
        labels.append(classChoiceLabel(candidate));
    }
    return labels;
}

// The index is worked out from the id on each call, because a new list can shift it. If the target
// is at 1 and a class sorting before it is added, the result becomes 2 while the choice stays the
// same.
int ClassMergeModel::targetIndex() const
{
    for (int i = 0; i < m_candidates.size(); ++i) {
        if (m_targetId && m_candidates[i].id() == *m_targetId) {
            return i;
        }
    }
    return -1;
}

void ClassMergeModel::setTargetIndex(int index)
{
    // Comparing with the current index avoids a needless changed(). As -1 is refused, a choice is
    // cleared only when its class leaves the list.
    if (index < 0 || index >= m_candidates.size() || index == targetIndex()) {
        return;
    }
    m_targetId = m_candidates[index].id();
    Q_EMIT changed();
}

QString ClassMergeModel::mismatch() const
{
    const SchoolClassUIModel* chosen = target();
    // Empty both when the grading systems match and when nothing is chosen. An empty text
    // therefore does not mean that merging is possible; canMerge() also requires a target.
    if (chosen == nullptr || systemsMatch(chosen->entity, m_source.entity)) {
        return QString();
    }
    return QStringLiteral("Nicht möglich: \"") + chosen->name
           + QStringLiteral("\" verwendet ein anderes Notensystem. Bestehende Noten würden in der falschen Skala "
                            "interpretiert.");
}

bool ClassMergeModel::canMerge() const
{
    const SchoolClassUIModel* chosen = target();
    return chosen != nullptr && systemsMatch(chosen->entity, m_source.entity);
}

QString ClassMergeModel::mergeGlyph() const
{
    return iconText(materialIcon<"merge">());
}

void ClassMergeModel::merge(QObject* button, DialogFrameModel* dialog)
{
    if (!canMerge()) {
        return;
    }
    const QPointer<DialogFrameModel> frame = dialog;
    DialogHelper::callGuarded(
        button, [this, frame] { return runMerge(frame); }, QStringLiteral("Klassen verschmelzen"));
}

QCoro::Task<void> ClassMergeModel::runMerge(QPointer<DialogFrameModel> dialog)
{
    // The target is looked up again rather than carried over from merge(), since a newly arrived
    // list may have dropped it in the meantime.
    const SchoolClassUIModel* chosen = target();
    if (chosen == nullptr) {
        co_return;
    }
    // Copies are taken before the wait: a new list would leave the chosen pointer dangling, and
    // closing the dialog disposes the model. After the co_await only locals are used.
    const SchoolClassEntity source = m_source.entity;
    const SchoolClassEntity into = chosen->entity;
    const QPointer<QObject> context = m_context;
    const std::shared_ptr<ClassCommands> commands = m_commands;
    const WriteOutcome<> outcome = co_await commands->mergeClasses(source, into);
    // After a refusal or a failure the choice stays for another try.
    settleDialogWrite(dialog, context.data(), outcome, QStringLiteral("Verschmelzen fehlgeschlagen."),
                      [] { SnackbarHelper::showSuccess(QStringLiteral("Klassen verschmolzen.")); });
}

void ClassMergeDialog::show(QObject* context, Container& container, SchoolClassUIModel source)
{
    // Returns without waiting for the dialog; the detached task carries on by itself.
    detach(run(context, container, std::move(source)), LogArea::ui, QStringLiteral("Klasse verschmelzen"));
}

QCoro::Task<void> ClassMergeDialog::run(QObject* context, Container& container, SchoolClassUIModel source)
{
    auto* model = new ClassMergeModel(context, std::move(source), container.read(classQueriesProvider),
                                      container.read(classCommandsProvider));
    DialogDescription description;
    description.title = QStringLiteral("Klasse verschmelzen");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ClassMergeContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ClassMergeActions.qml"));
    description.model = model;
    // The model has no parent, so the dialog has to dispose it on closing.
    description.options.disposeOnClose = {model};
    co_await DialogHelper::showResponsiveDialog(context, std::move(description));
}

}  // namespace sorvantik
