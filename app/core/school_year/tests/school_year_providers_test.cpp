/*
 * Runs the school-year providers in a container over fakes and checks what a screen would read
 * from them. A test calls start with a day, usually keeps the provider under test listened to, and
 * then drives the fakes: step moves today, the stream controllers push rows and class years, and
 * switchTo stores a choice through the real command. A stepped day is checked at once, while
 * results of a switch or a pushed stream value are waited for.
 */
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/data_providers.h"
#include "app/core/school_year/providers.h"
#include "app/core/school_year/semester_filter.h"

#include "app/core/providers/composition_ports.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/time/time_providers.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString y2223 = QStringLiteral("22/23");
const QString y2324 = QStringLiteral("23/24");
const QString y2425 = QStringLiteral("24/25");
const QString year2526 = QStringLiteral("25/26");

// Today as the test steps it.
class SteppedDay final : public Notifier<CalendarDay>
{
public:
    explicit SteppedDay(CalendarDay start)
        : m_day(start)
    {
    }
    CalendarDay build(Ref&) override { return m_day; }
    void step(CalendarDay day)
    {
        // Set before the state is published, so a later rebuild gives the stepped day and not the
        // start day.
        m_day = day;
        setState(day);
    }

private:
    CalendarDay m_day;
};

// A repository whose rows the test pushes by hand. Writes do nothing and getAll is empty, so
// stored years reach the providers through `rows` alone.
class StreamedSchoolYears final : public ISchoolYearRepository
{
public:
    // Until a test adds something the stream stays silent, which the providers treat as no stored
    // rows.
    StreamController<QMap<QString, SchoolYearConfig>> rows{
        StreamController<QMap<QString, SchoolYearConfig>>::ReplayLast};

    QCoro::Task<QMap<QString, SchoolYearConfig>> getAll() override { co_return QMap<QString, SchoolYearConfig>(); }
    QCoro::Task<QMap<QString, SchoolYearConfig>> getAll(WriteScope&) override { return getAll(); }
    Stream<QMap<QString, SchoolYearConfig>> watchAll() override { return rows.stream(); }
    QCoro::Task<void> upsert(QString, SchoolYearConfig) override { co_return; }
    QCoro::Task<void> deleteForLabel(QString) override { co_return; }
    QCoro::Task<void> deleteForLabel(WriteScope&, QString) override { co_return; }
};

// The years with classes, pushed by the test. classYearsProvider calls nothing but
// watchYearsWithClasses, so the other answers can be empty.
class StreamedClassYears final : public IClassInventory
{
public:
    StreamController<QSet<QString>> years{StreamController<QSet<QString>>::ReplayLast};

    Stream<QSet<QString>> watchYearsWithClasses() override { return years.stream(); }
    QCoro::Task<QString> schoolYearOf(QString) override { co_return QString(); }
    QCoro::Task<QList<ClassRef>> classRefs() override { co_return QList<ClassRef>{}; }
    QCoro::Task<QList<ClassRef>> classRefs(WriteScope&) override { return classRefs(); }
    QCoro::Task<int> classCount() override { co_return 0; }
};

// The capability watches this port when it is built, so something has to be bound, although no
// test here saves bounds.
class NoShiftPreview final : public ISemesterShiftPreview
{
public:
    QCoro::Task<SemesterShiftReport> preview(QString, SchoolYearConfig, SchoolYearConfig) override
    {
        co_return SemesterShiftReport{};
    }
};

// The day given here is a placeholder for the declaration: start overrides the provider with its
// own day.
const NotifierProvider<SteppedDay> steppedDayProvider(QStringLiteral("steppedDayProvider"), [] {
    return std::make_shared<SteppedDay>(CalendarDay::of(2025, 3, 15));
});

