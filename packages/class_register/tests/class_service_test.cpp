/*
 * Drives ClassService through the in-memory repositories and checks what it computes, what it lets
 * through and what it refuses. The tables build a new ClassServiceFixture for each case, so
 * recorded calls do not carry over from one case to the next. A refusal is a StateError whose
 * German text is compared in full; failureOf turns it into a string, and the empty text stands for
 * success. Several tests also look at the recorded reads and writes, so that a needless read or a
 * write after a refusal makes them fail.
 */
#include "packages/class_register/tests/class_fakes.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

using test::schoolClass;

// A grade of class c1, with or without a value.
void addGrade(gradetest::RecordingGradeRepository& grades, std::optional<Decimal> value)
{
    // operator[] creates the list on first use. The id is the size before the append, so the
    // grades are numbered 0, 1, 2 and no two ids are equal.
    auto& ofClass = grades.gradesByClass[QStringLiteral("c1")];
    ofClass.append(GradeEntity{
        .id = QString::number(ofClass.size()), .date = CalendarDay::of(2024, 9, 2), .value = std::move(value)});
}

// The StateError message of a failed task, or the empty text when it succeeded.
QString failureOf(QCoro::Task<> task)
{
    // Just StateError counts as a refusal; any other exception passes through and fails the test.
    try {
        test::waitFor(std::move(task));
    } catch (const StateError& error) {
        return error.message();
    }
    return {};
}

