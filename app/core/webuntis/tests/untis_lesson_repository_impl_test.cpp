/*
 * Runs the repositories for lessons and sync state against a real database, from writing through
 * one-shot reads to live streams. The lesson tests write through syncLessonsTransact, which takes
 * the lessons to store and the ids to delete, and read back by a span of days. Mappings added by
 * link() decide under which classes a lesson shows up and how often. Raw SQL brings about what the
 * repository would not write itself, such as a cipher text in the wrong row or an insert that is
 * refused. The stream tests gather weeks and errors in callbacks and wait for them before they
 * compare.
 */
#include "app/core/database/tests/encrypted_database_fixture.h"
#include "app/core/webuntis/untis_lesson_repository_impl.h"
#include "app/core/webuntis/untis_sync_state_repository_impl.h"
#include "packages/crypto/decrypt_failure.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

// The imported lessons over a real database file with the full schema and real encryption.
namespace sorvantik {
namespace {

CalendarDay day(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

// The defaults 12 and 3 are the pair that link() ties to a class, so a lesson built without
// further arguments is linked as soon as such a mapping exists. classId and isPrimary stay unset
// here, because reading fills them from the mapping.
UntisLessonEntity lesson(const QString& id, CalendarDay date, qint64 untisClass = 12, qint64 untisSubject = 3)
{
    UntisLessonEntity l;
    l.id = id;
    l.date = date;
    l.timeSpan = ClockSpan::fromWire(QStringLiteral("08:00-08:45"));
    l.lsType = QStringLiteral("ls");
    l.role = LessonRole::activeTeacher;
    l.infoText = QStringLiteral("Wandertag-Vorbereitung");
    l.substText = QStringLiteral("Vertretung Frau Kranich");
    l.untisClassId = untisClass;
    l.untisSubjectId = untisSubject;
    l.className = QStringLiteral("5a");
    l.subjectName = QStringLiteral("Erdkunde");
    l.roomName = QStringLiteral("Raum Zirbelkiefer");
    l.externalId = 4711;
    // A fixed time instead of the current one, so that whole lessons can be compared after they
    // were read back.
    l.updatedAt = Instant::fromEpochMillis(1'757'000'000'000);
    return l;
}

// The label has to equal the school_year of a linked class, and the days limit what a stream shows
// of the span it was asked for.
const SchoolYearScope y2526{QStringLiteral("25/26"), day(2025, 8, 1), day(2026, 8, 1)};

class UntisLessonRepositoryTest : public test::EncryptedDatabaseTest
{
protected:
    void SetUp() override
    {
        EncryptedDatabaseTest::SetUp();
        repository = std::make_shared<UntisLessonRepositoryImpl>(db, encryption);
    }

    // A class of a school year linked to a WebUntis class and subject, written as a sync would.
    void link(const QString& classId, const QString& schoolYear, qint64 untisClass, qint64 untisSubject)
    {
        // The lambda is a coroutine whose captures live in the lambda object and not in the
        // coroutine frame. It therefore has a name and stays alive until waitFor below has
        // returned.
        auto write = [&](DbScope& scope) -> QCoro::Task<void> {
            // OR IGNORE lets a class that already exists be linked again without touching its row.
            auto cls = scope.insert(
                QStringLiteral("INSERT OR IGNORE INTO school_classes (id, encrypted_name, school_year, "
                               "semester1_oral_weight, semester2_oral_weight, semester1_weight, exam_grading_system, "
                               "participation_system, updated_at) VALUES (?, 'x', ?, 50, 50, 50, 'de_1_6', "
                               "'de_1_6', 0)"),
                classId, schoolYear);
            co_await std::move(cls);
            // Comes second because class_id names the class inserted above. The id joins both
            // sides, so class c5a and WebUntis class 12 give c5a-12, and linking the same two
            // again would repeat that id.
            auto mapping = scope.insert(
                QStringLiteral("INSERT INTO web_untis_mappings (id, class_id, untis_class_id, untis_subject_id, "
                               "is_primary, updated_at) VALUES (?, ?, ?, ?, 1, 0)"),
                classId + u'-' + QString::number(untisClass), classId, untisClass, untisSubject);
            co_await std::move(mapping);
        };
        test::waitFor(db->runWithoutOutbox(write));
    }

    QStringList ids(const QList<UntisLessonEntity>& lessons)
    {
        QStringList result;
        for (const UntisLessonEntity& l : lessons) {
            // Written as lesson@class, with a dash for a lesson without a class: twice@c5a or
            // unlinked@-.
            result.append(l.id + u'@' + l.classId.value_or(QStringLiteral("-")));
        }
        return result;
    }

    std::shared_ptr<UntisLessonRepositoryImpl> repository;
};

TEST_F(UntisLessonRepositoryTest, LessonsAreStoredEncryptedAndReadBackStrictly)
{
    // Has the optional fields emptied, to show that a missing value comes back missing and not as
    // an empty text.
    UntisLessonEntity bare = lesson(QStringLiteral("b"), day(2025, 9, 16));
    bare.timeSpan.reset();
    bare.lsType.reset();
    bare.infoText.reset();
    bare.substText.reset();
    bare.roomName.reset();
    bare.externalId.reset();
    bare.role = LessonRole::substitutedOut;
    test::waitFor(repository->syncLessonsTransact({lesson(QStringLiteral("a"), day(2025, 9, 15)), bare}, {}));

    const QList<UntisLessonEntity> read =
        test::waitFor(repository->getLessonsInRange(DaySpan(day(2025, 9, 15), day(2025, 9, 21))));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0), lesson(QStringLiteral("a"), day(2025, 9, 15)));
    EXPECT_EQ(read.at(1), bare);
    // A missing value is stored as NULL and not as the cipher text of an empty string. COALESCE
    // turns it into a word that can be compared.
    EXPECT_EQ(texts(QStringLiteral("SELECT COALESCE(encrypted_time_span, 'NULL') FROM untis_lessons WHERE id = 'b'")),
              QStringList{"NULL"});
    // Two lessons were written in one call, and each left its own entry.
    EXPECT_EQ(outboxCount(), 2);

