/*
 * Checks the marker and status repositories against a real database: order, decoding, strict
 * failures, equal lists, pupils who change class, revocation and caching. Rows are put in with
 * plain SQL, because both repositories only read, and the status texts are sealed the way the
 * mapper expects them. Most tests subscribe first, wait for the first delivery, then write and
 * compare what arrives next. Deliveries are asynchronous, so a test waits for a count or a list
 * before it looks at the contents.
 */
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tests/revocation_race.h"
#include "app/features/students/data/daily_student_status_repository_impl.h"
#include "app/features/students/data/student_event_repository_impl.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/app_error.h"
#include "packages/schema/daily_student_statuses_table.h"

#include <gtest/gtest.h>

#include <map>

namespace sorvantik::test {
namespace {

// Adds the two read-only repositories to the pupil storage fixture, along with helpers that write
// rows and record deliveries.
class MarkerAndStatusRepositoryTest : public StudentStorageTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the repositories below are built on its database and encryption
        // service.
        StudentStorageTest::SetUp();
        events = std::make_shared<StudentEventRepositoryImpl>(db);
        // No decryptor is passed, so this repository keeps one of its own, with a cache that
        // starts empty for each test.
        statuses = std::make_shared<DailyStudentStatusRepositoryImpl>(db, encryption);
    }

    // Takes the type as plain text and does not check it against the known types, which lets a
    // test store an unknown one.
    void addEvent(const QString& id, const QString& studentId, const char* day, const char* type)
    {
        sorvantik::test::waitFor(
            db->insert(QStringLiteral("INSERT INTO student_events (id, student_id, date, event_type, updated_at) "
                                      "VALUES (?, ?, ?, ?, 0)"),
                       sqlArgs(id, studentId, QString::fromLatin1(day), QString::fromLatin1(type))));
    }

    // Absence code and late minutes as clear texts; none stores NULL.
    void addStatus(const QString& id, const QString& studentId, const char* day, std::optional<QString> absence,
                   std::optional<QString> lateMinutes)
    {
        // The text is sealed for this id and column, as the mapper opens it; sealed under another
        // id it would not decode. A missing value stays NULL and is not encrypted.
        auto seal = [&](const std::optional<QString>& clear, const FieldCryptoContext& context) {
            return clear ? std::optional<QString>(encryption->encryptField(*clear, context)) : std::nullopt;
        };
        sorvantik::test::waitFor(db->insert(
            QStringLiteral("INSERT INTO daily_student_statuses (id, student_id, date, encrypted_absence_type, "
                           "encrypted_late_minutes, updated_at) VALUES (?, ?, ?, ?, ?, 0)"),
            sqlArgs(id, studentId, QString::fromLatin1(day),
                    seal(absence, DailyStudentStatusMapper::absenceTypeContext(id)),
                    seal(lateMinutes, DailyStudentStatusMapper::lateMinutesContext(id)))));
    }

    // Records what a watch delivers: each list as "id@day" texts, each error as "!<message>".
    template<typename Entity>
    Subscription record(Stream<QList<Entity>> stream, QList<QStringList>& into)
    {
        // The callbacks write into the caller's list by reference, so that list must be declared
        // before the subscription and outlive it.
        return stream.listen(
            [&into](const QList<Entity>& list) {
                QStringList texts;
                for (const Entity& entity : list) {
                    texts.append(entity.id + u'@' + entity.date.toIso());
                }
                into.append(texts);
            },
            [&into](std::exception_ptr error) {
                // An exception pointer shows its type only when rethrown. An application error is
                // recorded with its message and anything else as "!?", so an unexpected kind of
                // error still shows up in the comparison.
                try {
                    std::rethrow_exception(error);
                } catch (const AppError& e) {
                    into.append(QStringList{QStringLiteral("!") + e.message()});
                } catch (...) {
                    into.append(QStringList{QStringLiteral("!?")});
                }
            });
    }

    std::shared_ptr<StudentEventRepositoryImpl> events;
    std::shared_ptr<DailyStudentStatusRepositoryImpl> statuses;
};

