/*
 * Asks, for newly found WebUntis courses, whether to create a class, link an existing one or skip
 * the course. The model sorts the courses, narrows the known classes to the given year and
 * proposes a target per course. Entries and targets are parallel lists joined by index, and the
 * visible rows are rebuilt from them after a change. Saving turns both lists into one import map
 * and awaits the write; an error text goes to the model, and the caller learns from the close
 * value whether the import went through.
 */
#include "app/features/classes/presentation/dialogs/class_import_mapping_dialog.h"

#include "app/core/result/dialog_write.h"
#include "app/core/utils/dialogs/dialog_helper.h"
#include "app/features/classes/presentation/acl/untis_class_acl.h"
#include "app/features/classes/providers.h"
#include "packages/class_register/classes/class_naming.h"
#include "packages/core/text/german_order.h"
#include "packages/core/text/text_match.h"

#include <QVariantMap>

#include <algorithm>

namespace sorvantik {

namespace {

// The chooser's two fixed entries come before the classes.
constexpr int kCreateAsNew = 0;
constexpr int kSkip = 1;
// Class i of the year sits at chooser index kFirstClass + i, so the third class has index 2 + 2 =
// 4. choices(), choiceOf(), targetOf() and choose() depend on this layout and must change
// together.
constexpr int kFirstClass = 2;

QList<SchoolClassEntity> classesOfYear(const QList<SchoolClassEntity>& all, const QString& year)
{
    QList<SchoolClassEntity> classes;
    for (const SchoolClassEntity& schoolClass : all) {
        if (schoolClass.schoolYear == year) {
            classes.append(schoolClass);
        }
    }
    // The overview's order: the first class of a name is the one the proposal takes.
    std::sort(classes.begin(), classes.end(),
              [](const SchoolClassEntity& a, const SchoolClassEntity& b) { return classListLess(a, b); });
    return classes;
}

// The courses in the order the teacher reads them: WebUntis class, then subject, in German order.
QList<ClassImportEntry> sortedEntries(QList<ClassImportEntry> entries)
{
    // The sort is stable, so courses with equal name and subject keep the order they came in. The
    // subject counts only when the names compare as equal.
    std::stable_sort(entries.begin(), entries.end(), [](const ClassImportEntry& a, const ClassImportEntry& b) {
        if (const int byName = germanCompare(a.name, b.name); byName != 0) {
            return byName < 0;
        }
        return germanLess(a.subject, b.subject);
    });
    return entries;
}

QString classChoiceLabel(const SchoolClassEntity& schoolClass)
{
    // A missing subject and an empty one are treated alike, which avoids a label such as "7a ()".
    if (!schoolClass.subject || schoolClass.subject->isEmpty()) {
        return schoolClass.name;
    }
    return schoolClass.name + QStringLiteral(" (") + *schoolClass.subject + u')';
}

QCoro::Task<void> saveFor(QPointer<ClassImportMappingModel> self, QPointer<DialogFrameModel> dialog)
{
    // The model may be gone by the time the guarded action runs. This free function holds only a
    // QPointer and tests it before entering the member coroutine.
    if (self) {
        auto saving = self->runSave(dialog);
        co_await std::move(saving);
    }
}

QVariantMap choice(const QString& label, const QString& tone)
{
    return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("tone"), tone}};
}

}  // namespace

QList<ClassImportTarget> proposedTargets(const QList<ClassImportEntry>& entries,
                                         const QList<SchoolClassEntity>& yearClasses)
{
    QList<ClassImportTarget> targets;
    for (const ClassImportEntry& entry : entries) {
        const QString key = textMatchKey(entry.name);
        // A class is not used up by a match: two courses named "7a", one for maths and one for
        // German, are both proposed for the same class "7a". If several classes share a key, the
        // first in the list wins.
        const auto match = std::find_if(yearClasses.begin(), yearClasses.end(),
                                        [&](const SchoolClassEntity& c) { return textMatchKey(c.name) == key; });
        if (match != yearClasses.end()) {
            // Exactly one target is appended per entry, in either branch, which keeps target i
            // belonging to entry i.
            targets.append(MapToExisting{match->id});
        } else {
            targets.append(CreateAsNew{});
        }
    }
    return targets;
}

// m_year must be initialised before m_yearClasses, because the filter reads the member and the
// parameter has been moved from. The targets are proposed in the body, once both sorted lists
// exist, and the rows come last because they show the targets.
ClassImportMappingModel::ClassImportMappingModel(QString year, const QList<ImportableClass>& importable,
                                                 const QList<SchoolClassEntity>& allClasses,
                                                 std::shared_ptr<ClassCommands> commands, QObject* parent)
    : QObject(parent)
    , m_year(std::move(year))
    , m_entries(sortedEntries(UntisClassAcl::toEntries(importable)))
    , m_yearClasses(classesOfYear(allClasses, m_year))
    , m_commands(std::move(commands))
{
    m_targets = proposedTargets(m_entries, m_yearClasses);
    refreshRows();
}

