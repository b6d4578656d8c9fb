/*
 * Sets up the shared ground for the retention tests: a fixed day and time zone, two school years
 * with data, a session with fake delivery and clock, and an open page. SetUp adds the classes
 * first, then opens the page with its overrides, then writes the settings, and last searches for
 * what is due and keeps it in scope. The helpers read and write through the same session and
 * database as the page, so a test sees what the prompts really stored.
 */
#pragma once

#include "app/core/presentation/presentation_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/providers/platform_providers.h"
#include "app/core/retention/retention_providers.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/features/settings/retention/retention_action_flow.h"
#include "packages/core/app_error.h"
#include "packages/retention/retention_scope.h"
#include "packages/retention/retention_snooze.h"
#include "tests/support/fake_file_delivery.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scoped_time_zone.h"

#include <optional>
#include <string>

namespace sorvantik::test {

// The retention prompts and the settings' retention section over a real database in Berlin, today
// 15 March 2025: classes of 19/20 and 24/25 with a pupil each, asking after 3 years, so 19/20 is
// due. The page holds the section; the holiday download after a switch of the viewed year is out of
// reach (it only logs).
class RetentionScreensTest : public ClassScreensTest
{
public:
    // Has to name the same day as the clock below: 10:00 UTC on 15 March is 11:00 in Berlin, still
    // the 15th.
    static inline const CalendarDay kToday = CalendarDay::of(2025, 3, 15);

protected:
    void SetUp() override
    {
        // Set before the base class builds anything, so that local dates are worked out in Berlin
        // time from the start.
        m_zone.emplace("Europe/Berlin");
        ClassScreensTest::SetUp();
        for (const char* year : {"19/20", "24/25"}) {
            const SchoolClassEntity added =
                addClass(QStringLiteral("Klasse ") + QString::fromLatin1(year), QString::fromLatin1(year));
            addStudent(added.id, QStringLiteral("Ada"), QStringLiteral("L"));
        }
        std::vector<Override> extra{
            clockProvider.overrideWithValue(std::shared_ptr<const Clock>(clock)),
            fileDeliveryProvider.overrideWithValue(std::shared_ptr<FileDelivery>(delivery)),
            openSessionContainerProvider.overrideWith([this](Ref&) { return session; }),
            holidayCommandsProvider.overrideWith([](Ref&) -> std::shared_ptr<IHolidayCommands> {
                // Fails whoever asks for the holiday service, so no test starts a download.
                throw StateError(QStringLiteral("kein Ferien-Dienst im Test"));
            }),
        };
        for (Override& binding : retentionSessionBindings()) {
            extra.push_back(std::move(binding));
        }
        imports = "import Sorvantik.Settings\n";
        open("Item { objectName: \"page\"; anchors.fill: parent\n"
             "  RetentionSection { objectName: \"section\"; width: 600 } }",
             std::move(extra));
        save(QStringLiteral("country"), QStringLiteral("DE"));
        save(QStringLiteral("region"), QStringLiteral("BY"));
        save(QStringLiteral("retention_mode"), QStringLiteral("ask:3"));
        scope = sorvantik::test::waitFor(
            session->read(retentionQueriesProvider)->findEligible(AskAfterYears{3}, clock->now()));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no prompt test runs
        // with a wrong scope.
        ASSERT_EQ(scope.years, QStringList{QStringLiteral("19/20")});
    }

    void TearDown() override
    {
        ClassScreensTest::TearDown();
        // The zone goes last, in reverse order of SetUp, so the base class still tears down in
        // Berlin time.
        m_zone.reset();
    }

    void save(const QString& key, const QString& value)
    {
        sorvantik::test::waitFor(session->read(settingsRepositoryProvider)->saveSetting(key, value));
    }
    // Looks through all settings for the key. A key that was never stored gives nullopt, which
    // differs from a stored empty value.
    std::optional<QString> stored(const QString& key)
    {
        for (const AppSettingEntity& row :
             sorvantik::test::waitFor(session->read(settingsRepositoryProvider)->getSettings())) {
            if (row.key == key) {
                return row.value;
            }
        }
        return std::nullopt;
    }
    QQuickItem* page() const { return item(QStringLiteral("page")); }
    // Hands back the running task without waiting. The caller keeps it, answers the dialog if
    // there is one, and then waits for it.
    QCoro::Task<void> handle(RetentionAction action)
    {
        return handleRetentionAction(page(), *session, std::move(action));
    }
    QString text(const char* name) const { return item(QString::fromLatin1(name))->property("text").toString(); }
    // Several dialog titles may exist at once, so one match among them is enough.
    bool titled(const QString& title) const
    {
        for (QQuickItem* found : all(QStringLiteral("dialogTitle"))) {
            if (found->property("text").toString() == title) {
                return true;
            }
        }
        return false;
    }
    // Gives one entry per class, not per year: two classes of 19/20 would list it twice.
    QStringList classYears()
    {
        return texts(QStringLiteral("SELECT school_year FROM school_classes ORDER BY school_year"));
    }
    bool snoozed(CalendarDay day)
    {
        return sorvantik::test::waitFor(session->read(retentionSnoozeProvider)->isSnoozed(day));
    }

    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(Instant::parseIso(QStringLiteral("2025-03-15T10:00:00Z")));
    std::shared_ptr<FakeFileDelivery> delivery = std::make_shared<FakeFileDelivery>();
    RetentionScope scope;

private:
    // Optional, so that the zone lasts from SetUp to TearDown and not as long as the fixture
    // object.
    std::optional<ScopedTimeZone> m_zone;
};

}  // namespace sorvantik::test
