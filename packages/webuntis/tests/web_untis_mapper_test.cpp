/*
 * Feeds hand-built timetable rows through WebUntisMapper::map and checks the lessons and findings
 * that come out. The fixture holds the fixed inputs (periods, name lists, key, clock), and
 * period() supplies one regular row that each test alters in a few members. The tests cover flags,
 * times, names, off-grid rows, record ids, roles and malformed input. A row with unusable times is
 * dropped with a finding, while a member of the wrong JSON kind fails the whole call.
 */
#include "packages/core/app_error.h"
#include "packages/crypto/primitives/hmac_sha256.h"
#include "packages/timetable/timegrid/timegrid.h"
#include "packages/webuntis/mapping/web_untis_mapper.h"
#include "tests/support/manual_clock.h"

#include <QStringList>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;

// Fixed bytes 0 to 31, so the ids are the same on every run and the Identifiers test can derive
// them again from the same key.
QByteArray key()
{
    QByteArray bytes;
    for (int i = 0; i < 32; ++i) {
        bytes.append(static_cast<char>(i));
    }
    return bytes;
}

class WebUntisMapperTest : public ::testing::Test
{
protected:
    MappedUntisTimetable map(const Json& periods, const std::optional<QString>& personId = QStringLiteral("17"))
    {
        return WebUntisMapper::map(periods, m_units, m_classNames, m_subjectNames, m_roomNames, m_encryption, personId,
                                   m_clock);
    }

    // Uses EXPECT because the ASSERT macros need a function returning void. If the list is empty,
    // value(0) hands back a default lesson instead of reading out of range, so the test fails
    // without crashing.
    UntisLessonEntity only(const Json& period)
    {
        // Json::array is explicit because braces around a single JSON value may copy it instead of
        // wrapping it in an array.
        const MappedUntisTimetable mapped = map(Json::array({period}));
        EXPECT_EQ(mapped.lessons.size(), 1) << period.dump();
        return mapped.lessons.value(0);
    }

    QStringList findings(const Json& periods)
    {
        QStringList texts;
        for (const UntisImportFinding& finding : map(periods).findings) {
            texts.append(toString(finding));
        }
        return texts;
    }

    // A regular lesson of period 1 on Monday 2025-09-01 for teacher 17.
    static Json period(Json changes = Json::object())
    {
        // The extra braces make kl, su, ro and te arrays that hold one object each.
        Json base{{"id", 1001},
                  {"date", 20250901},
                  {"startTime", 730},
                  {"endTime", 815},
                  {"kl", {{{"id", 12}, {"name", "5a"}}}},
                  {"su", {{{"id", 5}, {"name", "M"}}}},
                  {"ro", {{{"id", 9}, {"name", "R101"}}}},
                  {"te", {{{"id", 17}, {"name", "MUE"}}}}};
        // An empty {} in a case table becomes JSON null, which update() would reject with an
        // exception. For an object, update() replaces whole top-level members, so a changed "te"
        // drops the base teacher entirely.
        if (changes.is_object()) {
            base.update(changes);
        }
        return base;
    }

    TimegridUnitList m_units = Timegrid::synthetic(8).toUnits(Instant::epoch());
    // The "(Liste)" suffix tells a name taken from these lists from one given in the row. Subject
    // 6 and room 77 are deliberately in no list.
    UntisNames m_classNames{{12, QStringLiteral("5a (Liste)")}};
    UntisNames m_subjectNames{{5, QStringLiteral("Mathematik")}};
    UntisNames m_roomNames{{9, QStringLiteral("R101 (Liste)")}, {10, QStringLiteral("R102")}};
    DataEncryptionService m_encryption{key()};
    // Every lesson's updatedAt is expected to be this instant.
    test::ManualClock m_clock{Instant::utc(2025, 9, 2)};
};