    // The bytes of the file are searched for words from the info text, the substitution text, the
    // room, the subject and the role, so none of these may be stored in the clear.
    const QByteArray file = rawFile();
    for (const char* clear : {"Wandertag", "Kranich", "Zirbelkiefer", "Erdkunde", "activeTeacher"}) {
        EXPECT_FALSE(file.contains(clear)) << clear;
    }

    // A cipher text moved to another lesson does not open there: the whole read fails.
    test::waitFor(db->execute(
        QStringLiteral("UPDATE untis_lessons SET encrypted_room_name = (SELECT encrypted_room_name FROM untis_lessons "
                       "WHERE id = 'a') WHERE id = 'b'")));
    // Lesson b was stored without a room, so the copied text is the only thing wrong with it. The
    // read has to throw and may neither drop the room nor return lesson a alone.
    EXPECT_THROW(test::waitFor(repository->getLessonsInRange(DaySpan(day(2025, 9, 15), day(2025, 9, 21)))),
                 DecryptFailure);
}

TEST_F(UntisLessonRepositoryTest, DeletesGoInChunksAndUpsertsOverwriteWholeRowsInOneTransaction)
{
    QList<UntisLessonEntity> many;
    QStringList doomed;
    // Gives l0000 to l1200, padded to four digits. All but the first are marked for deletion, so a
    // single call later has to remove 1200 lessons while it also writes one.
    for (int i = 0; i < 1201; ++i) {
        many.append(lesson(QStringLiteral("l%1").arg(i, 4, 10, QLatin1Char('0')), day(2025, 10, 1)));
        if (i > 0) {
            doomed.append(many.last().id);
        }
    }
    test::waitFor(repository->syncLessonsTransact(many, {}));
    // Both ends of a span belong to it: with the same day at start and end it covers that one day.
    EXPECT_EQ(test::waitFor(repository->countLessonsInRange(DaySpan(day(2025, 10, 1), day(2025, 10, 1)))), 1201);

    // Has the id of the one lesson that is not deleted, so it meets an existing row and has to
    // replace it.
    UntisLessonEntity changed = lesson(QStringLiteral("l0000"), day(2025, 10, 1));
    changed.roomName.reset();
    changed.isCancelled = true;
    test::waitFor(repository->syncLessonsTransact({changed}, doomed));
    const QList<UntisLessonEntity> left =
        test::waitFor(repository->getLessonsInRange(DaySpan(day(2025, 10, 1), day(2025, 10, 1))));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first(), changed);  // the cleared room is cleared in the row too