// The markers are stored for 8, 10 and 9 January, so neither insertion order nor its reverse gives
// the expected 10, 9, 8. The sort by day has to do it.
TEST_F(MarkerAndStatusRepositoryTest, PerPupilListsAreNewestDayFirst)
{
    const QString pupil = addStudent(classA, QStringLiteral("Ina"), QStringLiteral("Tag"));
    addEvent(QStringLiteral("e1"), pupil, "2025-01-08", "homework_missing");
    addEvent(QStringLiteral("e2"), pupil, "2025-01-10", "material_missing");
    addEvent(QStringLiteral("e3"), pupil, "2025-01-09", "homework_missing");
    addStatus(QStringLiteral("s1"), pupil, "2025-01-08", QStringLiteral("U"), std::nullopt);
    addStatus(QStringLiteral("s2"), pupil, "2025-01-10", QStringLiteral("E"), std::nullopt);

    QList<QStringList> eventLists;
    QList<QStringList> statusLists;
    const Subscription a = record(events->watchEventsForStudent(pupil), eventLists);
    const Subscription b = record(statuses->watchStatusesForStudent(pupil), statusLists);
    // The two watches answer independently, so both must have delivered before either list is
    // read.
    ASSERT_TRUE(waitUntil([&] { return !eventLists.isEmpty() && !statusLists.isEmpty(); }));
    EXPECT_EQ(eventLists.first(), (QStringList{"e2@2025-01-10", "e3@2025-01-09", "e1@2025-01-08"}));
    EXPECT_EQ(statusLists.first(), (QStringList{"s2@2025-01-10", "s1@2025-01-08"}));
}

// Covers the combinations of absence code and minutes, including NULL in both columns and an empty
// text in place of a cipher text.
TEST_F(MarkerAndStatusRepositoryTest, StatusFieldsDecodeFromTheirCipherTexts)
{
    const QString pupil = addStudent(classA, QStringLiteral("Ole"), QStringLiteral("Spät"));
    struct Case
    {
        const char* id;
        std::optional<QString> absence;
        std::optional<QString> late;
        std::optional<QString> expectedAbsence;
        std::optional<double> expectedLate;
    };
    // In each case the stored texts come first and the expected values after them; minutes go in
    // as the text "10" and come out as the number 10.
    const QList<Case> cases = {
        {"both-null", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"late-ten", QStringLiteral("V"), QStringLiteral("10"), QStringLiteral("V"), 10.0},
        {"excused", QStringLiteral("E"), std::nullopt, QStringLiteral("E"), std::nullopt},
    };
    // One day per case, picked by index, so a further case needs a further day here.
    const char* days[] = {"2025-02-01", "2025-02-02", "2025-02-03"};
    for (qsizetype i = 0; i < cases.size(); ++i) {
        addStatus(QString::fromLatin1(cases.at(i).id), pupil, days[i], cases.at(i).absence, cases.at(i).late);
    }
    // An empty stored text in the minutes column reads as none.
    addStatus(QStringLiteral("empty-late"), pupil, "2025-02-09", QStringLiteral("V"), std::nullopt);
    // Written directly, since the helper would encrypt even an empty text and the column would no
    // longer be empty.
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE daily_student_statuses SET encrypted_late_minutes = '' WHERE id = "
                                  "'empty-late'")));

    std::map<QString, DailyStudentStatusEntity> byId;
    // The class list carries no order, so the statuses are looked up by id instead of by position.
    for (const DailyStudentStatusEntity& status : sorvantik::test::waitFor(statuses->getStatusesForClass(classA))) {
        byId.emplace(status.id, status);
    }
    // Three cases and the row with the empty minutes. A missing one would otherwise surface only
    // as an exception from the lookup below.
    ASSERT_EQ(byId.size(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const DailyStudentStatusEntity& status = byId.at(QString::fromLatin1(c.id));
        EXPECT_EQ(status.absenceType ? std::optional<QString>(status.absenceType->id()) : std::nullopt,
                  c.expectedAbsence);
        EXPECT_EQ(status.lateMinutes, c.expectedLate);
    }
    EXPECT_FALSE(byId.at(QStringLiteral("empty-late")).lateMinutes.has_value());
    EXPECT_FALSE(rawFile().contains("\"V\""));
}

