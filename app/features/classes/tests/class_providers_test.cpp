/*
 * Exercises the class and checklist providers through a whole session container, so that writes
 * reach them by way of the real queries and streams. The fixture assembles the overrides and the
 * container, and follow() subscribes to a provider and mirrors its newest value into a shared
 * object. Tests then write through commands or fixture helpers and wait for the mirrored values to
 * change, since stream updates arrive asynchronously.
 */
#include "app/features/classes/providers.h"

#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/classes/data/tests/class_storage_fixture.h"
#include "packages/class_register/tests/student_fakes.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A session container over the real database and key, with the composition root's bindings;
// only the pupils' repositories are stand-ins. Today is 15 March 2025 (school year 24/25).
class ClassProvidersTest : public test::ClassStorageTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because db and encryption, handed to the overrides below,
        // come from it.
        ClassStorageTest::SetUp();
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<test::InMemoryLocalPrefsStore>()),
            studentRepositoryProvider.overrideWithValue(std::make_shared<test::FakeStudentRepository>()),
            studentEventRepositoryProvider.overrideWithValue(std::make_shared<test::NoStudentEvents>()),
            dailyStudentStatusRepositoryProvider.overrideWithValue(std::make_shared<test::NoDailyStatuses>()),
            todayProvider.overrideWithValue(CalendarDay::of(2025, 3, 15)),
        };
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        container = std::make_unique<Container>(std::move(overrides));
    }
    void TearDown() override
    {
        // Torn down in reverse order of use: the subscriptions before the container they were
        // taken from, and the container before the base fixture whose database it was given.
        subscriptions.clear();
        container.reset();
        ClassStorageTest::TearDown();
    }

    // The latest state of a provider, kept watched as a screen keeps it.
    template<typename P>
    std::shared_ptr<typename P::Value> follow(const P& provider)
    {
        // Reading before listening gives the test a starting value even if no change follows. The
        // listener holds its own copy of the pointer, so the object stays alive as long as either
        // the test or the subscription needs it.
        auto latest = std::make_shared<typename P::Value>(container->read(provider));
        subscriptions.push_back(container->listen(
            provider, [latest](const typename P::Value*, const typename P::Value& next) { *latest = next; }));
        return latest;
    }
    template<typename T>
    static bool hasData(const std::shared_ptr<AsyncValue<T>>& value)
    {
        // A value alone is not enough: the state must also have left loading.
        return value->hasValue() && !value->isLoading();
    }

    std::unique_ptr<Container> container;
    // Declared after container, so plain member destruction would release these first as well.
    std::vector<Subscription> subscriptions;
};

TEST_F(ClassProvidersTest, ClassesAreListedWithTheirSubjectOrTheEmptyTextAndOneRepositoryServesBothPorts)
{
    addClass(QStringLiteral("7a"), QStringLiteral("24/25"), QStringLiteral("Mathe"));
    addClass(QStringLiteral("8b"));
    const auto classes = follow(classesProvider);
    ASSERT_TRUE(test::waitUntil([&] { return hasData(classes) && classes->valueOrNull()->size() == 2; }));
    // Keyed by name, which keeps the comparison independent of the order in which the classes
    // arrive.
    QMap<QString, QString> subjects;
    for (const SchoolClassUIModel& model : *classes->valueOrNull()) {
        subjects.insert(model.name, model.subject);
    }
    EXPECT_EQ(subjects, (QMap<QString, QString>{{QStringLiteral("7a"), QStringLiteral("Mathe")},
                                                {QStringLiteral("8b"), QString()}}));

    const std::shared_ptr<IClassRepository> classPort = container->read(classRepositoryProvider);
    const std::shared_ptr<IWebUntisMappingRepository> mappingPort = container->read(webUntisMappingRepositoryProvider);
    // Pointers to two interfaces of one object may hold different addresses. dynamic_cast to const
    // void* yields the address of the complete object, so equality here means one repository
    // stands behind both ports.
    EXPECT_EQ(dynamic_cast<const void*>(classPort.get()), dynamic_cast<const void*>(mappingPort.get()));
}

TEST_F(ClassProvidersTest, AClassThatVanishesLeavesItsProviderInError)
{
    const SchoolClassEntity stored = addClass(QStringLiteral("7a"));
    const auto one = follow(classProvider(stored.id));
    // Waiting for data first shows that the error below comes from the deletion and not from a
    // failed first load.
    ASSERT_TRUE(test::waitUntil([&] { return hasData(one); }));
    EXPECT_EQ(one->valueOrNull()->name, QStringLiteral("7a"));

    // Here classes is the fixture's member, not a followed list as in the test above.
    test::waitFor(classes->deleteClassWithAllData(stored));
    ASSERT_TRUE(test::waitUntil([&] { return one->hasError(); }));
}