// A session container with the school-year providers as they are; storage, settings, classes and
// today are stand-ins. The holiday side stays unbound, as in this build.
class SchoolYearProvidersTest : public ::testing::Test
{
protected:
    // The container shares the fakes with the fixture, so a test can prepare them before this call
    // and drive them after it. todayProvider is bound to the stepped day, so a step reaches
    // whatever depends on today like a change of date.
    void start(CalendarDay day)
    {
        container = std::make_unique<Container>(std::vector<Override>{
            isSessionContainerProvider.overrideWithValue(true),
            localPrefsStoreProvider.overrideWithValue(prefs),
            schoolYearRepositoryProvider.overrideWithValue(years),
            settingsRepositoryProvider.overrideWithValue(settings),
            semesterShiftPreviewProvider.overrideWithValue(std::make_shared<NoShiftPreview>()),
            classInventoryProvider.overrideWithValue(classYears),
            steppedDayProvider.overrideWith([day] { return std::make_shared<SteppedDay>(day); }),
            todayProvider.overrideWith([](Ref& ref) { return ref.watch(steppedDayProvider); }),
        });
    }
    void TearDown() override
    {
        // The subscriptions end while the container they belong to still exists.
        subscriptions.clear();
        container.reset();
    }

    void step(CalendarDay day) { container->notifier(steppedDayProvider)->step(day); }
    template<typename P>
    typename P::Value value(const P& provider)
    {
        return container->read(provider);
    }
    // Keeps a provider built and listened to, as a screen does.
    template<typename P>
    void keep(const P& provider)
    {
        subscriptions.push_back(container->listen(provider, [](const typename P::Value*, const typename P::Value&) {}));
    }
    // Waits for the command to end and tells whether the write was accepted. The viewed year may
    // follow later, so the tests wait for it separately.
    bool switchTo(const QString& label)
    {
        return isWriteOk(test::waitFor(
            container->read(schoolYearViewCommandsProvider)->switchViewYear(label, YearChoiceReason::user)));
    }

    std::shared_ptr<test::InMemoryLocalPrefsStore> prefs = std::make_shared<test::InMemoryLocalPrefsStore>();
    std::shared_ptr<StreamedSchoolYears> years = std::make_shared<StreamedSchoolYears>();
    std::shared_ptr<test::FakeSettingsRepository> settings = std::make_shared<test::FakeSettingsRepository>();
    std::shared_ptr<StreamedClassYears> classYears = std::make_shared<StreamedClassYears>();
    std::unique_ptr<Container> container;
    std::vector<Subscription> subscriptions;
};

TEST_F(SchoolYearProvidersTest, WithNothingStoredTheViewedYearFlipsOnTheFirstOfAugust)
{
    // 31 July 2025 is the last day of 24/25; the step to 1 August has to give 25/26 on the very
    // next read.
    start(CalendarDay::of(2025, 7, 31));
    keep(activeYearProvider);
    EXPECT_EQ(value(activeYearProvider), y2425);
    step(CalendarDay::of(2025, 8, 1));
    EXPECT_EQ(value(activeYearProvider), year2526);
}

TEST_F(SchoolYearProvidersTest, AStoredChoiceIsTheViewedYearWhateverTheDay)
{
    start(CalendarDay::of(2025, 7, 31));
    keep(activeYearProvider);
    ASSERT_TRUE(switchTo(y2324));
    ASSERT_TRUE(test::waitUntil([&] { return value(activeYearProvider) == y2324; }));
    // The same change of day that flips the year in the test above; with a stored choice, 23/24
    // stands on both sides of it.
    step(CalendarDay::of(2025, 8, 1));
    EXPECT_EQ(value(activeYearProvider), y2324);
}

// A text that is no school-year label must neither replace the choice nor move the viewed year.
TEST_F(SchoolYearProvidersTest, SwitchingToANonLabelChangesNeitherTheStoredChoiceNorTheViewedYear)
{
    start(CalendarDay::of(2025, 3, 15));
    keep(activeYearProvider);
    ASSERT_TRUE(switchTo(y2324));
    ASSERT_TRUE(test::waitUntil([&] { return value(activeYearProvider) == y2324; }));
    // Taken from the store instead of spelled out, so the test does not depend on the form in
    // which a choice is saved.
    const QString stored = prefs->values.value(QStringLiteral("active_school_year"));

    EXPECT_FALSE(switchTo(QStringLiteral("2025")));
    // There is no condition to wait for when nothing should happen, so pending events are run
    // first; a change that arrives late would then show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(prefs->values.value(QStringLiteral("active_school_year")), stored);
    EXPECT_EQ(value(activeYearProvider), y2324);
}

