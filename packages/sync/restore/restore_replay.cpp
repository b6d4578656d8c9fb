/*
 * Plans what the device sends again after a server restore. replaySteps turns the tables into an
 * ordered list of phase and table pairs; for one record in such a step, replayItem chooses an
 * upsert, a delete or nothing, and takes an upsert's clocks from replayFields. No state is kept
 * between calls, so the result depends on the arguments alone.
 */
#include "packages/sync/restore/restore_replay.h"

#include "packages/sync/clock/parsed_hlc.h"

#include <QSet>

#include <algorithm>

namespace sorvantik {

namespace {

const QString kDeletionClock = QStringLiteral("*");

}  // namespace

QString toString(ReplayPhase phase)
{
    switch (phase) {
    case ReplayPhase::childlessDeletes:
        return QStringLiteral("ReplayPhase.childlessDeletes");
    case ReplayPhase::upserts:
        return QStringLiteral("ReplayPhase.upserts");
    case ReplayPhase::otherDeletes:
        return QStringLiteral("ReplayPhase.otherDeletes");
    }
    return QString();
}

QList<ReplayStep> replaySteps(const QList<SyncTable>& dependencyOrder)
{
    QSet<QString> referenced;
    for (const SyncTable& table : dependencyOrder) {
        for (const Reference& reference : table.references) {
            // A table that references just itself still counts as childless, so its deletes run in
            // the first phase.
            if (reference.table != table.name) {
                referenced.insert(reference.table);
            }
        }
    }
    // Each table gets one upsert step and one delete step. For school_classes followed by
    // students, which references it, the result is: delete students, upsert school_classes, upsert
    // students, delete school_classes.
    QList<ReplayStep> steps;
    for (const SyncTable& table : dependencyOrder) {
        if (!referenced.contains(table.name)) {
            steps.append({ReplayPhase::childlessDeletes, table});
        }
    }
    for (const SyncTable& table : dependencyOrder) {
        steps.append({ReplayPhase::upserts, table});
    }
    for (auto table = dependencyOrder.crbegin(); table != dependencyOrder.crend(); ++table) {
        if (referenced.contains(table->name)) {
            steps.append({ReplayPhase::otherDeletes, *table});
        }
    }
    return steps;
}

QString ReplayPosition::toString() const
{
    return QStringLiteral("ReplayPosition(") + QString::number(step) + QStringLiteral(", after: ")
           + (after ? *after : QStringLiteral("null")) + QLatin1Char(')');
}

std::optional<ReplayItem> replayItem(const FieldClockMap& recordClocks, bool hasOpenWork,
                                     const std::optional<ColumnSet>& openFields, ReplayPhase phase,
                                     const std::optional<QStringList>& rowColumns, const SyncTable& table)
{
    if (phase == ReplayPhase::upserts) {
        if (!rowColumns) {
            return std::nullopt;
        }
        // A pending whole-row change is pushed by the outbox itself.
        if (hasOpenWork && !openFields) {
            return std::nullopt;
        }
        // openFields has a value whenever hasOpenWork is true here, since the other case returned
        // above. The upsert is returned even if its field map is empty.
        return ReplayUpsert{replayFields(table, recordClocks, hasOpenWork ? *openFields : ColumnSet(), *rowColumns)};
    }
    // A row that still exists or has edits waiting must not be replayed as deleted.
    if (rowColumns || hasOpenWork) {
        return std::nullopt;
    }
    const auto deletion = recordClocks.find(kDeletionClock);
    if (deletion == recordClocks.end()) {
        return std::nullopt;
    }
    return ReplayDelete{deletion->second};
}

FieldClockMap replayFields(const SyncTable& table, const FieldClockMap& recordClocks, const ColumnSet& openFields,
                           const QStringList& rowColumns)
{
    ColumnSet candidates;
    for (const QString& column : rowColumns) {
        if (recordClocks.contains(column)) {
            candidates.insert(column);
        }
    }
    FieldClockMap fields;
    while (!candidates.empty()) {
        // Taking the whole group out of the candidates handles it once. The loop ends only if the
        // expansion contains the column it was given.
        const ColumnSet members = expandMergeGroups(table, ColumnSet{*candidates.begin()});
        for (const QString& member : members) {
            candidates.erase(member);
        }
        const bool open = std::any_of(members.cbegin(), members.cend(),
                                      [&](const QString& member) { return openFields.contains(member); });
        if (open) {
            continue;
        }
        QList<QString> clocks;
        for (const QString& member : members) {
            if (const auto clock = recordClocks.find(member); clock != recordClocks.end()) {
                clocks.append(clock->second);
            }
        }
        const std::optional<QString> newest = newestClock(clocks);
        if (!newest) {
            continue;
        }
        // Members without a clock of their own are stamped too: if only encrypted_value has a
        // clock, grading_system_id gets the same one.
        for (const QString& member : members) {
            fields[member] = *newest;
        }
    }
    return fields;
}

}  // namespace sorvantik
