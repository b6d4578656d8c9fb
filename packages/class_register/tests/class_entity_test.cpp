/*
 * Checks the value types around a school class: the entity, the model shown in the interface and
 * the choices made for an import. The entity turns its stored weights and scales into the
 * GradingConfig used for calculating grades. Import entries are identified by their external ids
 * alone, and ClassImportMap builds on that when it finds or replaces a choice. None of the tests
 * needs a service or repository.
 */
#include "packages/class_register/classes/class_import.h"
#include "packages/class_register/classes/school_class_ui_model.h"
#include "packages/class_register/tests/class_fakes.h"

#include <QSet>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::schoolClass;

// The entity accepts any stored integer; the limits apply when a split is read from it. A stored
// 130 becomes 100 and -5 becomes 0, while 0, 100 and values between them pass unchanged.
TEST(SchoolClassEntityTest, WeightsAreClampedIntoSplits)
{
    struct Case
    {
        int stored;
        int split;
    };
    for (const Case c : {Case{130, 100}, Case{-5, 0}, Case{0, 0}, Case{100, 100}, Case{37, 37}}) {
        SCOPED_TRACE(c.stored);
        SchoolClassEntity entity = schoolClass("c1");
        entity.semester1OralWeight = c.stored;
        entity.semester2OralWeight = c.stored;
        entity.semester1Weight = c.stored;
        const GradingConfig grading = entity.grading();
        EXPECT_EQ(grading.semester1OralSplit.percent(), c.split);
        EXPECT_EQ(grading.semester2OralSplit.percent(), c.split);
        EXPECT_EQ(grading.semesterSplit.percent(), c.split);
        // The entity's own semesterSplit() must agree with the one inside grading(), so both paths
        // have to clamp alike.
        EXPECT_EQ(entity.semesterSplit().percent(), c.split);
    }
}

// The three weights differ on purpose: if grading() swapped two of them, at least one check would
// fail. The two scales differ for the same reason.
TEST(SchoolClassEntityTest, GradingKeepsTheSplitsApartAndCarriesBothSystems)
{
    SchoolClassEntity entity = schoolClass("c1", "24/25", "percent", "drei_stufen");
    entity.semester1OralWeight = 60;
    entity.semester2OralWeight = 40;
    entity.semester1Weight = 70;
    const GradingConfig grading = entity.grading();
    EXPECT_EQ(grading.examSystem->id(), "percent");
    EXPECT_EQ(grading.participationSystem->id(), "drei_stufen");
    EXPECT_EQ(grading.semester1OralSplit.percent(), 60);
    EXPECT_EQ(grading.semester2OralSplit.percent(), 40);
    EXPECT_EQ(grading.semesterSplit.percent(), 70);
}

TEST(SchoolClassEntityTest, EqualityCoversEveryField)
{
    SchoolClassEntity base = schoolClass("c1");
    base.subject = QStringLiteral("Mathe");
    base.updatedAt = Instant::fromEpochMillis(1000);
    EXPECT_EQ(base, SchoolClassEntity(base));
    // Equal entities must hash alike, or lookups in a QSet or QHash would miss them.
    EXPECT_EQ(qHash(base), qHash(SchoolClassEntity(base)));

    // Each row changes one field of a fresh copy, and the new value must differ from the base. A
    // field added to the entity needs its own row here, otherwise leaving it out of the comparison
    // would go unnoticed.
    const std::vector<std::pair<const char*, std::function<void(SchoolClassEntity&)>>> changes{
        {"name", [](auto& e) { e.name = "5b"; }},
        {"subject", [](auto& e) { e.subject.reset(); }},
        {"school year", [](auto& e) { e.schoolYear = "25/26"; }},
        {"oral weight 1", [](auto& e) { e.semester1OralWeight = 51; }},
        {"oral weight 2", [](auto& e) { e.semester2OralWeight = 51; }},
        {"semester weight", [](auto& e) { e.semester1Weight = 51; }},
        {"exam system", [](auto& e) { e.examGradingSystem = GradingSystemRegistry::fromId("percent"); }},
        {"participation system", [](auto& e) { e.participationSystem = GradingSystemRegistry::fromId("percent"); }},
        {"room size", [](auto& e) { e.roomSize = "L"; }},
        {"colour", [](auto& e) { e.color = 0; }},
        {"updated at", [](auto& e) { e.updatedAt = Instant::fromEpochMillis(1001); }},
    };
    for (const auto& [field, change] : changes) {
        // Names the changed field in a failure message, since every row runs through the same
        // check.
        SCOPED_TRACE(field);
        SchoolClassEntity changed = base;
        change(changed);
        EXPECT_NE(changed, base);
    }
}