TEST_F(ClassProvidersTest, HiddenChecklistsStayListedButAreNotVisibleAndTicksMapByStateId)
{
    const SchoolClassEntity stored = addClass(QStringLiteral("7a"));
    const QString student = addStudent(stored.id, QStringLiteral("Ada"), QStringLiteral("Lovelace"));
    const auto all = follow(checklistsForClassProvider(stored.id));
    const auto visible = follow(visibleChecklistsProvider(stored.id));
    const auto ticks = follow(checklistStatesProvider(stored.id));
    EXPECT_TRUE(visible->isEmpty());  // before anything loaded: empty, never loading
    EXPECT_TRUE(ticks->isEmpty());

    const auto commands = container->read(checklistCommandsProvider);
    ASSERT_TRUE(isWriteOk(test::waitFor(commands->create(stored.id, QStringLiteral("Elternbrief")))));
    ASSERT_TRUE(isWriteOk(test::waitFor(commands->create(stored.id, QStringLiteral("Ausflug")))));
    ASSERT_TRUE(test::waitUntil([&] { return visible->size() == 2; }));
    // The ids are taken from the two ends of the list instead of by title, so the test does not
    // depend on which checklist comes first.
    const QString hiddenId = visible->first().id;
    const QString shownId = visible->last().id;

    ASSERT_TRUE(isWriteOk(test::waitFor(commands->setHidden(hiddenId, true))));
    ASSERT_TRUE(test::waitUntil([&] { return visible->size() == 1; }));
    EXPECT_EQ(visible->first().id, shownId);
    // The full list still counts two, so hiding filters the visible list and deletes nothing.
    EXPECT_EQ(all->valueOrNull()->size(), 2);
    EXPECT_TRUE(ticks->isEmpty());

    ASSERT_TRUE(isWriteOk(test::waitFor(commands->toggle(shownId, student, true))));
    // The defaults of the two waits are opposites on purpose: this one passes only for a stored
    // true, the later one only for a stored false. A missing entry would satisfy neither.
    ASSERT_TRUE(test::waitUntil([&] { return ticks->value(shownId + u':' + student, false); }));
    ASSERT_TRUE(isWriteOk(test::waitFor(commands->toggle(shownId, student, false))));
    ASSERT_TRUE(test::waitUntil([&] { return !ticks->value(shownId + u':' + student, true); }));
    // Unticking keeps the entry with a false value, so exactly one key remains.
    EXPECT_EQ(ticks->keys(), QStringList{shownId + u':' + student});
}

TEST_F(ClassProvidersTest, TheViewedYearsClassesMatchItsLabelExactlyInStreamOrder)
{
    addClass(QStringLiteral("7a"), QStringLiteral("24/25"));
    addClass(QStringLiteral("8a"), QStringLiteral("25/26"));
    addClass(QStringLiteral("9a"), QStringLiteral("24/25"));
    const auto classList = follow(classesProvider);
    const auto ofYear = follow(activeYearClassUiModelsProvider);
    const auto entities = follow(activeYearClassesProvider);
    // Two of the three classes carry 24/25, the year the fixed date falls in.
    ASSERT_TRUE(test::waitUntil([&] { return ofYear->size() == 2; }));

    // The expected ids are filtered from the followed class list itself, so the test pins down
    // equal order without assuming a particular one.
    QStringList expected;
    for (const SchoolClassUIModel& model : *classList->valueOrNull()) {
        if (model.schoolYear() == QStringLiteral("24/25")) {
            expected.append(model.id());
        }
    }
    QStringList ids;
    for (const SchoolClassEntity& entity : *entities) {
        ids.append(entity.id);
    }
    EXPECT_EQ(ids, expected);

    auto switching = container->read(schoolYearViewCommandsProvider)
                         ->switchViewYear(QStringLiteral("25/26"), YearChoiceReason::user);
    ASSERT_TRUE(isWriteOk(test::waitFor(std::move(switching))));
    // Only 8a belongs to 25/26, so the list shrinks from two to one without any class being
    // written.
    ASSERT_TRUE(test::waitUntil([&] { return ofYear->size() == 1; }));
    EXPECT_EQ(ofYear->first().name, QStringLiteral("8a"));
}

}  // namespace
}  // namespace sorvantik
