/*
 * Checks which lessons the import filter keeps and how it reduces them to one per class and
 * subject pair. A helper builds a lesson that passes every condition; the table then spoils one
 * property at a time, so a failing case points at one condition. A second part feeds a mixed list
 * and compares the ids that come back, which shows both the choice among duplicates and the order.
 */
#include "packages/webuntis/class_import_filter.h"

#include <gtest/gtest.h>

// Which imported lessons make a class and subject pair importable.
namespace sorvantik {
namespace {

// The baseline for all cases: active teacher, both ids and both names set, and no flag raised
// here.
UntisLessonEntity taught(const QString& id, qint64 klasse, qint64 subject)
{
    UntisLessonEntity lesson;
    lesson.id = id;
    lesson.role = LessonRole::activeTeacher;
    lesson.untisClassId = klasse;
    lesson.untisSubjectId = subject;
    lesson.className = QStringLiteral("5a");
    lesson.subjectName = QStringLiteral("M");
    return lesson;
}

QStringList idsOf(const QList<UntisLessonEntity>& lessons)
{
    QStringList ids;
    for (const UntisLessonEntity& lesson : lessons) {
        ids.append(lesson.id);
    }
    return ids;
}

TEST(ClassImportFilterTest, OnlyLessonsTheTeacherGivesMakeAPairOncePerPairInInputOrder)
{
    struct Case
    {
        const char* name;
        std::function<void(UntisLessonEntity&)> change;
        bool kept;
    };
    // Each change touches a single field of the baseline. An unknown role counts like the active
    // teacher, while the three other roles are dropped; a missing id or name is enough to drop a
    // lesson.
    const QList<Case> cases{
        {"active teacher", [](UntisLessonEntity&) {}, true},
        {"role unknown", [](UntisLessonEntity& l) { l.role = LessonRole::unknown; }, true},
        {"info only", [](UntisLessonEntity& l) { l.role = LessonRole::infoOnly; }, false},
        {"substituted out", [](UntisLessonEntity& l) { l.role = LessonRole::substitutedOut; }, false},
        {"standing in", [](UntisLessonEntity& l) { l.role = LessonRole::substitutingSomeoneElse; }, false},
        {"substitution", [](UntisLessonEntity& l) { l.isSubstitution = true; }, false},
        {"additional", [](UntisLessonEntity& l) { l.isAdditional = true; }, false},
        {"cancelled", [](UntisLessonEntity& l) { l.isCancelled = true; }, false},
        {"no class name", [](UntisLessonEntity& l) { l.className.reset(); }, false},
        {"no subject name", [](UntisLessonEntity& l) { l.subjectName.reset(); }, false},
        {"no class id", [](UntisLessonEntity& l) { l.untisClassId.reset(); }, false},
        {"no subject id", [](UntisLessonEntity& l) { l.untisSubjectId.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UntisLessonEntity lesson = taught(QStringLiteral("x"), 12, 5);
        c.change(lesson);
        EXPECT_EQ(ClassImportFilter::extractClassesForImport({lesson}).size(), c.kept ? 1 : 0);
    }

    // A cancelled lesson first does not hide the pair; the first kept lesson of each pair stays.
    UntisLessonEntity cancelled = taught(QStringLiteral("cancelled"), 12, 5);
    cancelled.isCancelled = true;
    // The cancelled lesson is dropped before pairs are compared, so "a" stands for 12/5 and "c" is
    // its duplicate. "b" (13/7) and "d" (12/7) share a subject but not a class, so both stay.
    const QList<UntisLessonEntity> lessons{cancelled, taught(QStringLiteral("a"), 12, 5),
                                           taught(QStringLiteral("b"), 13, 7), taught(QStringLiteral("c"), 12, 5),
                                           taught(QStringLiteral("d"), 12, 7)};
    EXPECT_EQ(idsOf(ClassImportFilter::extractClassesForImport(lessons)), (QStringList{"a", "b", "d"}));
}

}  // namespace
}  // namespace sorvantik