QVariantList ClassImportMappingModel::choices() const
{
    // The two fixed entries must stand at kCreateAsNew and kSkip, with the classes following in
    // the order of m_yearClasses.
    QVariantList list{choice(QStringLiteral("+ Als neue Klasse anlegen"), QStringLiteral("primary")),
                      choice(QStringLiteral("Nicht importieren"), QStringLiteral("error"))};
    for (const SchoolClassEntity& schoolClass : m_yearClasses) {
        list.append(choice(classChoiceLabel(schoolClass), QStringLiteral("plain")));
    }
    return list;
}

int ClassImportMappingModel::choiceOf(const ClassImportTarget& target) const
{
    if (std::holds_alternative<SkipImport>(target)) {
        return kSkip;
    }
    if (const auto* existing = std::get_if<MapToExisting>(&target)) {
        for (int i = 0; i < m_yearClasses.size(); ++i) {
            if (m_yearClasses[i].id == existing->classId) {
                return kFirstClass + i;
            }
        }
    }
    // Reached for CreateAsNew, and also for a MapToExisting whose id is not among the classes of
    // the year.
    return kCreateAsNew;
}

ClassImportTarget ClassImportMappingModel::targetOf(int choice) const
{
    if (choice == kSkip) {
        return SkipImport{};
    }
    // The inverse of choiceOf(). With three classes, choice 3 gives class 3 - 2 = 1, the second
    // one. Choice 5 would give 3, which is past the end, and falls through to CreateAsNew;
    // choose() already turns such values away.
    if (choice >= kFirstClass && choice - kFirstClass < m_yearClasses.size()) {
        return MapToExisting{m_yearClasses[choice - kFirstClass].id};
    }
    return CreateAsNew{};
}

void ClassImportMappingModel::refreshRows()
{
    QList<ClassImportRow> rows;
    for (int i = 0; i < m_entries.size(); ++i) {
        const ClassImportEntry& entry = m_entries[i];
        // The course reference serves as the row's key, so a row keeps its identity when its
        // choice changes.
        rows.append(ClassImportRow{entry.ref.toString(),
                                   QStringLiteral("Untis: ") + entry.name + QStringLiteral(" (") + entry.subject + u')',
                                   choiceOf(m_targets[i])});
    }
    m_rows.setRows(rows);
}

ClassImportMap ClassImportMappingModel::mapping() const
{
    ClassImportMap map;
    for (int i = 0; i < m_entries.size(); ++i) {
        map.set(m_entries[i], m_targets[i]);
    }
    return map;
}

void ClassImportMappingModel::choose(int row, int choice)
{
    // With three classes the accepted choices are 0 to 4. Anything outside leaves the current
    // target as it is.
    if (row < 0 || row >= m_targets.size() || choice < 0 || choice >= kFirstClass + m_yearClasses.size()) {
        return;
    }
    const ClassImportTarget target = targetOf(choice);
    if (target == m_targets[row]) {
        return;
    }
    m_targets[row] = target;
    refreshRows();
}

void ClassImportMappingModel::setErrorText(const QString& text)
{
    if (text == m_errorText) {
        return;
    }
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void ClassImportMappingModel::save(QObject* button, DialogFrameModel* dialog)
{
    // guarded() may hand back an empty action, in which case no save is started. The lambda holds
    // QPointers, because model and dialog can both disappear before it runs.
    const DialogHelper::Action action = DialogHelper::guarded(
        button, [self = QPointer(this), dialog = QPointer<DialogFrameModel>(dialog)] { return saveFor(self, dialog); });
    if (action) {
        detach(action(), LogArea::ui, QStringLiteral("Klassen verknüpfen"));
    }
}

QCoro::Task<void> ClassImportMappingModel::runSave(QPointer<DialogFrameModel> dialog)
{
    // The model can be destroyed while the import is pending. Commands and year are copied to
    // locals, and self is tested after the wait before the model is touched again.
    const QPointer<ClassImportMappingModel> self(this);
    const std::shared_ptr<ClassCommands> commands = m_commands;
    const QString year = m_year;
    // The mapping is fixed at this point; a choice made while the write is running does not alter
    // what is being saved.
    ClassImportMap choices = mapping();
    const WriteOutcome<> outcome = co_await commands->importClassesWithMappings(year, std::move(choices));
    if (!self) {
        co_return;
    }
    settleDialogWriteInPlace(dialog, outcome, [&](const QString& text) { self->setErrorText(text); });
}

QCoro::Task<MappingDialogResult> ClassImportMappingDialog::show(QString year, QList<ImportableClass> importable,
                                                                QObject* context, QList<SchoolClassEntity> allClasses,
                                                                Container& container)
{
    auto* model =
        new ClassImportMappingModel(std::move(year), importable, allClasses, container.read(classCommandsProvider));
    DialogDescription description;
    description.title = QStringLiteral("Neue WebUntis-Klassen gefunden");
    description.content = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ClassImportMappingContent.qml"));
    description.actions = QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Classes/ClassImportMappingActions.qml"));
    description.model = model;
    description.options.barrierDismissible = false;
    description.options.disposeOnClose = {model};
    const std::optional<QVariant> closed = co_await DialogHelper::showResponsiveDialog(context, std::move(description));
    // Both a close without a value and a close with false count as cancelled. The && binds tighter
    // than the conditional, so toBool() is reached only when there is a value.
    co_return closed && closed->toBool() ? MappingDialogResult::imported : MappingDialogResult::cancelled;
}

}  // namespace sorvantik
