/*
 * Checks the rules by which a restore turns stored rows and their field clocks back into sync
 * work. The order of steps is taken from the real table contract, while the per-record cases pair
 * the real grades table with made-up clocks. A record's clocks, open work and present columns go
 * in, and an upsert, a deletion or nothing comes out. The last test covers the epoch check of a
 * full pull, which keeps state between calls, so the order of its expectations matters.
 */
#include "packages/sync/pull/full_pull_epoch.h"
#include "packages/sync/restore/restore_replay.h"
#include "packages/sync/sync_contract.h"
#include "packages/sync/table_order.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace sorvantik;

namespace {

// The lookup result is dereferenced without a check, so the tests using it need a table of this
// name in the contract.
const SyncTable& grades()
{
    return *kSyncTableByName().find(QStringLiteral("grades"));
}

// The second is padded to two digits, so clock(2) contains 08:00:02. The clocks differ in that
// place alone and sort as text in time order.
QString clock(int second)
{
    return QStringLiteral("2026-02-01T08:00:%1.000000Z_0000_dev").arg(second, 2, 10, QLatin1Char('0'));
}

TEST(RestoreReplayTest, StepsDeleteLeavesFirstThenWriteParentsFirstThenDeleteParentsLast)
{
    const QList<ReplayStep> steps = replaySteps(topologicalOrder());
    QStringList order;
    for (const ReplayStep& step : steps) {
        // Cutting the first 12 characters leaves the bare phase name, so an entry reads like
        // upserts:grades, the form the searches below look for.
        order.append(toString(step.phase).mid(12) + u':' + step.table.name);
    }
    // Every table is written once; only referenced tables wait for the last phase.
    EXPECT_EQ(order.filter(QRegularExpression(QStringLiteral("^upserts:"))).size(), 17);
    // No table references grades, so its deletions can run before anything is written.
    EXPECT_LT(order.indexOf(QStringLiteral("childlessDeletes:grades")),
              order.indexOf(QStringLiteral("upserts:school_classes")));
    EXPECT_LT(order.indexOf(QStringLiteral("upserts:school_classes")),
              order.indexOf(QStringLiteral("upserts:students")));
    // Deletions run the other way round from writes: students refer to school_classes, so their
    // rows have to go first.
    EXPECT_LT(order.indexOf(QStringLiteral("otherDeletes:students")),
              order.indexOf(QStringLiteral("otherDeletes:school_classes")));
    // An index of -1 means the step is absent: these two tables each take their deletions in one
    // of the two delete phases, not in both.
    EXPECT_EQ(order.indexOf(QStringLiteral("otherDeletes:grades")), -1);
    EXPECT_EQ(order.indexOf(QStringLiteral("childlessDeletes:school_classes")), -1);
    EXPECT_EQ(ReplayPosition({3, QStringLiteral("g7")}).toString(), QStringLiteral("ReplayPosition(3, after: g7)"));
}

TEST(RestoreReplayTest, WhatARecordReplaysInEachPhase)
{
    const FieldClockMap clocks{{QStringLiteral("date"), clock(1)}, {QStringLiteral("encrypted_value"), clock(2)}};
    // The "*" key takes the place of a column name and marks the whole record as deleted; its
    // clock is the one a ReplayDelete carries.
    const FieldClockMap deleted{{QStringLiteral("*"), clock(9)}};
    const QStringList row{QStringLiteral("date"), QStringLiteral("encrypted_value")};
    struct Case
    {
        const char* name;
        FieldClockMap clocks;
        bool open;
        // With open set, nullopt holds back the whole record, while a set holds back just the
        // named columns and their merge groups.
        std::optional<ColumnSet> openFields;
        ReplayPhase phase;
        std::optional<QStringList> row;
        std::optional<ReplayItem> expected;
    };
    // In the first case date has clock(1) and encrypted_value clock(2), and each passes its clock
    // to its group partner, so four fields come out of two. In the third, the open
    // grading_system_id also holds back encrypted_value, which leaves the date group.
    const QList<Case> cases{
        {"row with clocks", clocks, false, std::nullopt, ReplayPhase::upserts, row,
         ReplayUpsert{{{QStringLiteral("assessment_id"), clock(1)},
                       {QStringLiteral("date"), clock(1)},
                       {QStringLiteral("encrypted_value"), clock(2)},
                       {QStringLiteral("grading_system_id"), clock(2)}}}},
        {"pending whole row", clocks, true, std::nullopt, ReplayPhase::upserts, row, std::nullopt},
        {"open value group", clocks, true, ColumnSet{QStringLiteral("grading_system_id")}, ReplayPhase::upserts, row,
         ReplayUpsert{{{QStringLiteral("assessment_id"), clock(1)}, {QStringLiteral("date"), clock(1)}}}},
        {"no row to write", clocks, false, std::nullopt, ReplayPhase::upserts, std::nullopt, std::nullopt},
        {"seen deletion", deleted, false, std::nullopt, ReplayPhase::childlessDeletes, std::nullopt,
         ReplayDelete{clock(9)}},
        {"missing without deletion", clocks, false, std::nullopt, ReplayPhase::otherDeletes, std::nullopt,
         std::nullopt},
        {"deleted but rewritten", deleted, false, std::nullopt, ReplayPhase::otherDeletes, row, std::nullopt},
        {"deleted with open work", deleted, true, std::nullopt, ReplayPhase::childlessDeletes, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replayItem(c.clocks, c.open, c.openFields, c.phase, c.row, grades()), c.expected);
    }
}

TEST(RestoreReplayTest, AMergeGroupTakesItsNewestClockAndIsLeftOutWhileOpen)
{
    const FieldClockMap clocks{{QStringLiteral("encrypted_value"), clock(2)},
                               {QStringLiteral("grading_system_id"), clock(5)},
                               {QStringLiteral("encrypted_note"), clock(3)}};
    const QStringList row{QStringLiteral("encrypted_value"), QStringLiteral("grading_system_id"),
                          QStringLiteral("encrypted_note"), QStringLiteral("student_id")};
    // The value group has clocks 2 and 5, so both of its fields get 5. The note is in no group and
    // keeps 3, and student_id is left out because it has no clock.
    EXPECT_EQ(replayFields(grades(), clocks, {}, row),
              (FieldClockMap{{QStringLiteral("encrypted_note"), clock(3)},
                             {QStringLiteral("encrypted_value"), clock(5)},
                             {QStringLiteral("grading_system_id"), clock(5)}}));
    // One open field is enough to drop its group, although grading_system_id itself is not open.
    EXPECT_EQ(replayFields(grades(), clocks, {QStringLiteral("encrypted_value")}, row),
              (FieldClockMap{{QStringLiteral("encrypted_note"), clock(3)}}));
}

TEST(RestoreReplayTest, AnUnpinnedPullTakesTheFirstEpochItSeesAlsoNone)
{
    // The first call pins e1, so the same epoch passes again while e2 and a missing epoch are
    // refused.
    FullPullEpoch open;
    EXPECT_TRUE(open.accepts(QStringLiteral("e1")));
    EXPECT_TRUE(open.accepts(QStringLiteral("e1")));
    EXPECT_FALSE(open.accepts(QStringLiteral("e2")));
    EXPECT_FALSE(open.accepts(std::nullopt));

    FullPullEpoch none;
    EXPECT_TRUE(none.accepts(std::nullopt));
    // The flag tells "pinned to no epoch" apart from "nothing seen yet"; the empty epoch alone
    // could not.
    EXPECT_TRUE(none.pinned);
    EXPECT_FALSE(none.accepts(QStringLiteral("e1")));

    FullPullEpoch pinned = FullPullEpoch::pinnedTo(QStringLiteral("e2"));
    EXPECT_FALSE(pinned.accepts(QStringLiteral("e1")));
    EXPECT_TRUE(pinned.accepts(QStringLiteral("e2")));
}

}  // namespace