    // A failing upsert leaves the deletes undone.
    test::waitFor(db->execute(QStringLiteral("CREATE TEMP TRIGGER refuse_lesson BEFORE INSERT ON untis_lessons "
                                             "WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // The trigger aborts only the insert of the id bad, and being temporary it exists only for the
    // connection that created it. The call asks for the deletion of l0000 as well, so it shows
    // whether both halves stand or fall together.
    EXPECT_ANY_THROW(
        test::waitFor(repository->syncLessonsTransact({lesson(QStringLiteral("bad"), day(2025, 10, 2))}, {"l0000"})));
    // Still there although its deletion was part of the failed call; the refused lesson of the
    // following day was not stored either.
    EXPECT_TRUE(test::waitFor(repository->hasLessonsInRange(DaySpan(day(2025, 10, 1), day(2025, 10, 1)))));
    EXPECT_FALSE(test::waitFor(repository->hasLessonsInRange(DaySpan(day(2025, 10, 2), day(2025, 10, 31)))));

    // The last lesson lies on 1 October, the end day of this span, so clearing has to include that
    // day. The count over a whole century then shows that nothing is left elsewhere.
    test::waitFor(repository->clearLessonsInRange(DaySpan(day(2025, 9, 1), day(2025, 10, 1))));
    EXPECT_EQ(test::waitFor(repository->countLessonsInRange(DaySpan(day(2000, 1, 1), day(2100, 1, 1)))), 0);
}

TEST_F(UntisLessonRepositoryTest, TheWeekStreamShowsALessonOncePerClassOfTheViewedYear)
{
    // Two classes share the pair 12 and 3, so each lesson with it appears twice, once per class.
    // The third class belongs to the year before and has WebUntis class 13.
    link(QStringLiteral("c5a"), QStringLiteral("25/26"), 12, 3);
    link(QStringLiteral("c5b"), QStringLiteral("25/26"), 12, 3);
    link(QStringLiteral("old"), QStringLiteral("24/25"), 13, 3);
    test::waitFor(repository->syncLessonsTransact(
        {lesson(QStringLiteral("twice"), day(2025, 9, 15)), lesson(QStringLiteral("unlinked"), day(2025, 9, 16), 99),
         lesson(QStringLiteral("other-year"), day(2025, 9, 17), 13), lesson(QStringLiteral("late"), day(2025, 9, 22))},
        {}));

    struct Case
    {
        const char* name;
        DaySpan span;
        QStringList expected;
    };
    // A lesson without any mapping is shown without a class, but other-year, mapped only to a
    // class of 24/25, is left out altogether. The last span starts on 28 July and is cut to 1
    // August, the first day of the school year.
    const QList<Case> cases{
        {"the week", DaySpan(day(2025, 9, 15), day(2025, 9, 21)), {"twice@c5a", "twice@c5b", "unlinked@-"}},
        {"outside the school year", DaySpan(day(2025, 7, 1), day(2025, 7, 31)), {}},
        {"cut to the year", DaySpan(day(2025, 7, 28), day(2025, 9, 15)), {"twice@c5a", "twice@c5b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Optional, because an empty list is a valid answer: the span in July has to emit one, and
        // only a missing value means that nothing has arrived yet.
        std::optional<QList<UntisLessonEntity>> latest;
        int emissions = 0;
        const Subscription watching = repository->watchLessonsInRange(c.span, y2526)
                                          .listen(
                                              [&](const QList<UntisLessonEntity>& lessons) {
                                                  latest = lessons;
                                                  ++emissions;
                                              },
                                              [](std::exception_ptr) { ADD_FAILURE() << "stream failed"; });
        ASSERT_TRUE(test::waitUntil([&] { return latest.has_value(); }));
        QStringList got = ids(*latest);
        // Sorted here, since these cases check which rows appear and not their order.
        got.sort();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(emissions, 1);
    }
    // The one-shot read joins the mappings too: one stored lesson comes back as two rows, one for
    // each class, with isPrimary taken from the mapping.
    const QList<UntisLessonEntity> linked =
        test::waitFor(repository->getLessonsInRange(DaySpan(day(2025, 9, 15), day(2025, 9, 15))));
    ASSERT_EQ(linked.size(), 2);
    EXPECT_TRUE(linked.first().isPrimary);

    // The distinct days of a class: ascending, once each, cancelled lessons left out.
    UntisLessonEntity cancelled = lesson(QStringLiteral("cancelled"), day(2025, 9, 23));
    cancelled.isCancelled = true;
    // The second lesson falls on 15 September like the one stored earlier, so that day must not be
    // listed twice. The cancelled one is the only lesson on the 23rd, so that day must not appear
    // at all.
    test::waitFor(repository->syncLessonsTransact({cancelled, lesson(QStringLiteral("again"), day(2025, 9, 15))}, {}));
    std::optional<QList<CalendarDay>> days;
    const Subscription watchingDays =
        repository->watchDistinctLessonDatesForClass(QStringLiteral("c5a"), DaySpan(day(2025, 9, 1), day(2025, 9, 30)))
            .listen([&](const QList<CalendarDay>& value) { days = value; });
    ASSERT_TRUE(test::waitUntil([&] { return days.has_value(); }));
    // 22 September comes from the lesson named late, which the week above did not reach but this
    // longer span does.
    EXPECT_EQ(*days, (QList<CalendarDay>{day(2025, 9, 15), day(2025, 9, 22)}));
}

// The decoded rows a week stream keeps serve only while every stored column is unchanged: a changed
// row is decoded again (and fails the run when it no longer reads), a new link adds its rows.
TEST_F(UntisLessonRepositoryTest, TheWeekStreamReadsEveryChangedRowAgain)
{
    link(QStringLiteral("c5a"), QStringLiteral("25/26"), 12, 3);
    const UntisLessonEntity a = lesson(QStringLiteral("a"), day(2025, 9, 15));
    UntisLessonEntity inAula = a;
    inAula.roomName = QStringLiteral("Aula");
    test::waitFor(repository->syncLessonsTransact({a, lesson(QStringLiteral("b"), day(2025, 9, 16))}, {}));
    // All weeks and errors are kept, so that comparing the sizes before and after a write tells
    // which of the two it caused.
    QList<QList<UntisLessonEntity>> weeks;
    QList<std::exception_ptr> errors;
    const Subscription watching = repository->watchLessonsInRange(DaySpan(day(2025, 9, 15), day(2025, 9, 21)), y2526)
                                      .listen([&](const QList<UntisLessonEntity>& lessons) { weeks.append(lessons); },
                                              [&](std::exception_ptr error) { errors.append(error); });
    ASSERT_TRUE(test::waitUntil([&] { return !weeks.isEmpty(); }));
    // Another stream of the same repository starts from the decoded rows: the same week.
    std::optional<QList<UntisLessonEntity>> again;
    const Subscription watchingAgain =
        repository->watchLessonsInRange(DaySpan(day(2025, 9, 15), day(2025, 9, 21)), y2526)
            .listen([&](const QList<UntisLessonEntity>& lessons) { again = lessons; });
    ASSERT_TRUE(test::waitUntil([&] { return again.has_value(); }));
    EXPECT_EQ(*again, weeks.first());

    // Reduces a lesson to id, class and room, the parts that the steps change. The result is not
    // sorted, so the order of the stream, by lesson and then by class, is checked as well.
    const auto rooms = [](const QList<UntisLessonEntity>& lessons) {
        QStringList result;
        for (const UntisLessonEntity& l : lessons) {
            result.append(l.id + u'@' + l.classId.value_or(QStringLiteral("-")) + u' ' + l.roomName.value_or(""));
        }
        return result;
    };
    EXPECT_EQ(rooms(weeks.first()), (QStringList{"a@c5a Raum Zirbelkiefer", "b@c5a Raum Zirbelkiefer"}));

    // Two ways to fail are kept apart: undecodable means that a cipher text does not open,
    // notReadable that a plain column holds a value of the wrong type.
    enum class Outcome { week, undecodable, notReadable };
    struct Step
    {
        const char* name;
        std::function<void()> write;
        Outcome outcome;
        QStringList week;
    };
    // Each step builds on the database the one before left behind, so their order matters: class
    // c5b stays linked once it is added. After both failures the same subscription has to deliver
    // weeks again as soon as the row is repaired or gone.
    const QList<Step> steps{
        {"a new room",
         [&] { test::waitFor(repository->syncLessonsTransact({inAula}, {})); },
         Outcome::week,
         {"a@c5a Aula", "b@c5a Raum Zirbelkiefer"}},
        {"a second class linked",
         [&] { link(QStringLiteral("c5b"), QStringLiteral("25/26"), 12, 3); },
         Outcome::week,
         {"a@c5a Aula", "a@c5b Aula", "b@c5a Raum Zirbelkiefer", "b@c5b Raum Zirbelkiefer"}},
        {"a cipher text of another lesson",
         [&] {
             test::waitFor(db->execute(QStringLiteral(
                 "UPDATE untis_lessons SET encrypted_room_name = (SELECT encrypted_room_name FROM untis_lessons "
                 "WHERE id = 'b') WHERE id = 'a'")));
         },
         Outcome::undecodable,
         {}},
        {"written again",
         [&] { test::waitFor(repository->syncLessonsTransact({inAula}, {})); },
         Outcome::week,
         {"a@c5a Aula", "a@c5b Aula", "b@c5a Raum Zirbelkiefer", "b@c5b Raum Zirbelkiefer"}},
        {"a time stored as text",
         [&] {
             // SQLite accepts a text in this column. The cipher texts of b are still intact, so
             // what fails is the reading of the time and not the decryption.
             test::waitFor(
                 db->execute(QStringLiteral("UPDATE untis_lessons SET updated_at = 'gestern' WHERE id = 'b'")));
         },
         Outcome::notReadable,
         {}},
        {"the broken lesson deleted",
         [&] { test::waitFor(repository->syncLessonsTransact({}, {"b"})); },
         Outcome::week,
         {"a@c5a Aula", "a@c5b Aula"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Taken before the write, because the stream may already emit while the write is still
        // being waited for.
        const qsizetype weeksBefore = weeks.size();
        const qsizetype errorsBefore = errors.size();
        step.write();
        ASSERT_TRUE(test::waitUntil([&] { return weeks.size() > weeksBefore || errors.size() > errorsBefore; }));
        switch (step.outcome) {
        case Outcome::week:
            ASSERT_EQ(errors.size(), errorsBefore);
            EXPECT_EQ(rooms(weeks.last()), step.week);
            break;
        case Outcome::undecodable:
            // No week may arrive along with the error: a broken row must not lead to a list that
            // silently leaves it out or shows its old content.
            ASSERT_EQ(weeks.size(), weeksBefore);
            EXPECT_THROW(std::rethrow_exception(errors.last()), DecryptFailure);
            break;
        case Outcome::notReadable:
            ASSERT_EQ(weeks.size(), weeksBefore);
            EXPECT_THROW(std::rethrow_exception(errors.last()), StateError);
            break;
        }
    }
    // The steps compare only three parts of a lesson, so this checks a whole one: after all the
    // writes it has to equal the lesson last stored, plus the class and the primary mark from its
    // mapping.
    EXPECT_EQ(weeks.last().first(), ([&] {
                  UntisLessonEntity linked = inAula;
                  linked.classId = QStringLiteral("c5a");
                  linked.isPrimary = true;
                  return linked;
              }()));
}

TEST_F(UntisLessonRepositoryTest, ImportableClassesAreRegularLessonsWithBothIdsAndNames)
{
    // Changes one property of an otherwise regular lesson, so a wrong id in the result points
    // straight to the condition that let it through.
    const auto variant = [](const char* id, auto change) {
        UntisLessonEntity l = lesson(QString::fromLatin1(id), day(2025, 9, 15));
        change(l);
        return l;
    };
    test::waitFor(repository->syncLessonsTransact(
        {variant("regular", [](UntisLessonEntity&) {}),
         variant("substitution", [](UntisLessonEntity& l) { l.isSubstitution = true; }),
         variant("additional", [](UntisLessonEntity& l) { l.isAdditional = true; }),
         variant("cancelled", [](UntisLessonEntity& l) { l.isCancelled = true; }),
         variant("no-class-id", [](UntisLessonEntity& l) { l.untisClassId.reset(); }),
         variant("no-subject-id", [](UntisLessonEntity& l) { l.untisSubjectId.reset(); }),
         variant("no-class-name", [](UntisLessonEntity& l) { l.className.reset(); }),
         variant("no-subject-name", [](UntisLessonEntity& l) { l.subjectName.reset(); }),
         variant("changed", [](UntisLessonEntity& l) { l.isChanged = true; })},
        {}));
    const QList<UntisLessonEntity> importable =
        test::waitFor(repository->getDistinctImportableClasses(DaySpan(day(2025, 9, 15), day(2025, 9, 15))));
    // A changed lesson still counts as regular. Both results have the same class and subject, 12
    // and 3, and both are returned, so a caller may get several rows for one pair. The dash shows
    // that no class has to be linked.
    ASSERT_EQ(ids(importable), (QStringList{"changed@-", "regular@-"}));
    const UntisLessonEntity& regular = importable.at(1);
    EXPECT_EQ(regular.className, QStringLiteral("5a"));
    EXPECT_EQ(regular.timeSpan, ClockSpan::fromWire(QStringLiteral("08:00-08:45")));
    // These values were stored with the lesson but are not part of this answer, so callers cannot
    // rely on them here.
    EXPECT_FALSE(regular.roomName || regular.infoText || regular.substText || regular.externalId);
}

TEST_F(UntisLessonRepositoryTest, WeekMarkersAndTheLastRejectionAreKeptApart)
{
    UntisSyncStateRepositoryImpl state(db);
    const Instant at = Instant::fromEpochMillis(1'757'000'000'000);
    // Asking for no weeks is allowed and gives an empty map.
    EXPECT_TRUE(test::waitFor(state.getWeekMarkers({})).isEmpty());
    test::waitFor(state.setWeekMarkers({day(2025, 9, 15), day(2025, 9, 22)}, at));
    // Writes one of the two weeks again. Its marker moves five seconds ahead, while the week of
    // the 15th has to keep its first time.
    test::waitFor(state.setWeekMarkers({day(2025, 9, 22)}, at.plus(std::chrono::seconds(5))));
    test::waitFor(state.setRejection(UntisRejection::ofCode(-8509), at));

    // The week of 8 September was never marked. It is simply missing from the map instead of
    // having some default time.
    const QMap<CalendarDay, Instant> markers =
        test::waitFor(state.getWeekMarkers({day(2025, 9, 8), day(2025, 9, 15), day(2025, 9, 22)}));
    EXPECT_EQ(markers, (QMap<CalendarDay, Instant>{{day(2025, 9, 15), at},
                                                   {day(2025, 9, 22), at.plus(std::chrono::seconds(5))}}));
    const std::optional<StoredUntisRejection> rejection = test::waitFor(state.lastRejection());
    ASSERT_TRUE(rejection);
    // The stored number -8509 comes back as the kind noRight.
    EXPECT_EQ(rejection->reason.kind, UntisRejectionKind::noRight);
    EXPECT_EQ(rejection->at, at);
    EXPECT_EQ(outboxCount(), 0);  // device-local bookkeeping

    test::waitFor(state.clearRejection());
    EXPECT_FALSE(test::waitFor(state.lastRejection()));
    // Clearing the refusal has to leave the week markers in place.
    EXPECT_EQ(test::waitFor(state.getWeekMarkers({day(2025, 9, 15)})).size(), 1);
    // Set once more so that clearAll finds both a refusal and markers to remove; otherwise the
    // check on the refusal would prove nothing.
    test::waitFor(state.setRejection(UntisRejection::ofCode(-8504), at));
    test::waitFor(state.clearAll());
    EXPECT_FALSE(test::waitFor(state.lastRejection()));
    EXPECT_TRUE(test::waitFor(state.getWeekMarkers({day(2025, 9, 15), day(2025, 9, 22)})).isEmpty());
}

}  // namespace
}  // namespace sorvantik
