/*
 * Checks the texts, icons, accents and buttons of the timetable's banners without drawing them.
 * Each test builds a small week, sets fields of the shared context, asks a spec function for a
 * banner and compares a flattened string of it with the expected German wording. The context's
 * actions append a line to `done`, so pressing a banner's button leaves a trace that can be
 * compared. Both the context and `done` carry over from one step of a test to the next, so later
 * checks may depend on what an earlier row left behind.
 */
#include "app/core/theme/material_icon.h"
#include "app/features/timetable/presentation/banners/holiday_banner_state.h"
#include "app/features/timetable/presentation/banners/school_year_banner_state.h"
#include "app/features/timetable/presentation/banners/timetable_banners.h"

#include <gtest/gtest.h>

#include <functional>

namespace sorvantik {
namespace {

// 10 March 2025 is a Monday. The weeks built here start on it, and the synchronising test expects
// exactly this date back as "2025-03-10".
const CalendarDay monday = CalendarDay::of(2025, 3, 10);

SchoolClassEntity schoolClass(const QString& id, const QString& name)
{
    SchoolClassEntity entity;
    entity.id = id;
    entity.name = name;
    return entity;
}

// The one name fills the first two fields, so holidays in a test are told apart by name alone. It
// is read as UTF-8 because "Brückentag" has an umlaut.
HolidayEntity holiday(const char* name, CalendarDay first, CalendarDay last)
{
    return HolidayEntity{QString::fromUtf8(name),
                         QString::fromUtf8(name),
                         DaySpan(first, last),
                         QStringLiteral("24/25"),
                         HolidaySource::manual,
                         std::nullopt,
                         Instant()};
}

// With `withClass` false the class name stays as text but no class entity is attached. The
// current-lesson test needs that difference: such a lesson gives no banner even though it has a
// name to show.
TimetableLesson lesson(const char* className, const char* subject, int period, bool withClass = true)
{
    TimetableLesson lesson;
    lesson.className = QString::fromLatin1(className);
    lesson.subject = QString::fromLatin1(subject);
    lesson.period = period;
    if (withClass) {
        // The id follows from the name, so "7b" becomes "id-7b" and two lessons of the same class
        // name refer to the same class id.
        lesson.schoolClass = schoolClass(QStringLiteral("id-") + lesson.className, lesson.className);
    }
    return lesson;
}

// A week on the default grid of 8 periods whose lessons reach `occupiedThrough`.
TimetableWeek week(std::function<void(QList<TimetableDayData>&)> change = {}, int occupiedThrough = 0)
{
    const DaySlots slots = DaySlots::of({});
    QList<TimetableDayData> days;
    // Weekdays count from 1 while the list counts from 0, so a `change` function reaches Monday as
    // days[0] and Friday as days[4].
    for (int weekday = 1; weekday <= 5; ++weekday) {
        days.append(TimetableDayData{weekday, {}, {}, DayBlock::none, std::nullopt});
    }
    // Calling an empty std::function throws, so the default argument has to be caught here; it
    // leaves five days without lessons or blocks.
    if (change) {
        change(days);
    }
    // The reach is passed in and not worked out from the lessons, so a week may be occupied
    // through period 10 without any lesson in its days. The same periods serve all five days.
    const DayPeriods periods = DayPeriods::of(slots, occupiedThrough);
    // The counts of untimed and off-grid entries are not parameters; a test that needs them sets
    // them on the returned week.
    return TimetableWeek{
        monday, days, DayPeriods::week({periods}), QList<DayPeriods>(5, periods), QList<DaySlots>(5, slots), 0,
        0,      false};
}

TimetableWeek weekWithLesson()
{
    return week([](QList<TimetableDayData>& days) { days[0].lessons = {lesson("7b", "Mathe", 1)}; });
}

// "regular text / compact text [button]" of a banner.
QString shown(const std::optional<BannerSpec>& spec)
{
    // A missing banner gets a word of its own, so the case tables can expect absence with the same
    // string comparison as any text.
    if (!spec) {
        return QStringLiteral("none");
    }
    const BannerTileText regular = bannerTileText(*spec, false);
    const BannerTileText compact = bannerTileText(*spec, true);
    QString text = regular.shownText;
    // The compact text is added only where it differs. An expected string without " / " therefore
    // also claims that both widths show the same text.
    if (compact.shownText != regular.shownText) {
        text += QStringLiteral(" / ") + compact.shownText;
    }
    // The bracket is taken from the regular form alone, so a button that differs in the compact
    // form would not show up in the result.
    if (regular.isButton) {
        text += QStringLiteral(" [") + regular.actionLabel + QLatin1Char(']');
    }
    return text;
}

// The glyph names of the banners in this test.
QString iconName(const QString& icon)
{
    // A spec carries its icon as glyph text, which would be unreadable in a failure message, so
    // this table leads back from the glyph to its name. A banner with a new icon needs an entry
    // here before its test can name it.
    const std::pair<const char*, char32_t> known[] = {
        {"schedule", materialIcon<"schedule">()},
        {"local_cafe", materialIcon<"local_cafe">()},
        {"update", materialIcon<"update">()},
        {"history", materialIcon<"history">()},
        {"sync_problem", materialIcon<"sync_problem">()},
        {"cloud_off", materialIcon<"cloud_off">()},
        {"history_toggle_off", materialIcon<"history_toggle_off">()},
        {"grid_off", materialIcon<"grid_off">()},
        {"event_busy", materialIcon<"event_busy">()},
        {"flight_takeoff", materialIcon<"flight_takeoff">()},
        {"celebration", materialIcon<"celebration">()},
        {"calendar_today", materialIcon<"calendar_today">()},
    };
    for (const auto& [name, codePoint] : known) {
        if (iconText(codePoint) == icon) {
            return QString::fromLatin1(name);
        }
    }
    // No case expects "?", so an icon that is not in the table fails the comparison instead of
    // slipping through.
    return QStringLiteral("?");
}

// Runs the banner's action as a tap would. A failed ASSERT leaves only this function, so the
// calling test goes on and then usually fails on `done` as well.
void press(const std::optional<BannerSpec>& spec)
{
    ASSERT_TRUE(spec.has_value());
    // get_if gives null when the banner is of another kind, such as a mere hint. An offer may also
    // lack its action, so both are checked before the call.
    const auto* offer = std::get_if<ActionSpec>(&spec->kind);
    ASSERT_TRUE(offer != nullptr && offer->action.has_value());
    offer->action->onPressed();
}

// GoogleTest builds a new fixture object for each test, so `done` starts empty and the context
// starts from the values below.
class TimetableBannersTest : public ::testing::Test
{
protected:
    TimetableBannersTest()
    {
        // The viewed year is the yardstick for the school year banner: 25/26 counts as later and
        // 23/24 as earlier. The missing holiday calendar is also named after it.
        context.viewedLabel = QStringLiteral("24/25");
        context.importState = UntisImport::none;
        context.seatingPlanPage = true;
        // The two colours differ so that a test can tell which one a banner took as its accent.
        context.primary = 0xFF0000AA;
        context.error = 0xFFAA0000;
        // The actions capture `this`, which holds because the context is a member of the same
        // object as `done`.
        context.actions.openSeatingPlan = [this](const SchoolClassEntity& c) { done.append("Sitzplan " + c.name); };
        context.actions.switchYear = [this](const QString& label) { done.append("Wechseln " + label); };
        // The flag changes the recorded text, so a test sees which variant was asked for and not
        // just that the action ran.
        context.actions.openUntisDisconnect = [this](bool disrupted) {
            done.append(disrupted ? QStringLiteral("Trennen gestört") : QStringLiteral("Trennen"));
        };
        context.actions.reimport = [this] { done.append(QStringLiteral("Neu importieren")); };
        context.actions.loadHolidays = [this](const QString& label) { done.append("Laden " + label); };
        context.actions.forceSync = [this](CalendarDay day) { done.append("Sync " + day.toIso()); };
    }

