/*
 * Checks the view that joins lessons to classes through the WebUntis mappings. The fixture writes
 * two classes and three links, the tests add lessons, and the view is read back as typed rows or
 * watched for changes. A lesson matches a link when both its WebUntis class and its subject agree.
 * It then appears once per match, or once with empty class columns when there is none.
 */
#include "app/core/database/tables/mapped_untis_lessons_view.h"
#include "app/core/database/tables/table_writes.h"
#include "app/core/database/tests/database_fixture.h"
#include "app/core/database/watch/watch_guard.h"
#include "packages/schema/school_classes_table.h"
#include "packages/schema/untis_lessons_table.h"
#include "packages/schema/web_untis_mappings_table.h"
#include "tests/support/wait_until.h"

using namespace sorvantik;
using namespace sorvantik::db;

namespace {

// One fixed instant for the lessons lets whole rows be compared with equality, without depending
// on the clock.
const Instant kWritten = Instant::fromEpochMicros(1700000000000000);

// Only the id and the two WebUntis numbers vary, since these decide the order and the links. The
// rest is constant, with a mix of set and empty nullable columns that the view has to pass on
// unchanged.
UntisLesson lesson(const QString& id, std::optional<qint64> untisClass, std::optional<qint64> untisSubject)
{
    return UntisLesson{id,
                       CalendarDay::of(2024, 9, 2),
                       QStringLiteral("enc:span"),
                       false,
                       true,
                       false,
                       false,
                       false,
                       std::nullopt,
                       false,
                       QStringLiteral("enc:role"),
                       std::nullopt,
                       std::nullopt,
                       untisClass,
                       untisSubject,
                       std::nullopt,
                       std::nullopt,
                       std::nullopt,
                       4711,
                       kWritten};
}

// The view row of a lesson: its columns unchanged, then the linked class.
MappedUntisLessonsViewData viewRow(const UntisLesson& l, std::optional<QString> classId, std::optional<bool> isPrimary)
{
    // For a lesson without a link both extra values are nullopt. A false isPrimary would instead
    // mean a link that is not the primary one.
    return MappedUntisLessonsViewData{l, std::move(classId), isPrimary};
}

// Prepares the links in the main database and reads the view in a fixed order, so that the tests
// can compare complete lists.
class SchemaViewTest : public test::DatabaseTest
{
protected:
    // Two classes linked to WebUntis class 10 and subject 20; c2 also to subject 99.
    AppDatabase& linkedDatabase()
    {
        AppDatabase& db = mainDatabase();
        for (const char* id : {"c1", "c2"}) {
            auto schoolClass = SchoolClassesCompanion::insert(QStringLiteral("enc:name"), QStringLiteral("24/25"),
                                                              qint64(50), qint64(50), qint64(50),
                                                              QStringLiteral("enc:exam"), QStringLiteral("enc:part"));
            // The insert companion takes no id, so it is set here. The links below refer to c1 and
            // c2 by these exact values.
            schoolClass.set<&SchoolClass::id>(QString::fromUtf8(id));
            test::waitFor(insertCompanion(db, schoolClass));
        }
        const auto link = [&](const char* id, const char* classId, qint64 subject, bool primary) {
            auto mapping = WebUntisMappingsCompanion::insert(QString::fromUtf8(id), QString::fromUtf8(classId),
                                                             qint64(10), subject);
            mapping.set<&WebUntisMapping::isPrimary>(primary);
            test::waitFor(insertCompanion(db, mapping));
        };
        link("m1", "c1", 20, true);
        link("m2", "c2", 20, false);
        // This gives c2 a second link with the same WebUntis class but another subject. A join on
        // the class alone would list a lesson of subject 20 once more for c2.
        link("m3", "c2", 99, false);
        return db;
    }

    static QList<MappedUntisLessonsViewData> viewRows(AppDatabase& db)
    {
        // The text is used as a condition, so the leading 1 selects all rows and the ordering can
        // follow it. Without class_id in the order, the two rows of a doubly linked lesson could
        // come in either sequence.
        return test::waitFor(selectRows<MappedUntisLessonsViewView>(db, QStringLiteral("1 ORDER BY id, class_id")));
    }
};

}  // namespace

// Traced against the links: 10 and 20 match m1 and m2 but not m3, giving two rows. 11 and 20 match
// none. 10 without a subject matches none either, because NULL equals nothing in SQL. The
// unmatched lessons stay in the list, once each.
TEST_F(SchemaViewTest, ALessonIsListedOncePerLinkedClassAndOnceWithoutClassWhenUnlinked)
{
    AppDatabase& db = linkedDatabase();
    const UntisLesson linked = lesson(QStringLiteral("a_linked"), 10, 20);
    const UntisLesson unlinked = lesson(QStringLiteral("b_unlinked"), 11, 20);
    const UntisLesson noSubject = lesson(QStringLiteral("c_no_subject"), 10, std::nullopt);
    for (const UntisLesson& row : {linked, unlinked, noSubject}) {
        test::waitFor(insertRow<UntisLessonsTable>(db, row));
    }

    EXPECT_EQ(viewRows(db), (QList<MappedUntisLessonsViewData>{
                                viewRow(linked, QStringLiteral("c1"), true),
                                viewRow(linked, QStringLiteral("c2"), false),
                                viewRow(unlinked, std::nullopt, std::nullopt),
                                viewRow(noSubject, std::nullopt, std::nullopt),
                            }));
}

TEST_F(SchemaViewTest, DeletingALinkedClassReRunsAWatchOverTheView)
{
    AppDatabase& db = linkedDatabase();
    test::waitFor(insertRow<UntisLessonsTable>(db, lesson(QStringLiteral("l1"), 10, 20)));
    QList<qsizetype> heard;
    const auto subscription = watchRowsGuarded(db, QStringLiteral("SELECT * FROM mapped_untis_lessons_view"))
                                  .listen([&](const SqlRows& rows) { heard.append(rows.size()); });
    // The first result must arrive before the delete. Otherwise the initial read could already see
    // the smaller view, and the count of 2 would never be heard.
    test::waitUntil([&] { return heard.size() >= 1; }, 3000);

    // The statement names neither the view nor the lessons, yet the watch has to run again. With
    // c2 gone, just the row for c1 remains.
    test::waitFor(db.remove(QStringLiteral("DELETE FROM school_classes WHERE id = 'c2'")));
    test::waitUntil([&] { return heard.size() >= 2; }, 3000);

    EXPECT_EQ(heard, (QList<qsizetype>{2, 1}));
}

TEST_F(SchemaViewTest, TheViewNamesItsTablesUnderTheAliasesOfItsQuery)
{
    AppDatabase& db = mainDatabase();
    // Code that builds conditions on the view's tables has to use these aliases, so a change of t0
    // or t1 in the query must be matched here.
    EXPECT_EQ(MappedUntisLessonsViewView::lessons(db).aliasedName(), "t0");
    EXPECT_EQ(MappedUntisLessonsViewView::lessons(db).entityName(), "untis_lessons");
    EXPECT_EQ(MappedUntisLessonsViewView::mappings(db).aliasedName(), "t1");
    EXPECT_EQ(MappedUntisLessonsViewView::mappings(db).entityName(), "web_untis_mappings");
    EXPECT_TRUE(MappedUntisLessonsViewView::isView());
    // Twenty columns come from the lesson, and the class id and the primary flag make 22.
    EXPECT_EQ(MappedUntisLessonsViewView::columnNames().size(), 22);
}
