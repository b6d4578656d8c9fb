/*
 * Table-driven checks of the two decisions behind quick grading that need no screen: which texts
 * and bar value the progress shows, and what a visit to one pupil writes for an assessment. A row
 * is built in memory, handed to the function once and compared field by field, without a session
 * or a database. All rows of a table share one loop, so the row's name is streamed into the
 * expectations to tell which case failed.
 */
#include "app/features/grades/presentation/assessment_grading_policy.h"
#include "app/features/grades/presentation/quick_grading/quick_grading_progress.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(QuickGradingProgressTest, TheDayBarFollowsTheRecordedPupilsAndTheListBarThePosition)
{
    struct Case
    {
        const char* name;
        bool day;
        int position;
        int count;
        int recorded;
        int classSize;
        QuickGradingProgress expected;
    };
    // Positions count from 0 and the text from 1, so position 2 reads "3 von 25". The day bar is
    // recorded pupils over class size, 5 / 20 = 0.25 even for a list of one; the list bar is
    // position plus one over count, so position 3 of 4 gives 1. A class size of 0 cannot be a
    // divisor and yields 0.
    const Case cases[] = {
        {"third of 25, 12 recorded", true, 2, 25, 12, 25, {12.0 / 25, "3 von 25", "12 erfasst"}},
        {"the bar is the day's, not the position", true, 24, 25, 0, 25, {0, "25 von 25", "0 erfasst"}},
        {"class size 0: bar at 0, no second text", true, 0, 3, 2, 0, {0, "1 von 3", ""}},
        {"a list of one pupil of a larger class", true, 0, 1, 5, 20, {0.25, "1 von 1", "5 erfasst"}},
        {"list: first of four", false, 0, 4, 0, 0, {0.25, "1 von 4", ""}},
        {"list: the last is full", false, 3, 4, 0, 0, {1, "4 von 4", ""}},
    };
    for (const Case& c : cases) {
        // The list form gets neither recorded nor classSize, so the zeros in its rows are mere
        // fillers.
        const QuickGradingProgress progress =
            c.day ? QuickGradingProgress::ofDay(c.position, c.count, c.recorded, c.classSize)
                  : QuickGradingProgress::ofList(c.position, c.count);
        EXPECT_DOUBLE_EQ(progress.value, c.expected.value) << c.name;
        EXPECT_EQ(progress.positionText, c.expected.positionText) << c.name;
        EXPECT_EQ(progress.recordedText, c.expected.recordedText) << c.name;
    }
}

// Without a value the field keeps its default, which gives the grade that holds a note alone.
GradeEntity storedGrade(std::optional<int> value, std::optional<QString> note)
{
    GradeEntity grade;
    grade.studentId = QStringLiteral("s1");
    grade.assessmentId = QStringLiteral("a1");
    if (value) {
        grade.value = Decimal(*value);
    }
    grade.note = std::move(note);
    return grade;
}

TEST(AssessmentGradingPolicyTest, AVisitWritesThePickOrAChangedNoteAndNeverDropsATypedNote)
{
    using Kind = AssessmentGradeWrite::Kind;
    const auto save = [](std::optional<int> value, std::optional<QString> note) {
        AssessmentGradeWrite write{Kind::save, std::nullopt, std::move(note)};
        if (value) {
            write.value = Decimal(*value);
        }
        return write;
    };
    // Removing and writing nothing carry no value and no note; the loop compares both fields for
    // these rows as well.
    const AssessmentGradeWrite remove{Kind::remove};
    const AssessmentGradeWrite none{};
    struct Case
    {
        const char* name;
        std::optional<GradeEntity> existing;
        QString note;
        std::optional<int> picked;
        bool touched;
        AssessmentGradeWrite expected;
    };
    // An empty pick has two meanings, told apart by touched. Touched, it clears the stored grade:
    // 3 with an empty note is removed, with "krank" the note is saved alone. Untouched, the stored
    // value is carried over: 3 with a newly typed "Heft" is saved as 3 with "Heft".
    const Case cases[] = {
        {"a pick with the note", std::nullopt, "gut", 2, true, save(2, "gut")},
        {"a pick over a stored grade, empty note", storedGrade(4, "alt"), "", 1, true, save(1, std::nullopt)},
        {"stored grade cleared, empty note: deleted", storedGrade(3, std::nullopt), "", std::nullopt, true, remove},
        {"cleared with a note: the note stays", storedGrade(3, std::nullopt), "krank", std::nullopt, true,
         save(std::nullopt, "krank")},
        {"cleared where nothing was stored", std::nullopt, "", std::nullopt, true, none},
        {"untouched, note unchanged", storedGrade(3, "alt"), "alt", std::nullopt, false, none},
        {"untouched, stored note with spaces unchanged", storedGrade(3, " alt "), "alt", std::nullopt, false, none},
        {"untouched, nothing stored, nothing typed", std::nullopt, "", std::nullopt, false, none},
        {"untouched, a typed note beside the stored value", storedGrade(3, std::nullopt), "Heft", std::nullopt, false,
         save(3, "Heft")},
        {"untouched, the note of a graded grade emptied", storedGrade(3, "alt"), "", std::nullopt, false,
         save(3, std::nullopt)},
        {"untouched, a typed note without a grade", std::nullopt, "Heft", std::nullopt, false,
         save(std::nullopt, "Heft")},
        {"untouched, the note of a note-only grade emptied: deleted", storedGrade(std::nullopt, "alt"), "",
         std::nullopt, false, remove},
    };
    for (const Case& c : cases) {
        AssessmentVisit visit;
        visit.existing = c.existing;
        visit.note = c.note;
        visit.touched = c.touched;
        // A row without a pick leaves value and label unset together.
        if (c.picked) {
            visit.pickedValue = Decimal(*c.picked);
            visit.pickedLabel = QString::number(*c.picked);
        }
        const AssessmentGradeWrite write = AssessmentGradingPolicy::decide(visit);
        EXPECT_EQ(write.kind, c.expected.kind) << c.name;
        EXPECT_EQ(write.value, c.expected.value) << c.name;
        EXPECT_EQ(write.note, c.expected.note) << c.name;
    }
}

}  // namespace
}  // namespace sorvantik