TEST_F(SchoolYearProvidersTest, AvailableYearsUniteClassesBoundsAndTheCurrentAndNextYearNewestFirst)
{
    start(CalendarDay::of(2025, 3, 15));
    keep(availableSchoolYearsProvider);
    // Both streams are still silent, which leaves the two years that today brings: 15 March 2025
    // lies in 24/25, and 25/26 is next.
    EXPECT_EQ(value(availableSchoolYearsProvider), (QStringList{year2526, y2425}));
    // No holiday repository in this build: its years count as none.
    EXPECT_TRUE(value(holidayYearsProvider).hasError());

    classYears->years.add({y2223});
    years->rows.add({{y2324, SchoolYearConfig::defaultFor(y2324, QStringLiteral("DE"))}});
    // Two years from today, one from the classes and one from the bounds make four. The two pushes
    // may arrive one after the other, so the test waits for the full size before it compares the
    // order.
    ASSERT_TRUE(test::waitUntil([&] { return value(availableSchoolYearsProvider).size() == 4; }));
    EXPECT_EQ(value(availableSchoolYearsProvider), (QStringList{year2526, y2425, y2324, y2223}));
}

TEST_F(SchoolYearProvidersTest, TheConfigurationFollowsTheRegionsCountry)
{
    // Set before the container exists, so the first read of the region already finds the country.
    settings->set(QStringLiteral("country"), QStringLiteral("AT"));
    start(CalendarDay::of(2025, 8, 15));
    EXPECT_EQ(value(regionSelectionProvider).country, QStringLiteral("AT"));
    EXPECT_EQ(value(schoolYearConfigProvider).country(), QStringLiteral("AT"));
    // The day is chosen between the two starts: it is past 1 August, when the first test changes
    // to 25/26, and before September. A configuration that ignored the country would therefore
    // fail here.
    EXPECT_EQ(value(activeYearProvider), y2425);  // Austrian years begin in September
}

TEST_F(SchoolYearProvidersTest, TheTeachersHalfYearChoiceHoldsUntilTheDefaultHalfYearChanges)
{
    // 20 January comes before the end of the first half-year, so the default is 1, and the 0 set
    // next is a real departure from it.
    start(CalendarDay::of(2025, 1, 20));
    keep(semesterFilterProvider);
    EXPECT_EQ(value(semesterFilterProvider), 1);
    container->notifier(semesterFilterProvider)->setFilter(0);
    EXPECT_EQ(value(semesterFilterProvider), 0);

    struct Step
    {
        CalendarDay day;
        int filter;
    };
    // The days lie around the end of the first half-year. On 21 and 31 January the default stays 1
    // and the choice of 0 holds; 1 February makes it 2 and drops the choice, and 2 February shows
    // that the choice does not come back.
    for (const Step& s : {Step{CalendarDay::of(2025, 1, 21), 0}, Step{CalendarDay::of(2025, 1, 31), 0},
                          Step{CalendarDay::of(2025, 2, 1), 2}, Step{CalendarDay::of(2025, 2, 2), 2}}) {
        step(s.day);
        // The day is added to the message because the loop would otherwise not tell which step
        // failed.
        EXPECT_EQ(value(semesterFilterProvider), s.filter) << s.day.toIso().toStdString();
    }

    // A future viewed year defaults to its first half-year, a past one to its second.
    container->notifier(semesterFilterProvider)->setFilter(0);
    ASSERT_TRUE(switchTo(year2526));
    // Today is still 2 February 2025, before 25/26 begins, so the default goes from 2 to 1 and the
    // choice of 0 set just before is dropped.
    ASSERT_TRUE(test::waitUntil([&] { return value(semesterFilterProvider) == 1; }));
    ASSERT_TRUE(switchTo(y2324));
    // 23/24 is over, so the default moves from 1 to 2 without any step of the day.
    ASSERT_TRUE(test::waitUntil([&] { return value(semesterFilterProvider) == 2; }));
}

}  // namespace
}  // namespace sorvantik