// A stored default is used if the country offers that scale, and otherwise the country's own
// default takes over. In the Swiss case noten_1_6 is stored for both, yet the exam system becomes
// noten_ch_1_6 and the participation system fuenf_stufen. Without a country row DE applies.
TEST(ClassServiceTest, CreationDefaultsFollowTheCountryAndTheStoredDefaults)
{
    struct Case
    {
        const char* name;
        QList<std::pair<QString, QString>> settings;
        // Written in the order country, exam system, participation system.
        ClassCreationDefaults expected;
    };
    // Keys of the settings rows. A key left out of a case has no row at all, while the case with
    // unknown ids stores an empty participation text; both end in the fallback.
    const QString exam = QStringLiteral("default_exam_system");
    const QString participation = QStringLiteral("default_participation_system");
    const QString country = QStringLiteral("country");
    const std::vector<Case> cases{
        {"no settings", {}, {"DE", "noten_1_6", "fuenf_stufen"}},
        {"Austria without defaults", {{country, "AT"}}, {"AT", "noten_at_1_5", "fuenf_stufen"}},
        {"Switzerland without defaults", {{country, "CH"}}, {"CH", "noten_ch_1_6", "fuenf_stufen"}},
        {"stored defaults offered in the country",
         {{exam, "percent"}, {participation, "drei_stufen"}},
         {"DE", "percent", "drei_stufen"}},
        {"German scale stored, Swiss account",
         {{country, "CH"}, {exam, "noten_1_6"}, {participation, "noten_1_6"}},
         {"CH", "noten_ch_1_6", "fuenf_stufen"}},
        {"unknown ids", {{exam, "noten_0_9"}, {participation, ""}}, {"DE", "noten_1_6", "fuenf_stufen"}},
        {"symbol scale as exam default passes", {{exam, "fuenf_stufen"}}, {"DE", "fuenf_stufen", "fuenf_stufen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClassServiceFixture f;
        for (const auto& [key, value] : c.settings) {
            f.settings->set(key, value);
        }
        EXPECT_EQ(test::waitFor(f.service->getClassCreationDefaults()), c.expected);
    }
}

// The draft already names both grading systems, so there is no default to look up, and a read of
// the settings would show in the counter.
TEST(ClassServiceTest, AddClassHandsTheValuesOnUnchangedWithoutReadingSettings)
{
    test::ClassServiceFixture f;
    const ClassDraft draft{"7b", QStringLiteral("Mathe"), "24/25", "percent", "drei_stufen", 200};
    test::waitFor(f.service->addClass(draft));
    // Ends the test if nothing was stored, because the lines below dereference the optional.
    ASSERT_TRUE(f.classes->added);
    EXPECT_EQ(f.classes->added->name, "7b");
    EXPECT_EQ(f.classes->added->subject, QStringLiteral("Mathe"));
    EXPECT_EQ(f.classes->added->examGradingSystem, "percent");
    EXPECT_EQ(f.classes->added->participationSystem, "drei_stufen");
    EXPECT_EQ(f.classes->added->color, 200);
    EXPECT_EQ(f.settings->reads, 0);
}

// A change of either grading system is refused without confirmation as soon as one grade has a
// value. Grades without a value are not counted: one valued and two unvalued grades give the
// message for 1, not for 3.
TEST(ClassServiceTest, GradingSystemChangeNeedsConfirmationOnceGradesCarryValues)
{
    // The text contains the count, so it must agree with the valued column of the cases that use
    // it.
    const QString confirmation1 =
        QStringLiteral("Notensystem-Wechsel bei 1 bewerteten Noten erfordert eine informierte Bestätigung "
                       "(confirmedGradingSystemChange).");
    const QString confirmation3 =
        QStringLiteral("Notensystem-Wechsel bei 3 bewerteten Noten erfordert eine informierte Bestätigung "
                       "(confirmedGradingSystemChange).");
    struct Case
    {
        const char* name;
        ClassUpdate update;
        bool confirmed;
        int valued;
        int unvalued;
        QString failure;  // empty: the update reaches the repository
        // A read is expected when a system really changes and the change is not confirmed. If
        // nothing changes, or the user has confirmed, the count does not matter and the grades
        // must be left alone.
        bool gradesRead;
    };
    // The class starts with noten_1_6 and fuenf_stufen, the defaults of schoolClass, so naming
    // these ids is no change. In the last case the equal exam system must not hide the changed
    // participation system.
    const std::vector<Case> cases{
        {"exam system equal to the current one", {.examGradingSystem = "noten_1_6"}, false, 2, 0, {}, false},
        {"participation equal to the current one", {.participationSystem = "fuenf_stufen"}, false, 2, 0, {}, false},
        {"only a name", {.name = "5b"}, false, 2, 0, {}, false},
        {"participation change, grades without values", {.participationSystem = "drei_stufen"}, false, 0, 4, {}, true},
        {"participation change, one valued grade",
         {.participationSystem = "drei_stufen"},
         false,
         1,
         2,
         confirmation1,
         true},
        {"exam change, three valued grades", {.examGradingSystem = "percent"}, false, 3, 1, confirmation3, true},
        {"exam change, confirmed", {.examGradingSystem = "percent"}, true, 3, 0, {}, false},
        {"equal exam, changed participation",
         {.examGradingSystem = "noten_1_6", .participationSystem = "percent"},
         false,
         1,
         0,
         confirmation1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClassServiceFixture f;
        for (int i = 0; i < c.valued; ++i) {
            addGrade(*f.grades, Decimal(2));
        }
        for (int i = 0; i < c.unvalued; ++i) {
            addGrade(*f.grades, std::nullopt);
        }
        EXPECT_EQ(failureOf(f.service->updateClass(schoolClass("c1"), c.update, c.confirmed)), c.failure);
        EXPECT_EQ(f.classes->update.has_value(), c.failure.isEmpty());
        // Comparing the whole list also catches a second read of c1.
        EXPECT_EQ(f.grades->readClasses, c.gradesRead ? QStringList{"c1"} : QStringList{});
    }
}

// The three weights differ from one another, so a mix-up between these fields would show. The
// subject is cleared and the colour is set, which covers both kinds of FieldPatch. The
// confirmation ends in the service: the repository's updateClass has no parameter for it.
TEST(ClassServiceTest, UpdatePassesEveryArgumentButTheConfirmation)
{
    test::ClassServiceFixture f;
    const ClassUpdate update{.name = "6a",
                             .subject = FieldPatch<QString>::clear(),
                             .schoolYear = "25/26",
                             .semester1OralWeight = 60,
                             .semester2OralWeight = 40,
                             .semester1Weight = 30,
                             .examGradingSystem = "percent",
                             .participationSystem = "percent",
                             .color = FieldPatch<int>::set(12)};
    test::waitFor(f.service->updateClass(schoolClass("c1"), update, true));
    ASSERT_TRUE(f.classes->update);
    EXPECT_EQ(f.classes->update->name, "6a");
    EXPECT_TRUE(f.classes->update->subject.isClear());
    EXPECT_EQ(f.classes->update->schoolYear, "25/26");
    EXPECT_EQ(f.classes->update->semester1OralWeight, 60);
    EXPECT_EQ(f.classes->update->semester2OralWeight, 40);
    EXPECT_EQ(f.classes->update->semester1Weight, 30);
    EXPECT_EQ(f.classes->update->examGradingSystem, "percent");
    EXPECT_EQ(f.classes->update->participationSystem, "percent");
    EXPECT_EQ(f.classes->update->color, FieldPatch<int>::set(12));
}

// The first cases break several rules at once to pin the order of the checks. Equal ids win over
// different years and exam systems, and the year wins over the systems. The two cases after that
// break one system each, so neither comparison can be dropped unnoticed.
TEST(ClassServiceTest, MergePreconditionsAreCheckedInOrder)
{
    const QString self = QStringLiteral("Eine Klasse kann nicht mit sich selbst verschmolzen werden.");
    const QString year = QStringLiteral("Nur Klassen desselben Schuljahres können verschmolzen werden.");
    const QString systems =
        QStringLiteral("Klassen mit unterschiedlichen Notensystemen können nicht verschmolzen werden.");
    struct Case
    {
        const char* name;
        SchoolClassEntity source;
        SchoolClassEntity target;
        QString failure;
    };
    const std::vector<Case> cases{
        {"itself, even in another year", schoolClass("a", "24/25"), schoolClass("a", "25/26", "percent"), self},
        {"another year and other systems", schoolClass("a", "24/25"), schoolClass("b", "25/26", "percent"), year},
        {"other exam system", schoolClass("a"), schoolClass("b", "24/25", "percent"), systems},
        {"other participation system", schoolClass("a"), schoolClass("b", "24/25", "noten_1_6", "drei_stufen"),
         systems},
        {"same year and systems", schoolClass("a"), schoolClass("b"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClassServiceFixture f;
        EXPECT_EQ(failureOf(f.service->mergeClasses(c.source, c.target)), c.failure);
        if (c.failure.isEmpty()) {
            // The pair is source, then target, so swapped arguments fail here.
            EXPECT_EQ(f.classes->merged, std::make_pair(QStringLiteral("a"), QStringLiteral("b")));
        } else {
            // Looks at all recorded writes, which is stricter than checking that merged is empty.
            EXPECT_TRUE(f.classes->writes.isEmpty());
        }
    }
}

// A link becomes the main one if its class has no main link yet or if it is the main course
// itself. c1 starts without links, so course 20/1 becomes its main link and 50/2, chosen later in
// the same run, does not. The skipped 3a appears in neither list.
TEST(ClassServiceTest, ImportSplitsChoicesIntoCreationsAndLinksWithOneMainLinkPerClass)
{
    test::ClassServiceFixture f;
    // No exam system is stored, so it follows from the country as noten_at_1_5, while the
    // participation system comes from the stored row.
    f.settings->set(QStringLiteral("country"), QStringLiteral("AT"));
    f.settings->set(QStringLiteral("default_participation_system"), QStringLiteral("drei_stufen"));
    // c2 has a main link already; c3's main link is the very course chosen again.
    f.mappings->links = {{"m1", "c2", 90, 1, true}, {"m2", "c3", 60, 6, true}, {"m3", "c4", 70, 7, false}};

    // A course is the pair of class id and subject id, not the name: 20/1 and 50/2 are both called
    // 2a and remain two choices.
    const auto entry = [](int untisClass, int untisSubject, const char* name) {
        return ClassImportEntry{{untisClass, untisSubject}, name, QStringLiteral("Fach")};
    };
    ClassImportMap choices;
    // One creation is set first and the other last, with the links between them, so the test also
    // shows that the split keeps the order of the choices.
    choices.set(entry(10, 1, "1a"), CreateAsNew{});
    choices.set(entry(20, 1, "2a"), MapToExisting{"c1"});
    choices.set(entry(30, 1, "3a"), SkipImport{});
    choices.set(entry(40, 1, "4a"), MapToExisting{"c2"});
    choices.set(entry(50, 2, "2a"), MapToExisting{"c1"});
    choices.set(entry(60, 6, "6a"), MapToExisting{"c3"});
    choices.set(entry(70, 8, "7a"), MapToExisting{"c4"});
    choices.set(entry(11, 1, "1b"), CreateAsNew{});

    test::waitFor(f.service->importClassesWithMappings(QStringLiteral("25/26"), choices));

    ASSERT_TRUE(f.classes->imported);
    const auto& call = *f.classes->imported;
    EXPECT_EQ(call.schoolYear, "25/26");
    EXPECT_EQ(call.examSystemId, "noten_at_1_5");
    EXPECT_EQ(call.participationSystemId, "drei_stufen");
    EXPECT_EQ(call.classesToCreate, (QList<ClassImportEntry>{entry(10, 1, "1a"), entry(11, 1, "1b")}));
    const QList<ClassImportLink> expectedLinks{
        {"c1", {20, 1}, true},   // the class's first link
        {"c2", {40, 1}, false},  // c2 has its main link
        {"c1", {50, 2}, false},  // the first link of this run is c1's main link
        {"c3", {60, 6}, true},   // linking c3's main course again keeps it the main link
        {"c4", {70, 8}, true},   // c4's only link is not a main link
    };
    EXPECT_EQ(call.links, expectedLinks);
    // Each linked class's links are read once.
    EXPECT_EQ(f.mappings->readClasses, (QStringList{"c1", "c2", "c3", "c4"}));
}

// The repository is still called, with two empty lists: an import in which all courses are skipped
// is neither refused nor cut short.
TEST(ClassServiceTest, ImportOfNothingButSkipsImportsNothingNew)
{
    test::ClassServiceFixture f;
    ClassImportMap choices;
    choices.set(ClassImportEntry{{3, 4}, "3a", "Fach"}, SkipImport{});
    test::waitFor(f.service->importClassesWithMappings(QStringLiteral("25/26"), choices));
    ASSERT_TRUE(f.classes->imported);
    EXPECT_TRUE(f.classes->imported->classesToCreate.isEmpty());
    EXPECT_TRUE(f.classes->imported->links.isEmpty());
}

// A 0 in either id is refused. Otherwise one link is added, and it is the main link if the class
// has none or if its main link is this same course.
TEST(ClassServiceTest, LinkingACourseMakesItTheMainLinkOnlyWhenTheClassHasNone)
{
    const QString noId = QStringLiteral("Dieser Eintrag trägt keine WebUntis-Kennung.");
    struct Case
    {
        const char* name;
        QList<WebUntisMappingEntity> links;
        ExternalClassRef ref;
        QString failure;
        // Not looked at in the refused cases, where no link is added.
        bool primary;
    };
    // The main link of the class named other does not count, because the mappings are read for c1
    // alone. In the last case 5/6 is linked again and stays a side course, since 1/1 is the main
    // one.
    const std::vector<Case> cases{
        {"subject id 0", {}, {5, 0}, noId, false},
        {"class id 0", {}, {0, 5}, noId, false},
        {"no link yet", {}, {5, 6}, {}, true},
        {"another class's main link", {{"m", "other", 1, 1, true}}, {5, 6}, {}, true},
        {"only links that are not main", {{"m", "c1", 1, 1, false}}, {5, 6}, {}, true},
        {"another main course", {{"m", "c1", 1, 1, true}}, {5, 6}, {}, false},
        {"the main course again", {{"m", "c1", 5, 6, true}}, {5, 6}, {}, true},
        {"a side course again", {{"m", "c1", 1, 1, true}, {"n", "c1", 5, 6, false}}, {5, 6}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ClassServiceFixture f;
        f.mappings->links = c.links;
        EXPECT_EQ(failureOf(f.service->linkExternalClass(QStringLiteral("c1"), c.ref)), c.failure);
        if (!c.failure.isEmpty()) {
            // Neither read nor written, so the ids must be checked before the mappings are
            // touched.
            EXPECT_TRUE(f.mappings->readClasses.isEmpty());
            EXPECT_TRUE(f.mappings->added.isEmpty());
            continue;
        }
        ASSERT_EQ(f.mappings->added.size(), 1);
        EXPECT_EQ(f.mappings->added[0],
                  (WebUntisMappingEntity{{}, "c1", c.ref.untisClassId, c.ref.untisSubjectId, c.primary}));
    }
}

// The receipt is set beforehand so that promoteClasses has something recognisable to hand back.
// The list of writes at the end shows one repository call per service call, in the same order and
// with nothing extra.
TEST(ClassServiceTest, RoomSizePromotionAndDeletionGoStraightToTheRepository)
{
    test::ClassServiceFixture f;
    f.classes->receipt = PromotionReceipt{"25/26", {"n1"}, {"e1"}};
    test::waitFor(f.service->setRoomSize(QStringLiteral("c1"), QStringLiteral("LH")));
    EXPECT_EQ(f.classes->roomSize, std::make_pair(QStringLiteral("c1"), QStringLiteral("LH")));
    EXPECT_EQ(test::waitFor(f.service->promoteClasses(PromotionPlan{"25/26", {}, {}})), f.classes->receipt);
    test::waitFor(f.service->deleteClassWithAllData(schoolClass("c1")));
    EXPECT_EQ(f.classes->writes, (QStringList{"updateRoomSize", "promoteClasses", "deleteClassWithAllData"}));
}

}  // namespace
}  // namespace sorvantik