// An unknown marker type reaches the watch as an error without ending it, so correcting the row
// brings the list back on the same subscription.
TEST_F(MarkerAndStatusRepositoryTest, UnknownMarkerTypeFailsTheClassWatchWhichRecoversOnceFixed)
{
    const QString pupil = addStudent(classA, QStringLiteral("Rea"), QStringLiteral("Fehl"));
    addEvent(QStringLiteral("e1"), pupil, "2025-03-03", "homework_missing");
    QList<QStringList> lists;
    const Subscription watching = record(events->watchEventsForClass(classA), lists);
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 1; }));

    // A newer app may know more types; the schema's check would refuse them here.
    sorvantik::test::waitFor(db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON")));
    // The check is off for just this insert and is switched on again right after, so later writes
    // are checked as usual.
    addEvent(QStringLiteral("e2"), pupil, "2025-03-04", "pencil_missing");
    sorvantik::test::waitFor(db->execute(QStringLiteral("PRAGMA ignore_check_constraints = OFF")));
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 2; }));
    // The error takes the place of the list: the readable marker e1 is not delivered on its own.
    EXPECT_EQ(lists.at(1), QStringList{"!Unbekannter StudentEventType: pencil_missing"});
    // The single read fails the same way, but by throwing to its caller.
    EXPECT_THROW(sorvantik::test::waitFor(events->getEventsForClass(classA)), FormatException);

    // The new type gives the row new contents, so it is decoded afresh, and the list then holds e1
    // and e2 together.
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE student_events SET event_type = 'material_missing' WHERE id = 'e2'")));
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 3; }));
    EXPECT_EQ(lists.at(2).size(), 2);
}

// The code "X" is sealed correctly and decrypts; it fails only when it is looked up as an absence
// type. The first delivery is therefore already an error, and the watch must outlive it.
TEST_F(MarkerAndStatusRepositoryTest, UnknownAbsenceCodeFailsTheReadWhichRecoversOnceRewritten)
{
    const QString pupil = addStudent(classA, QStringLiteral("Udo"), QStringLiteral("Code"));
    addStatus(QStringLiteral("s1"), pupil, "2025-03-03", QStringLiteral("X"), std::nullopt);
    QList<QStringList> lists;
    const Subscription watching = record(statuses->watchStatusesForClass(classA), lists);
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 1; }));
    EXPECT_EQ(lists.first(), QStringList{"!Unbekannter AbsenceType: X"});

    // Sealed under the id of the existing row, because the update replaces the text but keeps the
    // id.
    const QString fixed = encryption->encryptField(QStringLiteral("U"),
                                                   DailyStudentStatusMapper::absenceTypeContext(QStringLiteral("s1")));
    sorvantik::test::waitFor(
        db->update(QStringLiteral("UPDATE daily_student_statuses SET encrypted_absence_type = ? WHERE id = 's1'"),
                   sqlArgs(fixed)));
    ASSERT_TRUE(waitUntil([&] { return lists.size() == 2; }));
    EXPECT_EQ(lists.at(1), QStringList{"s1@2025-03-03"});
}

