/*
 * Pushes mutations to a running sync server and checks what the merge leaves behind: stored
 * records, tombstones, the sequence counter and the device's conflict inbox. State from another
 * device is seeded with deviceWrite(), then pulledWatermark() marks the point up to which the
 * device knows everything, and exchange() sends the push. The watermark has to be taken after the
 * seeding, or the seeded rows would show up in the answer next to what the push changed.
 */
#include "server/tests/sync_fixture.h"

namespace sorvantik::server::test {
namespace {

using SyncMergeTest = SyncFixture;

const QString kClasses = QStringLiteral("school_classes");

// The class "k1" before the device writes: unknown, written by the other device at second 10, or
// deleted by it at second 10.
enum class Before { unknown, live, tombstone };

// The newer clock wins, and losing is not a rejection: the mutation counts as handled and the loss
// is reported as a conflict. A write at second 5 against a stored 10 keeps "alt", raises the
// record's seq and adds one inbox entry; a write at 20 stores "neu" and adds none.
TEST_F(SyncMergeTest, ClocksDecideEachMergeOutcome)
{
    struct Case
    {
        const char* name;
        Before before;
        bool remove;             // the device deletes instead of writing
        int second;              // the device's clock against the stored 10
        bool expectDeleted;      // the record afterwards
        const char* expectName;  // encrypted_name afterwards ("" for a tombstone)
        const char* expectKind;  // the device's inbox entry, "" for none
        bool expectNewSeq;
    };
    // Losing at second 5 gives three kinds of entry: "field" for a write against a live row,
    // "deleted" for a write against a tombstone, "delete_lost" for a deletion against a live row.
    // The unknown cases also use second 5 and succeed, as there is no stored clock to lose
    // against.
    const Case cases[] = {
        {"(a) unknown: created", Before::unknown, false, 5, false, "neu", "", true},
        {"(b) newer: taken", Before::live, false, 20, false, "neu", "", true},
        {"(b) older: kept, re-stamped", Before::live, false, 5, false, "alt", "field", true},
        {"(b) equal: a resend changes nothing", Before::live, false, 10, false, "alt", "", false},
        {"(c) newer than the deletion: resurrected", Before::tombstone, false, 20, false, "neu", "", true},
        {"(c) older than the deletion: stays deleted", Before::tombstone, false, 5, true, "", "deleted", true},
        {"(e) newer delete: tombstone", Before::live, true, 20, true, "", "", true},
        {"(e) older delete: kept", Before::live, true, 5, false, "alt", "delete_lost", true},
        {"(g) delete of a tombstone: no new seq", Before::tombstone, true, 20, true, "", "", false},
        {"(g) delete of an unknown record: tombstone", Before::unknown, true, 5, true, "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp() once per TEST_F, so the loop repeats it by hand after the reset.
        // Otherwise "k1" and its clocks would carry over from the case before.
        server().adminOk("POST", QStringLiteral("/admin/reset"));
        SetUp();
        Json old = recordOf(kClasses, QStringLiteral("k1"));
        old["encrypted_name"] = "alt";
        // A deletion beats only older field clocks: the tombstone's row was written before it.
        if (c.before != Before::unknown) {
            deviceWrite({{"table", "school_classes"},
                         {"record_id", "k1"},
                         {"op", "upsert"},
                         {"row", old},
                         {"clock", hlc(c.before == Before::tombstone ? 8 : 10)}});
        }
        if (c.before == Before::tombstone) {
            deviceWrite({{"table", "school_classes"}, {"record_id", "k1"}, {"op", "delete"}, {"clock", hlc(10)}});
        }
        const Json watermark = pulledWatermark();
        const qint64 seqBefore = counters()["sync_seq"].get<qint64>();

        Json incoming = recordOf(kClasses, QStringLiteral("k1"));
        incoming["encrypted_name"] = "neu";
        // Equal means the very same clock text: the device sends the stored clock again.
        const std::string clock = c.second == 10 ? hlc(10) : hlc(c.second, kDevice);
        const Json mutation = c.remove ? deletion("m1", kClasses, QStringLiteral("k1"), clock)
                                       : upsert("m1", kClasses, incoming, stamped(incoming, clock));
        const Json answer = exchange(envelope(kDevice, watermark, Json::array({mutation})));
        EXPECT_TRUE(answer["rejected_mutations"].empty());

        const Json record = stored(kClasses, QStringLiteral("k1"));
        EXPECT_EQ(record["deleted"].get<bool>(), c.expectDeleted);
        if (!c.expectDeleted) {
            EXPECT_EQ(record["row"]["encrypted_name"], c.expectName);
        }
        // A winner that was kept also moves up in seq. Without that the pusher, whose watermark
        // already covers it, would go on showing its losing value.
        EXPECT_EQ(record["seq"].get<qint64>() > seqBefore, c.expectNewSeq);
        if (std::string(c.expectKind).empty()) {
            EXPECT_TRUE(answer["conflicts"].empty()) << answer["conflicts"].dump();
        } else {
            // ASSERT because element 0 is read next. A failure here ends the whole test, so the
            // remaining cases do not run.
            ASSERT_EQ(answer["conflicts"].size(), 1u);
            const Json& entry = answer["conflicts"][0];
            EXPECT_EQ(entry["kind"], c.expectKind);
            EXPECT_EQ(entry["table_name"], "school_classes");
            EXPECT_EQ(entry["record_id"], "k1");
            EXPECT_EQ(entry["lost_clock"], hlc(c.second, kDevice));
            EXPECT_EQ(entry["winner_clock"], hlc(10));
            EXPECT_TRUE(entry["seq"].is_number_integer());
            EXPECT_TRUE(entry["unit"].is_string());
        }
        // Whatever changed comes back in the answer, the re-stamped winner included.
        const std::string section = c.expectDeleted ? "deleted_school_classes" : "school_classes";
        EXPECT_EQ(answer[section].size(), c.expectNewSeq ? 1u : 0u) << answer[section].dump();
    }
}

TEST_F(SyncMergeTest, AClassDeletionTombstonesItsRowsInEveryChildTableAndTheirs)
{
    // Seeds one live row at second 10. The map holds foreign key columns and the ids they point
    // to; the calls below go from parent to child, so a row's parents exist when it is written.
    const auto write = [&](const QString& table, const QString& id, const QMap<QString, QString>& parents) {
        deviceWrite({{"table", table.toStdString()},
                     {"record_id", id.toStdString()},
                     {"op", "upsert"},
                     {"row", recordOf(table, id, parents)},
                     {"clock", hlc(10)}});
    };
    const QMap<QString, QString> ofClass{{QStringLiteral("class_id"), QStringLiteral("k1")}};
    const QMap<QString, QString> ofStudent{{QStringLiteral("student_id"), QStringLiteral("s1")}};
    write(kClasses, QStringLiteral("k1"), {});
    write(kClasses, QStringLiteral("k2"), {});
    // These six tables hang directly on the class and share the id "s1", so below it means a
    // student, an assessment or a checklist, depending on the column.
    for (const char* table :
         {"students", "schedules", "room_elements", "checklists", "assessments", "web_untis_mappings"}) {
        write(QString::fromLatin1(table), QStringLiteral("s1"), ofClass);
    }
    write(QStringLiteral("students"), QStringLiteral("andere"), {{QStringLiteral("class_id"), QStringLiteral("k2")}});
    for (const char* table : {"grade_overrides", "student_events", "daily_student_statuses"}) {
        write(QString::fromLatin1(table), QStringLiteral("g1"), ofStudent);
    }
    // Reached along two paths, the student and the assessment, which both fall with the class. It
    // still has to end up as one tombstone.
    write(QStringLiteral("grades"), QStringLiteral("g1"),
          {{QStringLiteral("student_id"), QStringLiteral("s1")},
           {QStringLiteral("assessment_id"), QStringLiteral("s1")}});
    // One deleted parent is enough: the student "andere" lives on under "k2", but the checklist
    // goes and takes this row with it.
    write(QStringLiteral("checklist_states"), QStringLiteral("g1"),
          {{QStringLiteral("student_id"), QStringLiteral("andere")},
           {QStringLiteral("checklist_id"), QStringLiteral("s1")}});

    const Json watermark = pulledWatermark();
    // The push names the class alone; finding the rows below it is the server's work. Second 30 is
    // later than the 10 of the seeded rows, so the deletion wins against all of them.
    const Json answer = exchange(
        envelope(kDevice, watermark, Json::array({deletion("d1", kClasses, QStringLiteral("k1"), hlc(30, kDevice))})));
    const Json deleted = server().adminOk("GET", syncPath(QStringLiteral("records?deleted=true")));
    QStringList tombstones;
    for (const Json& record : deleted) {
        tombstones.append(
            QString::fromStdString(record["table"].get<std::string>() + "/" + record["record_id"].get<std::string>()));
        // A row deleted along with the class takes over the clock of the class deletion, node
        // included.
        EXPECT_EQ(record["hlc"], hlc(30, kDevice));
    }
    tombstones.sort();
    // Twelve in all: the class, its six direct children, three rows under the student and the two
    // rows with two parents. The exact list also shows that "k2" and its student were left alone.
    EXPECT_EQ(tombstones,
              QStringList({"assessments/s1", "checklist_states/g1", "checklists/s1", "daily_student_statuses/g1",
                           "grade_overrides/g1", "grades/g1", "room_elements/s1", "schedules/s1", "school_classes/k1",
                           "student_events/g1", "students/s1", "web_untis_mappings/s1"}));
    EXPECT_EQ(stored(QStringLiteral("students"), QStringLiteral("andere"))["deleted"], false);
    EXPECT_EQ(answer["deleted_grades"].size(), 1u);
}

// Both losing pushes stay without an entry, for different reasons: the first loses to a write of
// the same device, the second is marked as a replay.
TEST_F(SyncMergeTest, NoInboxEntryWhenTheWinnerIsThePusherItselfOrInAReplay)
{
    const Json record = recordOf(kClasses, QStringLiteral("k1"));
    Json watermark = pulledWatermark();
    exchange(
        envelope(kDevice, watermark, Json::array({upsert("m1", kClasses, record, stamped(record, hlc(20, kDevice)))})));
    watermark = pulledWatermark();
    // Its own older write loses against its own newer one: nothing to tell.
    Json answer = exchange(
        envelope(kDevice, watermark, Json::array({upsert("m2", kClasses, record, stamped(record, hlc(5, kDevice)))})));
    EXPECT_TRUE(answer["conflicts"].empty());

    deviceWrite(
        {{"table", "school_classes"}, {"record_id", "k1"}, {"op", "upsert"}, {"row", record}, {"clock", hlc(30)}});
    // Second 25 beats the device's own 20 but loses to the other device's 30. Without the replay
    // flag this would be an ordinary lost write with a "field" entry.
    Json replay =
        envelope(kDevice, watermark, Json::array({upsert("m3", kClasses, record, stamped(record, hlc(25, kDevice)))}));
    replay["restore_replay"] = true;
    answer = exchange(replay);
    EXPECT_TRUE(answer["rejected_mutations"].empty());
    // The watermark is older than the write at second 30, so an ordinary answer would have to
    // bring the class. The inbox is therefore read from the server below, not from this answer.
    EXPECT_FALSE(answer.contains("school_classes")) << "a replay answer carries no page";
    EXPECT_TRUE(server().adminOk("GET", syncPath(QStringLiteral("conflicts"))).empty());
}

// The cases start from a valid row and break one thing, or two where the order of the checks is
// the point: table before operation, payload schema before record id.
TEST_F(SyncMergeTest, EachRejectionCodeAndTheFirstFailingCheckWins)
{
    const Json good = recordOf(kClasses, QStringLiteral("k1"));
    const Json student = recordOf(QStringLiteral("students"), QStringLiteral("s1"),
                                  {{QStringLiteral("class_id"), QStringLiteral("fehlt")}});
    Json extraMember = good;
    extraMember["fremd"] = 1;
    // JSON keeps 2.0 and 2 apart, and the float is sent as 2.0. A check of the numeric value alone
    // would let it pass.
    Json floatInteger = good;
    floatInteger["semester1_weight"] = 2.0;
    Json nullRequired = good;
    nullRequired["encrypted_name"] = nullptr;
    Json withMeta = stamped(good, hlc(10, kDevice));
    withMeta["updated_at"] = hlc(10, kDevice);
    Json badClock = stamped(good, hlc(10, kDevice));
    badClock["encrypted_name"] = "2026-02-30T08:00:00.000000Z_0000_geraet-1";
    Json wrongId = upsert("x", kClasses, good, stamped(good, hlc(10, kDevice)));
    wrongId["record_id"] = "k2";
    Json unknownOp = upsert("x", kClasses, good, stamped(good, hlc(10, kDevice)));
    unknownOp["operation_type"] = "MERGE";
    Json unknownBoth = unknownOp;
    unknownBoth["table_name"] = "users";
    Json mismatchAndSchema = upsert("x", kClasses, extraMember, stamped(good, hlc(10, kDevice)));
    mismatchAndSchema["record_id"] = "k2";
    // Built with an empty clock and then stripped of the member, so the server gets no clock at
    // all.
    Json noClock = deletion("x", kClasses, QStringLiteral("k1"), "");
    noClock.erase("clock");

    // The clock cases spoil one part at a time and so pin down the accepted form: a real date and
    // hour, six fraction digits, a Z, a four-digit counter and a node that is not empty.
    const struct
    {
        const char* name;
        Json mutation;
        const char* code;
    } cases[] = {
        {"unknown table", upsert("x", QStringLiteral("users"), good, stamped(good, hlc(10, kDevice))), "unknown_table"},
        {"unknown table before unknown operation", unknownBoth, "unknown_table"},
        {"unknown operation", unknownOp, "unknown_operation"},
        {"empty payload", upsert("x", kClasses, Json::object(), stamped(good, hlc(10, kDevice))), "empty_payload"},
        {"empty fields", upsert("x", kClasses, good, Json::object()), "empty_payload"},
        {"unknown member", upsert("x", kClasses, extraMember, stamped(good, hlc(10, kDevice))), "payload_schema"},
        {"2.0 for an integer", upsert("x", kClasses, floatInteger, stamped(good, hlc(10, kDevice))), "payload_schema"},
        {"null where required", upsert("x", kClasses, nullRequired, stamped(good, hlc(10, kDevice))), "payload_schema"},
        {"a meta column in fields", upsert("x", kClasses, good, withMeta), "payload_schema"},
        {"schema before record id", mismatchAndSchema, "payload_schema"},
        {"record id mismatch", wrongId, "record_id_mismatch"},
        {"no real date in a clock", upsert("x", kClasses, good, badClock), "unparseable_hlc"},
        {"short counter", upsert("x", kClasses, good, stamped(good, "2026-03-01T08:00:00.000000Z_12_geraet-1")),
         "unparseable_hlc"},
        {"hour 24", upsert("x", kClasses, good, stamped(good, "2026-03-01T24:00:00.000000Z_0001_geraet-1")),
         "unparseable_hlc"},
        {"no node", upsert("x", kClasses, good, stamped(good, "2026-03-01T08:00:00.000000Z_0001_")), "unparseable_hlc"},
        {"five fraction digits", upsert("x", kClasses, good, stamped(good, "2026-03-01T08:00:00.00000Z_0001_geraet-1")),
         "unparseable_hlc"},
        {"no Z", upsert("x", kClasses, good, stamped(good, "2026-03-01T08:00:00.000000_0001_geraet-1")),
         "unparseable_hlc"},
        {"delete without clock", noClock, "unparseable_hlc"},
        {"missing parent", upsert("x", QStringLiteral("students"), student, stamped(student, hlc(10, kDevice))),
         "integrity_conflict"},
    };
    const Json watermark = pulledWatermark();
    for (const auto& c : cases) {
        Json mutation = c.mutation;
        mutation["id"] = c.name;
        const Json answer = exchange(envelope(kDevice, watermark, Json::array({mutation})));
        // The empty default makes an accepted mutation fail as a plain mismatch under the case
        // name.
        EXPECT_EQ(answer["rejected_mutations"].value(c.name, std::string()), c.code) << c.name;
    }
    EXPECT_EQ(counters()["sync_seq"], 0) << "no rejected mutation changed anything";

    // A parent created earlier in the same request counts; a forced reject comes first of all.
    server().adminOk("POST", syncPath(QStringLiteral("reject")),
                     {{"match", {{"table", "students"}}}, {"code", "erfundener_code"}, {"times", 1}});
    Json child = recordOf(QStringLiteral("students"), QStringLiteral("s1"),
                          {{QStringLiteral("class_id"), QStringLiteral("k1")}});
    const Json mutations =
        Json::array({upsert("p", kClasses, good, stamped(good, hlc(10, kDevice))),
                     upsert("c1", QStringLiteral("students"), child, stamped(child, hlc(10, kDevice))),
                     upsert("c2", QStringLiteral("students"), child, stamped(child, hlc(10, kDevice)))});
    const Json answer = exchange(envelope(kDevice, watermark, mutations));
    // Comparing the whole object also shows that "p" and "c2" were accepted and that a made-up
    // code comes back unchanged.
    EXPECT_EQ(answer["rejected_mutations"], Json({{"c1", "erfundener_code"}}));
    EXPECT_EQ(answer["students"].size(), 1u);
}

}  // namespace
}  // namespace sorvantik::server::test
