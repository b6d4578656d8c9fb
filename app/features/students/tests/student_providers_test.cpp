/*
 * Checks that the pupil providers work when wired by the composition root over real storage. The
 * tests read repositories and commands from a session container, follow the lists and grouped
 * maps, and wait for them to load or to turn into an error. Rows that the commands would not
 * write, such as an unreadable status, are inserted directly. The last test compares identities,
 * both of providers made from equal keys and of repositories in two sessions.
 */
#include "app/features/students/providers.h"

#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/time/time_providers.h"
#include "app/features/grades/internal_providers.h"
#include "app/features/students/data/daily_student_status_mapper.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/follow_provider.h"
#include "tests/support/in_memory_local_prefs_store.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A session container over the real database and key with the composition root's bindings and
// nothing of the pupils stood in.
class StudentProvidersTest : public test::StudentStorageTest
{
protected:
    // The session binds the database and encryption of the base fixture, so the base has to be set
    // up first.
    void SetUp() override
    {
        StudentStorageTest::SetUp();
        container = makeSession();
    }
    void TearDown() override
    {
        // Taken apart from the outside in: first the listeners, then the container with its
        // repositories, then the database under them.
        subscriptions.clear();
        container.reset();
        StudentStorageTest::TearDown();
    }

    // Can be called more than once in a test. Each container shares the database and encryption
    // but gets its own preferences store and builds its own repositories. Today is fixed, so the
    // results do not depend on the day of the run.
    std::unique_ptr<Container> makeSession()
    {
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<test::InMemoryLocalPrefsStore>()),
            todayProvider.overrideWithValue(CalendarDay::of(2025, 3, 15)),
        };
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        return std::make_unique<Container>(std::move(overrides));
    }

    template<typename P>
    std::shared_ptr<typename P::Value> follow(const P& provider)
    {
        return test::followProvider(*container, provider, subscriptions);
    }
    // True for a settled value only. A provider that reloads may still carry its old value, and a
    // test that took it would check outdated data.
    template<typename T>
    static bool hasData(const std::shared_ptr<AsyncValue<T>>& value)
    {
        return value->hasValue() && !value->isLoading();
    }

    // Stores the cipher text exactly as given, without encrypting it, so a test can insert both a
    // readable and a broken status. All rows fall on 10 March 2025.
    void addStatus(const QString& id, const QString& studentId, const QString& cipher)
    {
        test::waitFor(
            db->insert(QStringLiteral("INSERT INTO daily_student_statuses (id, student_id, date, "
                                      "encrypted_absence_type, updated_at) VALUES (?, ?, '2025-03-10', ?, 0)"),
                       sqlArgs(id, studentId, cipher)));
    }

    std::unique_ptr<Container> container;
    std::vector<Subscription> subscriptions;
};

TEST_F(StudentProvidersTest, TheCapabilityBuildsOverTheRealPupilRepositoriesAndListsSortedPupils)
{
    const std::shared_ptr<KlassenbuchCapability> capability = container->read(klassenbuchCapabilityProvider);
    // Compares pointers: the single providers must hand out the very objects of the capability and
    // not build a second set.
    EXPECT_EQ(container->read(roomElementCommandsProvider), capability->roomElementCommands);
    EXPECT_EQ(container->read(studentQueriesProvider), capability->studentQueries);
    // Added against the alphabet, Beck before Arndt, so that the order of insertion cannot pass
    // for sorting.
    test::waitFor(container->read(studentCommandsProvider)
                      ->addStudents(classA, {{QStringLiteral("Zoe"), QStringLiteral("Beck")},
                                             {QStringLiteral("Al"), QStringLiteral("Arndt")}}));
    const auto pupils = follow(studentsForClassProvider(classA));
    ASSERT_TRUE(test::waitUntil([&] { return hasData(pupils) && pupils->valueOrNull()->size() == 2; }));
    // The display name puts the surname first, and Arndt now comes before Beck.
    EXPECT_EQ(pupils->valueOrNull()->first().displayName(), "Arndt, Al");

    const auto markers = follow(groupedEventsProvider(classA));
    // Waits for loaded data first, as an empty result proves nothing while the markers are still
    // on their way.
    ASSERT_TRUE(test::waitUntil([&] { return hasData(markers); }));
    EXPECT_TRUE(markers->valueOrNull()->isEmpty());
}

TEST_F(StudentProvidersTest, AnUnreadableStatusReachesTheGroupedStatusesAsError)
{
    const QString pupil = addStudent(classA, QStringLiteral("Ute"), QStringLiteral("Fehler"));
    const QString other = addStudent(classA, QStringLiteral("Kim"), QStringLiteral("Gut"));
    // The context is built from the same id as the row, because a field encrypted for one context
    // cannot be read under another.
    addStatus(QStringLiteral("ok"), other,
              encryption->encryptField(QStringLiteral("E"), DailyStudentStatusMapper::absenceTypeContext("ok")));
    const auto grouped = follow(groupedStatusesProvider(classA));
    ASSERT_TRUE(test::waitUntil([&] { return hasData(grouped); }));
    // Only the pupil with a status has a key; the other one is absent from the map and not listed
    // with an empty value.
    EXPECT_EQ(grouped->valueOrNull()->keys(), QStringList{other});

    // One unreadable row turns the whole grouped result into an error, although the other pupil's
    // status is still readable. Leaving the row out would make the pupil look present.
    addStatus(QStringLiteral("bad"), pupil, QStringLiteral("kein-chiffrat"));
    ASSERT_TRUE(test::waitUntil([&] { return grouped->hasError() && !grouped->isLoading(); }));
}

TEST_F(StudentProvidersTest, EqualClassDayKeysShareOneProviderAndANewSessionGetsNewRepositories)
{
    const ClassDayKey key{classA, CalendarDay::of(2025, 3, 10)};
    // Compares addresses, as the provider function returns a reference. Two keys built separately
    // but equal in class and day must lead to the same provider object, or each caller would
    // follow and load the day for itself.
    EXPECT_EQ(&statusesForClassAndDateProvider(key),
              &statusesForClassAndDateProvider(ClassDayKey{classA, CalendarDay::of(2025, 3, 10)}));
    // A key that differs by one day must get a provider of its own, or two days would share their
    // statuses.
    EXPECT_NE(&statusesForClassAndDateProvider(key),
              &statusesForClassAndDateProvider(ClassDayKey{classA, CalendarDay::of(2025, 3, 11)}));
    const auto ofDay = follow(statusesForClassAndDateProvider(key));
    ASSERT_TRUE(test::waitUntil([&] { return hasData(ofDay); }));
    EXPECT_TRUE(ofDay->valueOrNull()->isEmpty());

    // Both sessions are alive at the same time, so differing pointers mean different objects and
    // not reused memory. This container is local and ends before TearDown closes the database.
    const std::unique_ptr<Container> next = makeSession();
    EXPECT_NE(container->read(studentRepositoryProvider), next->read(studentRepositoryProvider));
    EXPECT_NE(container->read(dailyStudentStatusRepositoryProvider), next->read(dailyStudentStatusRepositoryProvider));
}

}  // namespace
}  // namespace sorvantik