// The order of the entities is kept, so models[1] is the class without a subject.
TEST(SchoolClassUIModelTest, MapsTheEntityWithAnEmptyTextForAMissingSubject)
{
    SchoolClassEntity withSubject = schoolClass("c1");
    withSubject.subject = QStringLiteral("Deutsch");
    withSubject.color = 210;
    const QList<SchoolClassUIModel> models = SchoolClassUIModel::fromEntities({withSubject, schoolClass("c2")});
    ASSERT_EQ(models.size(), 2);
    EXPECT_EQ(models[0].subject, "Deutsch");
    EXPECT_EQ(models[0].color(), 210);
    EXPECT_EQ(models[0].name, "5a");
    EXPECT_EQ(models[1].id(), "c2");
    // QString treats null and empty as equal, so this check accepts either.
    EXPECT_EQ(models[1].subject, QString());
    EXPECT_EQ(models[1].schoolYear(), "24/25");
}

// Class and subject names may change between imports without making a new entry. The set therefore
// holds two entries out of three: the renamed one falls together with the first, while a different
// second id stays separate.
TEST(ClassImportTest, EntriesAreKeyedByTheirWebUntisIdsAlone)
{
    const ClassImportEntry first{{12, 7}, "5a", "Mathe"};
    const ClassImportEntry renamed{{12, 7}, "5A", "Mathematik"};
    const ClassImportEntry otherSubject{{12, 8}, "5a", "Mathe"};
    EXPECT_EQ(first, renamed);
    EXPECT_NE(first, otherSubject);
    EXPECT_EQ(QSet<ClassImportEntry>({first, renamed, otherSubject}).size(), 2);
    EXPECT_EQ(first.ref.toString(), "ExternalClassRef(12, 7)");
    EXPECT_EQ(MapToExisting{"c1"}, MapToExisting{"c1"});
    // Targets of the same kind still differ by their class id, whereas two CreateAsNew targets
    // carry nothing and are equal.
    EXPECT_NE(ClassImportTarget(MapToExisting{"c1"}), ClassImportTarget(MapToExisting{"c2"}));
    EXPECT_EQ(ClassImportTarget(CreateAsNew{}), ClassImportTarget(CreateAsNew{}));
}

// The third call finds the entry {1, 1} again. It replaces the target but keeps the stored entry,
// so the name stays "1a" and the entry stays in first place.
TEST(ClassImportTest, ChoosingAgainKeepsTheEntrysPlaceAndReplacesItsTarget)
{
    ClassImportMap choices;
    choices.set(ClassImportEntry{{1, 1}, "1a", "Fach"}, CreateAsNew{});
    choices.set(ClassImportEntry{{2, 1}, "2a", "Fach"}, SkipImport{});
    choices.set(ClassImportEntry{{1, 1}, "1A", "Fach"}, MapToExisting{"c9"});
    ASSERT_EQ(choices.size(), 2);
    // Binds references into the map, so choices must not be changed while entry and target are in
    // use.
    const auto& [entry, target] = *choices.begin();
    EXPECT_EQ(entry.name, "1a");
    EXPECT_EQ(target, ClassImportTarget(MapToExisting{"c9"}));
    // The names can be left empty in a lookup because only the ids count. An unknown entry gives a
    // null pointer, so the result must be checked before it is dereferenced.
    ASSERT_NE(choices.find(ClassImportEntry{{2, 1}, {}, {}}), nullptr);
    EXPECT_EQ(*choices.find(ClassImportEntry{{2, 1}, {}, {}}), ClassImportTarget(SkipImport{}));
    EXPECT_EQ(choices.find(ClassImportEntry{{3, 1}, {}, {}}), nullptr);
}

}  // namespace
}  // namespace sorvantik