// Follows a watch of one day and a watch of the whole class through the same writes, to tell apart
// what concerns each of them.
TEST_F(MarkerAndStatusRepositoryTest, ClassWatchesDropEqualListsAndFollowMovedPupils)
{
    const QString mine = addStudent(classA, QStringLiteral("Pia"), QStringLiteral("Hier"));
    const QString other = addStudent(classB, QStringLiteral("Leo"), QStringLiteral("Dort"));
    QList<QStringList> ofDay;
    QList<QStringList> ofClass;
    const Subscription a = record(statuses->watchStatusesForClassAndDate(classA, CalendarDay::of(2025, 4, 7)), ofDay);
    const Subscription b = record(statuses->watchStatusesForClass(classA), ofClass);
    ASSERT_TRUE(waitUntil([&] { return ofDay.size() == 1 && ofClass.size() == 1; }));
    // A class without statuses still gets a first delivery, an empty list, and later lists are
    // compared with it.
    EXPECT_EQ(ofDay.first(), QStringList{});

    // Another class's status and a rename change nothing here: nothing is delivered again.
    addStatus(QStringLiteral("other"), other, "2025-04-07", QStringLiteral("U"), std::nullopt);
    // The rename touches the pupils' table, which the class lists depend on, but leaves the
    // statuses as they were.
    sorvantik::test::waitFor(
        students->updateStudent(studentOf(classA, mine), QStringLiteral("Pia"), QStringLiteral("Neu")));
    addStatus(QStringLiteral("mine-other-day"), mine, "2025-04-08", QStringLiteral("E"), std::nullopt);
    // The second delivery must be the one for 8 April. Had the two writes before it caused a
    // delivery, an empty list would stand at this position.
    ASSERT_TRUE(waitUntil([&] { return ofClass.size() == 2; }));
    // The new status is for 8 April, so the list for 7 April stays equal and is not sent again.
    EXPECT_EQ(ofDay.size(), 1);
    EXPECT_EQ(ofClass.at(1), QStringList{"mine-other-day@2025-04-08"});

    // The statuses of a moved pupil go with it.
    sorvantik::test::waitFor(students->moveStudents({other}, classA));
    // Only the pupil's class has changed, not the status row, yet the status of 7 April now
    // appears in this class's list for that day.
    ASSERT_TRUE(waitUntil([&] { return ofDay.size() == 2; }));
    EXPECT_EQ(ofDay.at(1), QStringList{"other@2025-04-07"});
    // The old class no longer finds the status, so it has moved and not been doubled.
    EXPECT_EQ(sorvantik::test::waitFor(statuses->getStatusesForClass(classB)).size(), 0);
}