    TimetableBannerContext context;
    QStringList done;
};

TEST_F(TimetableBannersTest, TheCurrentLessonOrBreakWithTheSeatingPlanOfItsClass)
{
    const TimetableLesson seventh = lesson("7b", "Mathe", 3);
    const TimetableLesson eighth = lesson("8a", "Deutsch", 4);
    struct Case
    {
        const char* name;
        CurrentSlot slot;
        bool seatingPlanPage;
        const char* expected;
        const char* icon;
    };
    // The regular text spells out "3. Stunde" where the compact one has "3. Std.". In a break the
    // supervision and the next subject appear only in the regular text, and the button belongs to
    // the class that follows. Without a seating-plan page the text stays and only the button goes.
    const Case cases[] = {
        {"a lesson", CurrentLesson{seventh}, true, "3. Stunde · 7b Mathe / 3. Std. · 7b Mathe [Sitzplan]", "schedule"},
        {"without a seating-plan page the same as a hint", CurrentLesson{seventh}, false,
         "3. Stunde · 7b Mathe / 3. Std. · 7b Mathe", "schedule"},
        {"a lesson without class shows nothing", CurrentLesson{lesson("7b", "Mathe", 3, false)}, true, "none", ""},
        {"a break with supervision before 8a", CurrentBreak{ClockTime::of(9, 50), eighth, lesson("Aufsicht", "Hof", 3)},
         true, "Pause bis 09:50 · Aufsicht · dann 8a Deutsch / Pause bis 09:50 · dann 8a [Sitzplan]", "local_cafe"},
        {"a break with nothing after it", CurrentBreak{ClockTime::of(9, 50), std::nullopt, std::nullopt}, true,
         "Pause bis 09:50", "local_cafe"},
        {"nothing now", NoCurrentSlot{}, true, "none", ""},
    };
    for (const Case& c : cases) {
        context.currentSlot = c.slot;
        context.seatingPlanPage = c.seatingPlanPage;
        const std::optional<BannerSpec> spec = currentLessonSpec(weekWithLesson(), context);
        EXPECT_EQ(shown(spec), QString::fromUtf8(c.expected)) << c.name;
        // Rows that expect "none" have no icon to compare, so their empty icon column is not read.
        if (spec) {
            EXPECT_EQ(iconName(spec->icon), QString::fromLatin1(c.icon)) << c.name;
            EXPECT_FALSE(spec->accent.has_value()) << c.name;
        }
    }
    // Pressing in the break before 8a must open the plan of 8a, the class to come.
    context.currentSlot = CurrentBreak{ClockTime::of(9, 50), eighth, std::nullopt};
    context.seatingPlanPage = true;
    press(currentLessonSpec(weekWithLesson(), context));
    EXPECT_EQ(done, QStringList{QStringLiteral("Sitzplan 8a")});
    // An unset slot is a different value from NoCurrentSlot in the table above, but has to give
    // the same result: no banner.
    context.currentSlot.reset();
    EXPECT_EQ(shown(currentLessonSpec(weekWithLesson(), context)), QStringLiteral("none"));
}

TEST_F(TimetableBannersTest, AWeekInAnotherSchoolYearOffersTheSwitch)
{
    // Blocks the days from index `first` to Friday. With 3, Thursday and Friday belong to the
    // other year and the banner speaks of a part of the week; with 0 all five do and it speaks of
    // the whole week.
    const auto otherFrom = [](int first, const char* label) {
        return week([first, label](QList<TimetableDayData>& days) {
            for (int i = first; i < 5; ++i) {
                days[i].block = DayBlock::otherSchoolYear;
                days[i].otherYearLabel = QString::fromLatin1(label);
            }
        });
    };
    const std::optional<BannerSpec> later = schoolYearSpec(otherFrom(3, "25/26"), context);
    EXPECT_EQ(shown(later), QStringLiteral("Teil der Woche in 25/26 [Wechseln]"));
    EXPECT_EQ(iconName(later->icon), QStringLiteral("update"));
    press(later);
    EXPECT_EQ(done, QStringList{QStringLiteral("Wechseln 25/26")});

    const std::optional<BannerSpec> earlier = schoolYearSpec(otherFrom(0, "23/24"), context);
    EXPECT_EQ(shown(earlier), QStringLiteral("Woche gehört zu 23/24 [Wechseln]"));
    EXPECT_EQ(iconName(earlier->icon), QStringLiteral("history"));
    EXPECT_EQ(shown(schoolYearSpec(week(), context)), QStringLiteral("none"));

    // A label that does not parse counts as the year 0.
    EXPECT_EQ(SchoolYearBannerState::compute(otherFrom(4, "??").days, QStringLiteral("24/25")),
              (SchoolYearBannerState{QStringLiteral("??"), false, false}));
    EXPECT_EQ(SchoolYearBannerState::compute(otherFrom(4, "24/25").days, QStringLiteral("kaputt")),
              (SchoolYearBannerState{QStringLiteral("24/25"), true, false}));
}

TEST_F(TimetableBannersTest, TheWebUntisConnectionBannerOnlyForImportedLessonsWithoutLiveFeed)
{
    // One lesson on Wednesday with the Untis source is enough to make the week count as imported.
    // It has no class, so the banner cannot depend on one.
    TimetableWeek imported = week([](QList<TimetableDayData>& days) {
        TimetableLesson physics = lesson("7b", "Physik", 2, false);
        physics.source = LessonSource::untis;
        days[2].lessons = {physics};
    });
    struct Case
    {
        const char* name;
        UntisImport state;
        std::optional<UntisRejection> rejection;
        bool onDevice;
        const char* expected;
        const char* icon;
    };
    // The first and the last row share the state "orphaned" and differ only in whether this device
    // fetches, which alone decides between a banner and none. A known rejection replaces the
    // general wording with its cause.
    const Case cases[] = {
        {"orphaned", UntisImport::orphaned, std::nullopt, true, "Untis-Plan wird nicht mehr aktualisiert [Entfernen]",
         "cloud_off"},
        {"disrupted, refusal unknown", UntisImport::disrupted, std::nullopt, true,
         "WebUntis lehnt den Abgleich ab [Prüfen]", "sync_problem"},
        {"disrupted by the password", UntisImport::disrupted, UntisRejection{UntisRejectionKind::credentials, {}}, true,
         "WebUntis: Zugangsdaten stimmen nicht [Prüfen]", "sync_problem"},
        {"live", UntisImport::live, std::nullopt, true, "none", ""},
        {"display only", UntisImport::orphaned, std::nullopt, false, "none", ""},
    };
    for (const Case& c : cases) {
        context.importState = c.state;
        context.rejection = c.rejection;
        context.fetchesOnDevice = c.onDevice;
        const std::optional<BannerSpec> spec = untisImportSpec(imported, context);
        EXPECT_EQ(shown(spec), QString::fromUtf8(c.expected)) << c.name;
        if (spec) {
            EXPECT_EQ(iconName(spec->icon), QString::fromLatin1(c.icon)) << c.name;
            press(spec);
        }
    }
    // Three of the five rows show a banner and are pressed, in table order: the orphaned one opens
    // the plain disconnect, the two disrupted ones the variant for a disrupted connection.
    EXPECT_EQ(done, (QStringList{"Trennen", "Trennen gestört", "Trennen gestört"}));
    // The last row left fetching switched off. Setting both values back to those of the first row
    // leaves the week as the only difference: its lesson was not marked as Untis, so no banner
    // appears.
    context.importState = UntisImport::orphaned;
    context.fetchesOnDevice = true;
    EXPECT_EQ(shown(untisImportSpec(weekWithLesson(), context)), QStringLiteral("none"));
}

TEST_F(TimetableBannersTest, UntimedEntriesAndLessonsOutsideTheGridAreCounted)
{
    TimetableWeek untimed = week();
    untimed.untimedImportCount = 3;
    EXPECT_EQ(shown(untisLegacySpec(untimed, context)),
              QStringLiteral("3 Untis-Einträge ohne Zeiten [Neu importieren]"));
    press(untisLegacySpec(untimed, context));
    EXPECT_EQ(done, QStringList{QStringLiteral("Neu importieren")});
    // A count of 1 needs the singular "Eintrag". Away from a fetching device the button gives way
    // to a hint on where to import again.
    untimed.untimedImportCount = 1;
    context.fetchesOnDevice = false;
    EXPECT_EQ(shown(untisLegacySpec(untimed, context)),
              QStringLiteral("1 Untis-Eintrag ohne Zeiten · Am Gerät mit WebUntis neu importieren"));
    EXPECT_EQ(iconName(untisLegacySpec(untimed, context)->icon), QStringLiteral("history_toggle_off"));
    untimed.untimedImportCount = 0;
    EXPECT_EQ(shown(untisLegacySpec(untimed, context)), QStringLiteral("none"));

    // Periods beyond the grid come first: a reach of 10 on 8 periods names 9 to 10, a reach of 9
    // names only 9, and the off-grid count of 2 in that row goes unmentioned. Once the reach is 8
    // or less, the off-grid count decides, with 0 giving no banner.
    struct Case
    {
        int occupiedThrough;
        int offGridOwn;
        const char* expected;
    };
    // The default grid has 8 periods.
    const Case cases[] = {
        {10, 0, "9.–10. Stunde außerhalb des Rasters · nicht gezeichnet / 9.–10. Stunde außerhalb des Rasters"},
        {9, 2, "9. Stunde außerhalb des Rasters · nicht gezeichnet / 9. Stunde außerhalb des Rasters"},
        {8, 1, "1 Stunde ohne Zeiten · nicht gezeichnet / 1 Stunde ohne Zeiten"},
        {6, 2, "2 Stunden ohne Zeiten · nicht gezeichnet / 2 Stunden ohne Zeiten"},
        {8, 0, "none"},
    };
    for (const Case& c : cases) {
        TimetableWeek shownWeek = week({}, c.occupiedThrough);
        shownWeek.offGridOwnCount = c.offGridOwn;
        const std::optional<BannerSpec> spec = outsideGridSpec(shownWeek, context);
        EXPECT_EQ(shown(spec), QString::fromUtf8(c.expected)) << c.occupiedThrough;
        if (spec) {
            EXPECT_EQ(iconName(spec->icon), QStringLiteral("grid_off"));
        }
    }
}

TEST_F(TimetableBannersTest, HolidayCalendarAndNextHolidays)
{
    context.holidaysMissing = true;
    const std::optional<BannerSpec> missing = holidaysMissingSpec(week(), context);
    EXPECT_EQ(shown(missing), QStringLiteral("Ferienkalender 24/25 fehlt [Laden]"));
    EXPECT_EQ(missing->accent, toQColor(context.error));
    EXPECT_EQ(iconName(missing->icon), QStringLiteral("event_busy"));
    press(missing);
    EXPECT_EQ(done, QStringList{QStringLiteral("Laden 24/25")});
    // Unset means it is not known whether the calendar is missing, and that must not raise the
    // alarm.
    context.holidaysMissing.reset();
    EXPECT_EQ(shown(holidaysMissingSpec(week(), context)), QStringLiteral("none"));

    // The day counts below are measured from this Wednesday, not from the Monday on which the week
    // starts.
    const CalendarDay today = CalendarDay::of(2025, 3, 12);
    const HolidayEntity easter = holiday("Osterferien", CalendarDay::of(2025, 4, 14), CalendarDay::of(2025, 4, 25));
    const HolidayEntity bridge = holiday("Brückentag", today.next(), today.next());
    const HolidayEntity winter = holiday("Winterferien", CalendarDay::of(2025, 2, 3), CalendarDay::of(2025, 2, 7));
    // Runs from 11 to 14 March and so includes today, which makes it ongoing and not upcoming.
    const HolidayEntity carnival = holiday("Fasching", today.addDays(-1), today.addDays(2));
    struct Case
    {
        const char* name;
        QList<HolidayEntity> holidays;
        const char* expected;
        const char* icon;
    };
    // The lists are not in date order, so the choice cannot rest on position: the bridge day wins
    // over Easter listed before it, and the past winter holiday is passed over. From 12 March it
    // is 19 days to the end of the month and 14 more to 14 April, hence 33. A holiday of one day
    // shows a single date.
    const Case cases[] = {
        {"tomorrow", {easter, bridge, winter}, "Brückentag morgen · 13.03.2025 / Brückentag morgen", "flight_takeoff"},
        {"in 33 days",
         {winter, easter},
         "Osterferien in 33 Tagen · 14.04.2025 - 25.04.2025 / Osterferien in 33 Tagen",
         "flight_takeoff"},
        {"ongoing", {easter, carnival}, "Fasching bis 14.03.2025", "celebration"},
        {"all over", {winter}, "none", ""},
    };
    for (const Case& c : cases) {
        context.nextHoliday = HolidayBannerState::compute(c.holidays, today);
        const std::optional<BannerSpec> spec = nextHolidaySpec(week(), context);
        EXPECT_EQ(shown(spec), QString::fromUtf8(c.expected)) << c.name;
        if (spec) {
            EXPECT_EQ(iconName(spec->icon), QString::fromLatin1(c.icon)) << c.name;
        }
    }
    // This relies on the last row, which left only the past winter holiday behind.
    EXPECT_EQ(nextHolidaySpec(week(), context), std::nullopt);
    context.nextHoliday = HolidayBannerState::compute({carnival}, today);
    EXPECT_EQ(nextHolidaySpec(week(), context)->accent, toQColor(context.primary));
    // An ongoing holiday has no number of days to wait, so the count is empty and not 0.
    EXPECT_EQ(context.nextHoliday->daysUntil, std::nullopt);
    EXPECT_TRUE(context.nextHoliday->isOngoing);
}

TEST_F(TimetableBannersTest, AnEmptyWeekOffersSynchronisingOnlyWithWebUntisConnected)
{
    struct Case
    {
        const char* name;
        std::optional<UntisImport> state;
        const char* expected;
    };
    // "Not connected" and "state unknown" must stay apart: the first shows the hint to tap a free
    // place, the second shows nothing until the state is known. With a connection the compact text
    // drops the hint, while the button stays.
    const Case cases[] = {
        {"not connected", UntisImport::none, "Noch kein Stundenplan · Freien Platz antippen"},
        {"live", UntisImport::live,
         "Noch kein Stundenplan · Freien Platz antippen / Noch kein Stundenplan [Synchronisieren]"},
        {"disrupted", UntisImport::disrupted,
         "Noch kein Stundenplan · Freien Platz antippen / Noch kein Stundenplan [Synchronisieren]"},
        {"state unknown", std::nullopt, "none"},
    };
    for (const Case& c : cases) {
        context.importState = c.state;
        EXPECT_EQ(shown(emptyPlanSpec(week(), context)), QString::fromUtf8(c.expected)) << c.name;
    }
    // The last row left the state unset, which would give no banner to press.
    context.importState = UntisImport::live;
    press(emptyPlanSpec(week(), context));
    EXPECT_EQ(done, QStringList{QStringLiteral("Sync 2025-03-10")});
    EXPECT_EQ(iconName(emptyPlanSpec(week(), context)->icon), QStringLiteral("calendar_today"));

    // These days hold no lessons either, but a week made up of holidays is empty for a good reason
    // and must not invite planning.
    const TimetableWeek holidays = week([](QList<TimetableDayData>& days) {
        for (TimetableDayData& day : days) {
            day.block = DayBlock::holiday;
        }
    });
    EXPECT_EQ(shown(emptyPlanSpec(holidays, context)), QStringLiteral("none"));
    EXPECT_EQ(shown(emptyPlanSpec(weekWithLesson(), context)), QStringLiteral("none"));
}

TEST_F(TimetableBannersTest, TheStripShowsTheBannersInTheirFixedOrder)
{
    // Meets the conditions of seven banners at once. Friday lies in 25/26, Monday has an Untis
    // lesson, and the reach of 9 goes one period past the grid of 8. The invitation to fill an
    // empty plan cannot join them, because the week has a lesson.
    TimetableWeek crowded = week(
        [](QList<TimetableDayData>& days) {
            days[4].block = DayBlock::otherSchoolYear;
            days[4].otherYearLabel = QStringLiteral("25/26");
            TimetableLesson physics = lesson("7b", "Physik", 2, false);
            physics.source = LessonSource::untis;
            days[0].lessons = {physics};
        },
        9);
    crowded.untimedImportCount = 2;
    context.currentSlot = CurrentLesson{lesson("7b", "Mathe", 3)};
    context.importState = UntisImport::orphaned;
    context.holidaysMissing = true;
    // Counted from Monday 10 March, the holiday on the 13th is 3 days away.
    context.nextHoliday =
        HolidayBannerState::compute({holiday("Ostern", monday.addDays(3), monday.addDays(3))}, monday);
    QStringList titles;
    // The compact titles are compared, hence "3. Std." and no trailing notes. The list is checked
    // as a whole, so a changed order fails just like a missing banner.
    for (const BannerSpec& spec : timetableBannerSpecs(crowded, context)) {
        titles.append(bannerTileText(spec, true).title);
    }
    EXPECT_EQ(titles,
              (QStringList{"3. Std. · 7b Mathe", "Teil der Woche in 25/26", "Untis-Plan wird nicht mehr aktualisiert",
                           "2 Untis-Einträge ohne Zeiten", "9. Stunde außerhalb des Rasters",
                           "Ferienkalender 24/25 fehlt", "Ostern in 3 Tagen"}));
    // A context with nothing filled in must stay silent, even with a lesson in the week.
    EXPECT_TRUE(timetableBannerSpecs(weekWithLesson(), TimetableBannerContext{}).isEmpty());
}

}  // namespace
}  // namespace sorvantik