TEST_F(WebUntisMapperTest, Flags)
{
    struct Case
    {
        const char* name;
        Json changes;
        // cancelled, changed, exam, additional, event, substitution
        std::array<bool, 6> flags;
    };
    const Json changedTeacher = {{{"id", 23}, {"orgid", 17}}};
    const Json changedRoom = {{{"id", 10}, {"orgid", 9}}};
    // Cancelled rows report neither a change nor a substitution, but can still be events. SUBST
    // counts as a substitution unless the room is the only real change; a room orgid of "0" is no
    // change, so that row is a substitution again. An orgid without SUBST marks the lesson as
    // changed only. Teachers that all have id 0 cancel the lesson, yet an empty teacher list does
    // not.
    const std::vector<Case> cases = {
        {"regular", {}, {false, false, false, false, false, false}},
        {"cancelled with SUBST", {{"code", "cancelled"}, {"stat", "SUBST"}}, {true, false, false, false, false, false}},
        {"stat CANCEL", {{"stat", "CANCEL"}}, {true, false, false, false, false, false}},
        {"stat FREE, an event", {{"stat", "FREE"}, {"lstype", "bu"}}, {true, false, false, false, true, false}},
        {"a lone teacher id 0", {{"te", {{{"id", 0}}}}}, {true, false, false, false, false, false}},
        {"teacher ids \"0\" and 0", {{"te", {{{"id", "0"}}, {{"id", 0}}}}}, {true, false, false, false, false, false}},
        {"no teachers", {{"te", Json::array()}}, {false, false, false, false, false, false}},
        {"exam by stat", {{"stat", "EXAM"}}, {false, false, true, false, false, false}},
        {"exam by type", {{"lstype", "ex"}}, {false, false, true, false, false, false}},
        {"irregular", {{"code", "irregular"}}, {false, true, false, false, false, false}},
        {"shift", {{"stat", "SHIFT"}}, {false, true, false, false, false, false}},
        {"additional", {{"stat", "ADDITIONAL"}}, {false, false, false, true, false, false}},
        {"substitution", {{"stat", "SUBST"}, {"te", changedTeacher}}, {false, true, false, false, false, true}},
        {"room change only", {{"stat", "SUBST"}, {"ro", changedRoom}}, {false, true, false, false, false, false}},
        {"room and teacher change",
         {{"stat", "SUBST"}, {"ro", changedRoom}, {"te", changedTeacher}},
         {false, true, false, false, false, true}},
        {"orgid 0 is no change",
         {{"stat", "SUBST"}, {"ro", {{{"id", 10}, {"orgid", "0"}}}}},
         {false, true, false, false, false, true}},
        {"supervision", {{"lstype", "bs"}}, {false, false, false, false, true, false}},
        // As real servers answer: no "stat", the change only in an element's "orgid".
        {"room change by orgid, no code", {{"ro", changedRoom}}, {false, true, false, false, false, false}},
        {"teacher change by orgid, no code", {{"te", changedTeacher}}, {false, true, false, false, false, false}},
        {"orgid 0 without stat", {{"ro", {{{"id", 10}, {"orgid", 0}}}}}, {false, false, false, false, false, false}},
        {"orgid equal to id", {{"ro", {{{"id", 9}, {"orgid", 9}}}}}, {false, false, false, false, false, false}},
        {"cancelled with a room change",
         {{"code", "cancelled"}, {"ro", changedRoom}},
         {true, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        const UntisLessonEntity lesson = only(period(c.changes));
        // The order must match the one noted at Case::flags, since the arrays are compared
        // position by position.
        const std::array<bool, 6> flags{lesson.isCancelled,  lesson.isChanged, lesson.isExam,
                                        lesson.isAdditional, lesson.isEvent,   lesson.isSubstitution};
        EXPECT_EQ(flags, c.flags) << c.name;
    }
}

TEST_F(WebUntisMapperTest, TimesAndDays)
{
    struct Case
    {
        Json changes;
        std::optional<QString> span;  // none: an incomplete row
    };
    // Times are numbers read as hours and minutes: 45 is 00:45 and 730 is 07:30. The end must lie
    // after the start, and 2400 is not accepted as midnight. A null start only makes the row
    // incomplete; it does not throw.
    const std::vector<Case> cases = {
        {{{"startTime", 0}, {"endTime", 45}}, QStringLiteral("00:00–00:45")},
        {{{"startTime", 800}, {"endTime", 800}}, std::nullopt},
        {{{"startTime", 2300}, {"endTime", 2400}}, std::nullopt},
        {{{"startTime", -800}, {"endTime", 845}}, std::nullopt},
        {{{"startTime", 900}, {"endTime", 845}}, std::nullopt},
        {{{"startTime", nullptr}}, std::nullopt},
        {{{"date", 20250301}}, QStringLiteral("07:30–08:15")},
        // No real day, or outside the stored range: never rolled over onto another day.
        {{{"date", 20250231}}, std::nullopt},
        {{{"date", 0}}, std::nullopt},
        {{{"date", 21010101}}, std::nullopt},
        {{{"date", 19991231}}, std::nullopt},
    };
    for (const Case& c : cases) {
        const MappedUntisTimetable mapped = map(Json::array({period(c.changes)}));
        if (c.span) {
            // ASSERT stops the test here, because the next line indexes the list.
            ASSERT_EQ(mapped.lessons.size(), 1) << c.changes.dump();
            EXPECT_EQ(mapped.lessons[0].timeSpan->label(), *c.span);
        } else {
            EXPECT_TRUE(mapped.lessons.isEmpty()) << c.changes.dump();
            ASSERT_EQ(mapped.findings.size(), 1) << c.changes.dump();
            EXPECT_EQ(toString(mapped.findings[0]), QStringLiteral("UntisIncompleteRow(1001)"));
        }
    }
    EXPECT_EQ(only(period({{"date", 20250301}})).date, CalendarDay::of(2025, 3, 1));
    // The bad date is needed to get a finding at all: a row that merely lacks its id is still
    // imported, as the Identifiers test shows.
    Json withoutId = period({{"date", 0}});
    withoutId.erase("id");
    EXPECT_EQ(findings(Json::array({withoutId})), QStringList{QStringLiteral("UntisIncompleteRow(?)")});
}

TEST_F(WebUntisMapperTest, Names)
{
    // Names in the row win over the lists, so the class is "5a" and not "5a (Liste)".
    const UntisLessonEntity plain = only(period());
    EXPECT_EQ(plain.className, QStringLiteral("5a"));
    EXPECT_EQ(plain.subjectName, QStringLiteral("M"));
    EXPECT_EQ(plain.roomName, QStringLiteral("R101"));
    EXPECT_EQ(plain.infoText, std::nullopt);

    // Empty or missing names are looked up by id, and ids found in no list are skipped: rooms 9,
    // 10 and 77 give two names. The three texts are trimmed and joined in the order substText,
    // lstext, info.
    const UntisLessonEntity fallbacks = only(period({{"kl", {{{"id", 12}, {"name", ""}}}},
                                                     {"su", {{{"id", 5}, {"name", ""}}, {{"id", 6}}}},
                                                     {"ro", {{{"id", 9}}, {{"id", 10}, {"name", ""}}, {{"id", 77}}}},
                                                     {"substText", "  Raum getauscht "},
                                                     {"lstext", "Bitte Atlas"},
                                                     {"info", " Klausur am Freitag "}}));
    EXPECT_EQ(fallbacks.className, QStringLiteral("5a (Liste)"));
    EXPECT_EQ(fallbacks.subjectName, QStringLiteral("Mathematik"));
    EXPECT_EQ(fallbacks.roomName, QStringLiteral("R101 (Liste), R102"));
    EXPECT_EQ(fallbacks.infoText, QStringLiteral("Raum getauscht | Bitte Atlas | Klausur am Freitag"));
    EXPECT_EQ(fallbacks.substText, QStringLiteral("Raum getauscht"));

    EXPECT_EQ(only(period({{"info", "Nur Info"}})).infoText, QStringLiteral("Nur Info"));

    // Once one subject in the row has a name, the list is not consulted for the others, so
    // "Mathematik" does not appear. The stored subject id is still that of the first entry.
    const UntisLessonEntity second = only(period({{"su", {{{"id", 5}, {"name", ""}}, {{"id", 6}, {"name", "Ph"}}}}}));
    EXPECT_EQ(second.subjectName, QStringLiteral("Ph"));
    EXPECT_EQ(second.untisSubjectId, 5);
    const UntisLessonEntity two = only(period({{"su", {{{"id", 5}, {"name", "M"}}, {{"id", 6}, {"name", "Ph"}}}}}));
    EXPECT_EQ(two.subjectName, QStringLiteral("M / Ph"));

    // Empty arrays must give absent values, not empty strings or an id of 0.
    const UntisLessonEntity bare = only(period({{"kl", Json::array()}, {"su", Json::array()}, {"ro", Json::array()}}));
    EXPECT_EQ(bare.className, std::nullopt);
    EXPECT_EQ(bare.subjectName, std::nullopt);
    EXPECT_EQ(bare.roomName, std::nullopt);
    EXPECT_EQ(bare.untisClassId, std::nullopt);
}

TEST_F(WebUntisMapperTest, OffGridLessonIsImportedAndReported)
{
    const Json offGrid = period({{"startTime", 700}, {"endTime", 740}, {"lstype", "oh"}});
    // Only the first row misses the periods, so two lessons come with a single finding; being off
    // grid does not cost a lesson its import.
    const MappedUntisTimetable mapped = map(Json{offGrid, period({{"id", 1002}})});
    EXPECT_EQ(mapped.lessons.size(), 2);
    ASSERT_EQ(mapped.findings.size(), 1);
    EXPECT_EQ(toString(mapped.findings[0]), QStringLiteral("UntisOffGridLesson(2025-09-01 07:00–07:40, oh)"));
    EXPECT_TRUE(map(Json::array()).lessons.isEmpty());
    EXPECT_TRUE(map(Json::array()).findings.isEmpty());
}

TEST_F(WebUntisMapperTest, Identifiers)
{
    const QString id = only(period()).id;
    // Room and teacher are not part of the id, so a substitution updates the same record instead
    // of creating a second one. Time and class are part of it, as the two checks further down
    // show.
    EXPECT_EQ(only(period({{"ro", {{{"id", 10}, {"orgid", 9}}}}, {"stat", "SUBST"}})).id, id);
    EXPECT_EQ(only(period({{"te", {{{"id", 23}, {"orgid", 17}}}}})).id, id);
    EXPECT_NE(only(period({{"startTime", 825}, {"endTime", 910}})).id, id);
    EXPECT_NE(only(period({{"kl", {{{"id", 13}}}}})).id, id);

    // The record id is the HMAC of the canonical text under the account's id key.
    const QByteArray idKey = hmacSha256(key(), QByteArray("sorvantik:id-hmac:v1\x01"));
    const auto expected = [&](const char* text) {
        return QString::fromLatin1(hmacSha256(idKey, QByteArray(text)).toHex());
    };
    // Each part is preceded by its length, as in 10:2025-09-01 or 2:12, so neighbouring parts
    // cannot run together into the same text. The order is date, start, end, class id, subject id,
    // row id.
    EXPECT_EQ(id, expected("sorvantik:id:v1|12:untis_lesson|10:2025-09-01|5:07:30|5:08:15|2:12|1:5|4:1001"));
    // Missing class and subject enter the text as 0 and a missing row id as "null", so the id
    // stays defined and repeatable.
    Json bare = period({{"kl", Json::array()}, {"su", Json::array()}});
    bare.erase("id");
    EXPECT_EQ(only(bare).id, expected("sorvantik:id:v1|12:untis_lesson|10:2025-09-01|5:07:30|5:08:15|1:0|1:0|4:null"));
}

TEST_F(WebUntisMapperTest, OneInstantAndTheRole)
{
    // Both rows go through one call, and the second lists only teacher 23 while the person is 17,
    // which makes it infoOnly.
    const MappedUntisTimetable mapped = map(Json{period(), period({{"te", {{{"id", 23}}}}})});
    ASSERT_EQ(mapped.lessons.size(), 2);
    EXPECT_EQ(mapped.lessons[0].updatedAt, Instant::utc(2025, 9, 2));
    EXPECT_EQ(mapped.lessons[1].updatedAt, Instant::utc(2025, 9, 2));
    EXPECT_EQ(mapped.lessons[0].role, LessonRole::activeTeacher);
    EXPECT_EQ(mapped.lessons[1].role, LessonRole::infoOnly);
    EXPECT_EQ(map(Json::array({period()}), std::nullopt).lessons[0].role, LessonRole::unknown);
}

TEST_F(WebUntisMapperTest, AMemberOfTheWrongKindFailsTheCall)
{
    // Each entry spoils one member: a date as text, an object where an array belongs, a numeric
    // stat, a fractional time, and a bare number in place of a teacher object.
    for (const Json& changes : {Json{{"date", "20250901"}}, Json{{"kl", Json::object()}}, Json{{"stat", 3}},
                                Json{{"startTime", 7.5}}, Json{{"te", {17}}}}) {
        try {
            // The valid first row does not help: one malformed row means no result for any of
            // them.
            map(Json{period(), period(changes)});
            // Reached only if map() returned normally. The try block is used instead of
            // EXPECT_THROW because the message prefix is checked too.
            ADD_FAILURE() << changes.dump();
        } catch (const FormatException& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("WebUntis-Stunde: ")))
                << error.message().toStdString();
        }
    }
    // The top level must be an array; an empty one is fine, an empty object is not.
    EXPECT_THROW(map(Json::object()), FormatException);
}

}  // namespace
}  // namespace sorvantik