// The class watch re-reads only the statuses a commit changed and merges them on the worker: after every
// kind of change it delivers what a whole read gives, in the same order, an equal list not again; a
// status that does not decode fails the list as a whole read does, until it is rewritten.
TEST_F(MarkerAndStatusRepositoryTest, TheClassWatchFollowsChangedStatusesAsAWholeReadWould)
{
    const QString pia = addStudent(classA, QStringLiteral("Pia"), QStringLiteral("Eins"));
    const QString ole = addStudent(classA, QStringLiteral("Ole"), QStringLiteral("Zwei"));
    const QString leo = addStudent(classB, QStringLiteral("Leo"), QStringLiteral("Dort"));
    addStatus(QStringLiteral("p1"), pia, "2025-03-03", QStringLiteral("U"), std::nullopt);
    addStatus(QStringLiteral("o1"), ole, "2025-03-03", QStringLiteral("E"), std::nullopt);
    addStatus(QStringLiteral("p2"), pia, "2025-03-04", QStringLiteral("V"), QStringLiteral("5"));
    addStatus(QStringLiteral("o2"), ole, "2025-03-05", QStringLiteral("U"), std::nullopt);
    addStatus(QStringLiteral("l1"), leo, "2025-03-03", QStringLiteral("U"), std::nullopt);
    // Writes a status as id, code and minutes, for example "p2=V/5", or "o1=E/0" when there are no
    // minutes. A changed code thus shows up as a changed text.
    const auto texts = [](const QList<DailyStudentStatusEntity>& statuses) {
        QStringList out;
        for (const DailyStudentStatusEntity& status : statuses) {
            out.append(status.id + u'=' + (status.absenceType ? status.absenceType->id() : QStringLiteral("-")) + u'/'
                       + QString::number(status.lateMinutes.value_or(0)));
        }
        return out;
    };
    QList<QStringList> seen;
    // Listens directly instead of using the recording helper, whose texts hold only id and day and
    // would not show a changed code.
    const Subscription watching = statuses->watchStatusesForClass(classA).listen(
        [&](const QList<DailyStudentStatusEntity>& list) { seen.append(texts(list)); },
        [&](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const AppError& e) {
                seen.append(QStringList{QStringLiteral("!") + e.message()});
            }
        });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));

    // Seals the code anew on each call, even when it is the one already stored.
    const auto setCode = [&](const char* id, const QString& code) {
        const QString cipher =
            encryption->encryptField(code, DailyStudentStatusMapper::absenceTypeContext(QString::fromLatin1(id)));
        sorvantik::test::waitFor(
            db->update(QStringLiteral("UPDATE daily_student_statuses SET encrypted_absence_type = ? WHERE id = ?"),
                       sqlArgs(cipher, QString::fromLatin1(id))));
    };
    struct Step
    {
        const char* name;
        std::function<void()> write;
        // What arrives: the whole read's list, an error, or nothing.
        enum { list, error, nothing } arrives;
    };
    // The steps build on one another and must keep this order: the second repeats the code of the
    // first, the unknown code is mended by the step after it, and the last one changes the status
    // added just before.
    const QList<Step> steps{
        {"one code", [&] { setCode("o1", QStringLiteral("U")); }, Step::list},
        {"the same code encrypted anew", [&] { setCode("o1", QStringLiteral("U")); }, Step::nothing},
        {"a status of another class", [&] { setCode("l1", QStringLiteral("E")); }, Step::nothing},
        {"an unknown code", [&] { setCode("p2", QStringLiteral("X")); }, Step::error},
        {"the code rewritten", [&] { setCode("p2", QStringLiteral("E")); }, Step::list},
        {"a deleted status",
         [&] {
             sorvantik::test::waitFor(db->remove(QStringLiteral("DELETE FROM daily_student_statuses WHERE id = 'p1'")));
         },
         Step::list},
        {"a new status", [&] { addStatus(QStringLiteral("o3"), ole, "2025-03-01", QStringLiteral("E"), std::nullopt); },
         Step::list},
        {"a changed code after the new status", [&] { setCode("o3", QStringLiteral("V")); }, Step::list},
    };
    for (const Step& step : steps) {
        // Deliveries are counted from here, so each step is judged by what it alone brings.
        const qsizetype before = seen.size();
        step.write();
        QStringList whole;
        // The single read, made after the write, is the yardstick. If it throws, its message takes
        // the same "!" form that the watch records.
        try {
            whole = texts(sorvantik::test::waitFor(statuses->getStatusesForClass(classA)));
        } catch (const AppError& e) {
            whole = QStringList{QStringLiteral("!") + e.message()};
        }
        // When nothing should arrive, the condition stays false and the shorter limit runs out,
        // which gives a wrong delivery time to show itself. Otherwise the wait ends as soon as the
        // expected list is there.
        waitUntil([&] { return seen.size() > before && seen.last() == whole; },
                  step.arrives == Step::nothing ? 300 : 3000);
        // Exactly one delivery per effective write: a second, equal one would fail here too.
        EXPECT_EQ(seen.size(), before + (step.arrives == Step::nothing ? 0 : 1)) << step.name;
        // Compares the order as well as the contents, so merged rows have to stand where the whole
        // read puts them.
        EXPECT_EQ(seen.last(), whole) << step.name;
        // An empty list yields an empty text here and so does not count as an error.
        EXPECT_EQ(seen.last().value(0).startsWith(u'!'), step.arrives == Step::error) << step.name;
    }
}

// The key goes (sign-out, lock) while the worker decodes a class's 35 pupils' statuses, read again whole
// or only the one that changed: no list and no error arrives afterwards, a read fails, the cache is empty.
TEST_F(MarkerAndStatusRepositoryTest, ASignOutWhileTheWorkerDecodesStatusesHandsOutNothingAfterwards)
{
    // 35 pupils with 12 days each make 420 statuses, the count handed to the check below.
    constexpr int kPupils = 35;
    constexpr int kDays = 12;
    QList<SqlStatement> rows;
    for (int p = 0; p < kPupils; ++p) {
        const QString pupil = addStudent(classA, QStringLiteral("Kind"), QString::number(p));
        // Each status gets its own id from pupil and day, and minutes from 5 on the first day to
        // 16 on the last.
        for (int d = 0; d < kDays; ++d) {
            const QString id = QStringLiteral("st-%1-%2").arg(p).arg(d);
            const db::DailyStudentStatus row{
                id,
                pupil,
                CalendarDay::of(2025, 3, 3).addDays(d),
                encryption->encryptField(QStringLiteral("V"), DailyStudentStatusMapper::absenceTypeContext(id)),
                encryption->encryptField(QString::number(5 + d), DailyStudentStatusMapper::lateMinutesContext(id)),
                Instant::now()};
            rows.append(insertStatement<db::DailyStudentStatusesTable>(db::DailyStudentStatusesTable::toColumns(row)));
        }
    }
    sorvantik::test::waitFor(db->batch(rows));
    int next = 0;
    // Moves the time stamp of each status, so no row equals the one read before and the whole list
    // has to be decoded again.
    const auto touchAll = [&] {
        return db->update(QStringLiteral("UPDATE daily_student_statuses SET updated_at = updated_at + 1"));
    };
    const auto changeOne = [&] {
        // The fourth day of the eighth pupil, stored at first with 8 minutes.
        const QString id = QStringLiteral("st-7-3");
        // The counter goes up before the remainder is taken: the first call writes 11, the
        // nineteenth 29, the twentieth 10. Neighbouring calls thus never write the same minutes,
        // and the first differs from the stored 8.
        return db->update(QStringLiteral("UPDATE daily_student_statuses SET encrypted_late_minutes = ? WHERE id = ?"),
                          sqlArgs(encryption->encryptField(QString::number(10 + ++next % 20),
                                                           DailyStudentStatusMapper::lateMinutesContext(id)),
                                  id));
    };
    const std::pair<const char*, std::function<QCoro::Task<qint64>()>> touches[] = {
        {"every status read again", touchAll},
        {"one changed status read alone", changeOne},
    };
    // Both ways of re-reading go through the same check, and the trace names the one that failed.
    for (const auto& [name, touch] : touches) {
        SCOPED_TRACE(name);
        // The repository is built on the decryptor that the check hands in, not on one of its own
        // as in the other tests, so revoking that decryptor reaches this repository.
        expectNothingAfterRevocation(
            *db, *encryption, kPupils * kDays,
            [&](std::shared_ptr<FieldDecryptor> decryptor) {
                return std::make_shared<DailyStudentStatusRepositoryImpl>(db, encryption, std::move(decryptor));
            },
            [&](DailyStudentStatusRepositoryImpl& repository) { return repository.watchStatusesForClass(classA); },
            [&](DailyStudentStatusRepositoryImpl& repository) { return repository.getStatusesForClass(classA); }, touch,
            100'000);
    }
}

// Reads the same unchanged rows again and expects equal results and no further cache entries.
TEST_F(MarkerAndStatusRepositoryTest, UnchangedRowsComeFromTheCache)
{
    const QString pupil = addStudent(classA, QStringLiteral("Cai"), QStringLiteral("Che"));
    addStatus(QStringLiteral("s1"), pupil, "2025-05-05", QStringLiteral("U"), std::nullopt);
    addEvent(QStringLiteral("e1"), pupil, "2025-05-05", "homework_missing");
    const QList<DailyStudentStatusEntity> first = sorvantik::test::waitFor(statuses->getStatusesForClass(classA));
    EXPECT_EQ(statuses->decryptor().cachedCount(), 1);
    EXPECT_EQ(sorvantik::test::waitFor(statuses->getStatusesForClass(classA)), first);
    // Entries are kept by row, so the second read finds the existing one and the count stays at 1.
    EXPECT_EQ(statuses->decryptor().cachedCount(), 1);
    EXPECT_EQ(sorvantik::test::waitFor(events->getEventsForClass(classA)).size(), 1);
    // The marker mapper keeps its own cache, apart from the decryptor's, and holds the one marker
    // read here.
    EXPECT_EQ(events->mapper().cachedCount(), 1);
}

}  // namespace
}  // namespace sorvantik::test
