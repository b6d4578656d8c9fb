/*
 * Checks the holiday manager in two stages: plain functions first (date text, row order, row look,
 * failure message), then the opened dialog, driven by clicks on its real items. Two doubles
 * replace the dialog's outside partners: a scripted download and a repository wrapper that can
 * hold or fail an add. A click on the download button reaches the script, which on success writes
 * its holidays to the reference store's cache, and the list then shows them. The wrapper forwards
 * to that same store, so downloaded and hand-entered days meet in one list. Work runs
 * asynchronously on the event loop, so the tests wait for a state before they check it.
 */
#include "app/core/providers/holidays/holiday_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/providers/repository_providers.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/features/settings/school_year/config_year_provider.h"
#include "app/features/settings/school_year/holiday_add_dialog.h"
#include "app/features/settings/school_year/holiday_manager_dialog.h"
#include "packages/holidays/holiday_sync_exception.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

// Declared out here because inside sorvantik the same line would name a different function,
// sorvantik::qml_register_types_Sorvantik_Settings, and SetUp's reference would not reach the
// global one.
void qml_register_types_Sorvantik_Settings();

namespace sorvantik {
namespace {

CalendarDay day(int y, int m, int d)
{
    return CalendarDay::of(y, m, d);
}

TEST(HolidayManagerRulesTest, DatesOrderAndRowsFollowSourceTypeAndLength)
{
    // A span of one day prints a single date, and day and month carry no leading zero: 3.10.2024,
    // not 03.10.2024.
    EXPECT_EQ(holidayDateRange(DaySpan(day(2024, 10, 3), day(2024, 10, 3))), QStringLiteral("3.10.2024"));
    EXPECT_EQ(holidayDateRange(DaySpan(day(2025, 10, 27), day(2025, 10, 31))),
              QStringLiteral("27.10.2025 - 31.10.2025"));

    // Builds entries that differ just in name, span, source and type. The name fills both leading
    // text fields, and the year label is the same for all five.
    const auto holiday = [](const char* name, CalendarDay start, CalendarDay end, HolidaySource source,
                            std::optional<HolidayType> type) {
        return HolidayEntity{QString::fromUtf8(name),
                             QString::fromUtf8(name),
                             DaySpan(start, end),
                             QStringLiteral("25/26"),
                             source,
                             type,
                             Instant()};
    };
    const HolidayEntity autumn =
        holiday("Herbst", day(2025, 10, 27), day(2025, 10, 31), HolidaySource::backend, HolidayType::school);
    const HolidayEntity unity =
        holiday("Einheit", day(2025, 10, 3), day(2025, 10, 3), HolidaySource::backend, HolidayType::publicHoliday);
    const HolidayEntity hidden =
        holiday("Buß", day(2025, 9, 1), day(2025, 9, 1), HolidaySource::suppressed, HolidayType::publicHoliday);
    // The empty braces become an empty optional: a hand-entered day has no type, so its look has
    // to come from its length.
    const HolidayEntity own = holiday("Päd. Tag", day(2025, 11, 7), day(2025, 11, 7), HolidaySource::manual, {});
    const HolidayEntity ownLong = holiday("Fahrt", day(2025, 11, 10), day(2025, 11, 12), HolidaySource::manual, {});

    QStringList order;
    // The input is out of order on purpose. Visible rows sort by start (3.10., 27.10., 7.11.),
    // while the suppressed one goes last although its 1.9. is the earliest date of all.
    for (const HolidayEntity& h : holidaysInManagerOrder({hidden, own, autumn, unity})) {
        order.append(h.name);
    }
    EXPECT_EQ(order, (QStringList{"Einheit", "Herbst", "Päd. Tag", "Buß"}));

    struct Case
    {
        HolidayEntity holiday;
        // Holds the icon's name, not its glyph; the glyphs table below translates it.
        const char* icon;
        const char* tone;
        // An empty text here or in manualChip means that the row has no such chip.
        const char* typeChip;
        const char* manualChip;
        const char* action;
        const char* dates;
    };
    // A suppressed source wins over the type: hidden is a public holiday, yet it gets no type chip
    // and the muted look. Otherwise the type picks the icon, and without a type the length does:
    // own lasts one day and gets "event", ownLong runs from 10 to 12 November and gets
    // "beach_access".
    const Case cases[] = {
        {autumn, "beach_access", "status", "Ferien", "", "hide", "27.10.2025 - 31.10.2025"},
        {unity, "event", "primary", "Feiertag", "", "hide", "3.10.2025"},
        {hidden, "visibility_off", "muted", "", "", "restore", "Ausgeblendet · 1.9.2025"},
        {own, "event", "primary", "", "manuell", "delete", "7.11.2025"},
        {ownLong, "beach_access", "status", "", "manuell", "delete", "10.11.2025 - 12.11.2025"},
    };
    // materialIcon takes the name as a template argument, so a name read from the table at run
    // time can't be passed to it. Each icon used in a case needs an entry here, as value() returns
    // an empty string for an unknown key.
    const QHash<QString, QString> glyphs{{"beach_access", iconText(materialIcon<"beach_access">())},
                                         {"event", iconText(materialIcon<"event">())},
                                         {"visibility_off", iconText(materialIcon<"visibility_off">())}};
    for (const Case& c : cases) {
        // Puts the holiday's name into each failure message of this pass, since all cases share
        // the same check lines.
        SCOPED_TRACE(c.holiday.name.toStdString());
        const HolidayRowLook look = holidayRowLook(c.holiday);
        EXPECT_EQ(look.iconGlyph, glyphs.value(QString::fromLatin1(c.icon)));
        EXPECT_EQ(look.iconTone, QString::fromLatin1(c.tone));
        EXPECT_EQ(look.typeChip, QString::fromUtf8(c.typeChip));
        EXPECT_EQ(look.manualChip, QString::fromUtf8(c.manualChip));
        EXPECT_EQ(look.action, QString::fromLatin1(c.action));
        // Has to be read as UTF-8: the middle dot in the hidden row's text takes two bytes, which
        // fromLatin1 would turn into two characters.
        EXPECT_EQ(look.dateText, QString::fromUtf8(c.dates));
        EXPECT_EQ(look.hidden, c.holiday.source == HolidaySource::suppressed);
    }
}

TEST(HolidayManagerRulesTest, ADownloadSaysWhatEndedItAndNothingForAnEndedSession)
{
    // Wraps the outcome the way a failed write carries it: as an exception pointer inside
    // WriteFailure.
    const auto failed = [](HolidaySyncOutcome outcome) {
        return WriteOutcome<>(WriteFailure{std::make_exception_ptr(HolidaySyncException(outcome)), {}});
    };
    const QString connection = QStringLiteral("Fehler beim Laden. Bitte Internetverbindung prüfen.");
    // No value, rather than an empty text, tells the caller to show nothing.
    EXPECT_EQ(holidaySyncFailureMessage(failed(HolidaySyncOutcome::sessionEnded)), std::nullopt);
    EXPECT_EQ(holidaySyncFailureMessage(failed(HolidaySyncOutcome::unauthorized)),
              QStringLiteral("Sitzung abgelaufen – bitte neu anmelden."));
    EXPECT_EQ(holidaySyncFailureMessage(failed(HolidaySyncOutcome::serviceUnavailable)),
              QStringLiteral("Ferien-Dienst momentan nicht erreichbar. Bitte später erneut versuchen."));
    EXPECT_EQ(holidaySyncFailureMessage(failed(HolidaySyncOutcome::unknownRegion)),
              QStringLiteral("Für diese Region liegen keine Ferien vor. Trage sie bei Bedarf von Hand ein."));
    // The connection text is the fallback: it covers a network error, an invalid year and, below,
    // an exception that is no HolidaySyncException.
    EXPECT_EQ(holidaySyncFailureMessage(failed(HolidaySyncOutcome::networkError)), connection);
    EXPECT_EQ(holidaySyncFailureMessage(failed(HolidaySyncOutcome::invalidYear)), connection);
    EXPECT_EQ(holidaySyncFailureMessage(WriteOutcome<>(WriteFailure{std::make_exception_ptr(StateError("x")), {}})),
              connection);
    // Outcomes without any exception get the fallback too, so the function has an answer for them.
    // In the dialog, a read-only download shows readonlyWriteNotice instead.
    EXPECT_EQ(holidaySyncFailureMessage(WriteOutcome<>(WriteOk<>{})), connection);
    EXPECT_EQ(holidaySyncFailureMessage(WriteOutcome<>(WriteReadonly{})), connection);
}

// The download as a script: an outcome, and on ok the region's holidays written to the cache.
class ScriptedHolidayDownload final : public IHolidaySync
{
public:
    // Must be set before a download with outcome ok, because calling an empty std::function
    // throws. The fixture's SetUp fills it.
    std::function<QCoro::Task<void>(QString, QList<HolidayFetchResult>)> store;
    HolidaySyncOutcome outcome = HolidaySyncOutcome::ok;
    QList<HolidayFetchResult> holidays;
    QStringList downloads;
    // Labels of the silent loading, kept apart from downloads so that a test can tell opening the
    // dialog from pressing the button.
    QStringList ensured;

    QCoro::Task<HolidaySyncOutcome> syncHolidays(QString label) override
    {
        // Recorded before the pause, so a growing list means that a download has started, not that
        // it has ended.
        downloads.append(label);
        // Suspends the download so that the click returns first and the dialog passes through its
        // busy state, as with a real request.
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        // Read after the pause. Any other outcome leaves the cache as it was, which keeps the list
        // empty through the whole failure test.
        if (outcome == HolidaySyncOutcome::ok) {
            // Awaited before ok is returned, so the rows are already in the cache when the dialog
            // announces success.
            co_await store(label, holidays);
        }
        co_return outcome;
    }
    QCoro::Task<bool> ensureHolidaysFor(QString label, std::function<void()>) override
    {
        // Notes the request and loads nothing; the callback stays uncalled. The dialog therefore
        // opens on an empty year until a test presses the button.
        ensured.append(label);
        co_return false;
    }
    QCoro::Task<void> ensureUpcomingHolidays() override { co_return; }
};

// A store of hand-entered holidays whose add the test holds or fails.
class HeldAdd final : public IHolidayRepository
{
public:
    // Null until the provider override in SetUp builds the repository; every forwarding method
    // below dereferences it.
    std::shared_ptr<IHolidayRepository> real;
    std::exception_ptr error;
    bool hold = false;
    // Counts attempts, including those that are held or fail later.
    int adds = 0;

    Stream<QList<HolidayEntity>> watchHolidays(QString label) override { return real->watchHolidays(label); }
    Stream<QList<HolidayEntity>> watchManagedHolidays(QString label) override
    {
        return real->watchManagedHolidays(label);
    }
    QCoro::Task<QList<HolidayEntity>> getHolidays(QString label) override { return real->getHolidays(label); }
    QCoro::Task<QList<HolidayEntity>> getAllUserHolidays() override { return real->getAllUserHolidays(); }
    // The forwarding methods are no coroutines themselves: they hand back the real store's task,
    // so its result or exception reaches the caller unchanged.
    QCoro::Task<void> suppress(HolidayEntity h) override { return real->suppress(std::move(h)); }
    QCoro::Task<void> unsuppress(HolidayEntity h) override { return real->unsuppress(std::move(h)); }
    QCoro::Task<void> addHoliday(QString name, DaySpan span, QString label) override
    {
        // Counted before the wait, so a test can see that the save has arrived while it is still
        // held.
        ++adds;
        // Each short sleep gives control back to the event loop, where the test checks the
        // disabled button and later clears hold.
        while (hold) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        // Checked after the wait, so a test can decide how an add ends while it is being held.
        if (error) {
            // Thrown inside a coroutine, so it surfaces where the task is awaited and not in the
            // click that started the save.
            std::rethrow_exception(error);
        }
        co_await real->addHoliday(name, span, label);
    }
    QCoro::Task<void> deleteHoliday(HolidayEntity h) override { return real->deleteHoliday(std::move(h)); }
    QCoro::Task<int> countForYears(QSet<QString> labels) override { return real->countForYears(std::move(labels)); }
    QCoro::Task<int> countForYears(WriteScope& scope, QSet<QString> labels) override
    {
        return real->countForYears(scope, std::move(labels));
    }
    QCoro::Task<QSet<QString>> getYearsWithHolidays() override { return real->getYearsWithHolidays(); }
    Stream<QSet<QString>> watchYearsWithHolidays() override { return real->watchYearsWithHolidays(); }
    QCoro::Task<void> deleteHolidaysForYear(QString label) override { return real->deleteHolidaysForYear(label); }
    QCoro::Task<void> deleteHolidaysForYear(WriteScope& scope, QString label) override
    {
        // Passes the caller's scope on, so the deletion belongs to the write that is already under
        // way.
        return real->deleteHolidaysForYear(scope, std::move(label));
    }
};

class HolidayManagerDialogTest : public test::ClassScreensTest
{
protected:
    void SetUp() override
    {
        ClassScreensTest::SetUp();
        (void)&qml_register_types_Sorvantik_Settings;
        // The later date comes first, so the list has to sort the rows itself. The name with
        // markup shows whether a name is drawn as plain text.
        download->holidays = {
            {QStringLiteral("Herbstferien"), day(2024, 10, 28), day(2024, 10, 31), HolidayType::school},
            {QStringLiteral("<b>x</b>"), day(2024, 10, 3), day(2024, 10, 3), HolidayType::publicHoliday}};
        // The address of the member, not its value: container is still null here and is set after
        // open(), while the callback reads it at download time.
        Container** self = &container;
        download->store = [self](QString label, QList<HolidayFetchResult> holidays) {
            // Read per download, so the rows are cached under the region selected at that moment.
            const RegionSelection region = (*self)->read(regionSelectionProvider);
            return (*self)
                ->read(holidayReferenceStoreProvider)
                ->replaceCache(region.country, region.region, std::move(label), std::move(holidays));
        };
        open(kPage(),
             {holidaySyncPortProvider.overrideWithValue(std::shared_ptr<IHolidaySync>(download)),
              holidayRepositoryProvider.overrideWith([this](Ref& ref) -> std::shared_ptr<IHolidayRepository> {
                  // The reference store is handed out under another interface; the cast reaches
                  // its repository side and yields null if the object lacks one. Watching it
                  // refreshes real whenever the store is rebuilt.
                  held->real = std::dynamic_pointer_cast<IHolidayRepository>(ref.watch(holidayReferenceStoreProvider));
                  return held;
              })},
             QSize(1000, 1100));
        container = session.get();
        // Not awaited, since the dialog has to stay open during the test. The member keeps the
        // task, and it is optional because the dialog needs the opened page first.
        running = showHolidayManagerDialog(item(QStringLiteral("page")), *session);
        ASSERT_TRUE(shows(QStringLiteral("holidayDownload")));
        model = qobject_cast<HolidayManagerDialogContent*>(
            item(QStringLiteral("holidayManager"))->property("model").value<QObject*>());
        // qobject_cast gives null for a wrong type. Failing fatally here keeps the test body from
        // running on a null model.
        ASSERT_NE(model, nullptr);
    }
    static QByteArray kPage() { return "Item { objectName: \"page\"; anchors.fill: parent }"; }
    // Reads the texts from the items on screen and not from the model, so the tests compare what
    // the user sees, row by row.
    QStringList shownNames() const
    {
        QStringList names;
        for (QQuickItem* label : all(QStringLiteral("holidayName"))) {
            names.append(label->property("text").toString());
        }
        return names;
    }

    std::shared_ptr<ScriptedHolidayDownload> download = std::make_shared<ScriptedHolidayDownload>();
    std::shared_ptr<HeldAdd> held = std::make_shared<HeldAdd>();
    Container* container = nullptr;
    std::optional<QCoro::Task<void>> running;
    HolidayManagerDialogContent* model = nullptr;
};

TEST_F(HolidayManagerDialogTest, AnEmptyYearOffersTheDownloadWhichFillsTheListAndHidingMovesARowToTheEnd)
{
    // Opened: the silent loading asked once for the viewed year, nothing downloaded yet.
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == HolidayManagerDialogContent::State::Empty; }));
    // Opening asks for the viewed year through the silent path.
    EXPECT_EQ(download->ensured, (QStringList{QStringLiteral("24/25")}));
    EXPECT_TRUE(download->downloads.isEmpty());
    EXPECT_EQ(model->emptyText(), QStringLiteral("Lade die Ferien deiner Region für 24/25 automatisch – oder trage "
                                                 "einzelne Ferientage von Hand ein."));
    ASSERT_TRUE(shows(QStringLiteral("holidayEmpty")));
    // The whole empty state fits its box: its call to action was once cut off below.
    QQuickItem* empty = item(QStringLiteral("holidayEmpty"));
    QQuickItem* box = empty->parentItem();
    QQuickItem* action = item(QStringLiteral("emptyStateAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isVisible());
    // implicitHeight is the room the content needs, height the room the box has; an item may draw
    // past its box without an error, so both are compared.
    EXPECT_GE(box->height(), empty->implicitHeight());
    // Moved into the box's coordinates, because the button sits deeper in the item tree and its
    // own x and y refer to another parent.
    const QRectF actionInBox = action->mapRectToItem(box, QRectF(0, 0, action->width(), action->height()));
    EXPECT_TRUE(QRectF(0, 0, box->width(), box->height()).contains(actionInBox))
        << actionInBox.y() << " + " << actionInBox.height() << " in " << box->height();

    test::click(item(QStringLiteral("holidayDownload")));
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == HolidayManagerDialogContent::State::List; }));
    ASSERT_TRUE(
        test::waitUntil([&] { return toastText() == QStringLiteral("Ferienkalender für 24/25 aktualisiert."); }));
    // Sorted by start, 3.10. before 28.10., the reverse of the order in which the script delivers
    // them.
    EXPECT_EQ(shownNames(), (QStringList{"<b>x</b>", "Herbstferien"}));
    for (QQuickItem* label : all(QStringLiteral("holidayName"))) {
        // The text property holds the raw string in either format, so the names alone can't show
        // whether the tags are interpreted.
        EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
    }

    // Hidden: last, struck through, with the restore button.
    ASSERT_TRUE(test::waitUntil([&] { return all(QStringLiteral("holidayAction_hide")).size() == 2; }));
    // The front button belongs to "<b>x</b>", the earlier date. Hiding it has to change the order,
    // which hiding the last row would not.
    test::click(all(QStringLiteral("holidayAction_hide")).front());
    ASSERT_TRUE(test::waitUntil([&] { return shownNames() == QStringList({"Herbstferien", "<b>x</b>"}); }));
    EXPECT_TRUE(all(QStringLiteral("holidayName")).back()->property("font").value<QFont>().strikeOut());
    EXPECT_EQ(all(QStringLiteral("holidayAction_restore")).size(), 1);
    // Row 1 is the last of the two; this role delivers the date text, prefixed for a hidden row.
    EXPECT_EQ(model->rows()->data(model->rows()->index(1), Qt::UserRole + 2).toString(),
              QStringLiteral("Ausgeblendet · 3.10.2024"));
}

TEST_F(HolidayManagerDialogTest, DownloadFailuresSayWhyAndAnEndedSessionSaysNothing)
{
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == HolidayManagerDialogContent::State::Empty; }));
    // The last case expects the progress text: an ended session brings no message of its own, so
    // the toast from the start of the download is still the latest.
    const std::pair<HolidaySyncOutcome, QString> cases[] = {
        {HolidaySyncOutcome::unauthorized, QStringLiteral("Sitzung abgelaufen – bitte neu anmelden.")},
        {HolidaySyncOutcome::serviceUnavailable,
         QStringLiteral("Ferien-Dienst momentan nicht erreichbar. Bitte später erneut versuchen.")},
        {HolidaySyncOutcome::unknownRegion,
         QStringLiteral("Für diese Region liegen keine Ferien vor. Trage sie bei Bedarf von Hand ein.")},
        {HolidaySyncOutcome::networkError, QStringLiteral("Fehler beim Laden. Bitte Internetverbindung prüfen.")},
        {HolidaySyncOutcome::readonly, readonlyWriteNotice},
        {HolidaySyncOutcome::sessionEnded, QStringLiteral("Lade Ferien für 24/25…")},
    };
    for (const auto& [outcome, text] : cases) {
        SCOPED_TRACE(toString(outcome).toStdString());
        download->outcome = outcome;
        // The button is off while a download runs, and a click on a disabled button starts
        // nothing.
        ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("holidayDownload"))->isEnabled(); }));
        const qsizetype before = download->downloads.size();
        test::click(item(QStringLiteral("holidayDownload")));
        // Waits for the start before waiting for the end. Without this step the next wait could
        // pass at once, on a button that has not been switched off yet.
        ASSERT_TRUE(test::waitUntil([&] { return download->downloads.size() == before + 1; }));
        ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("holidayDownload"))->isEnabled(); }));
        EXPECT_EQ(toastText(), text);
    }
    // None of the six outcomes wrote a row.
    EXPECT_EQ(model->state(), HolidayManagerDialogContent::State::Empty);
}

TEST_F(HolidayManagerDialogTest, AddingKeepsTheFormWhileBusyOrFailedAndDeletingAsksFirst)
{
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == HolidayManagerDialogContent::State::Empty; }));
    test::click(item(QStringLiteral("holidayAdd")));
    ASSERT_TRUE(shows(QStringLiteral("holidayAddSave")));
    auto* form =
        qobject_cast<HolidayAddModel*>(item(QStringLiteral("holidayAddForm"))->property("model").value<QObject*>());
    ASSERT_NE(form, nullptr);
    // The escape is a no-break space, which an ordinary space would not equal.
    EXPECT_EQ(item(QStringLiteral("holidayNameHint"))->property("text").toString(),
              QStringLiteral("z.\u00a0B. Pädagogischer Tag"));
    EXPECT_EQ(form->spanText(), QStringLiteral("Zeitraum wählen"));
    // Blanks only, or no span: "Speichern" stays off.
    form->setName(QStringLiteral("   "));
    // The span is valid now, so the name of three blanks is what keeps saving off.
    form->setSpan(DaySpan(day(2024, 11, 8), day(2024, 11, 8)));
    EXPECT_FALSE(item(QStringLiteral("holidayAddSave"))->isEnabled());
    form->setName(QStringLiteral(" Pädagogischer Tag "));
    // The form writes both ends and leading zeros even for one day, unlike the list, where the
    // same day would read 8.11.2024.
    EXPECT_EQ(form->spanText(), QStringLiteral("08.11.2024 – 08.11.2024"));
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("holidayAddSave"))->isEnabled(); }));

    // Busy: the button is off while the add runs and on again after; the form stays.
    held->hold = true;
    test::click(item(QStringLiteral("holidayAddSave")));
    ASSERT_TRUE(test::waitUntil([&] { return held->adds == 1; }));
    EXPECT_FALSE(item(QStringLiteral("holidayAddSave"))->isEnabled());
    // A second add, past the form and straight to the commands, while the first is held. It is
    // answered with WriteBusy and does not queue; in the held store it would wait for hold as
    // well.
    auto other = container->read(holidaysCapabilityProvider)
                     .commands->addHoliday(QStringLiteral("Zweiter"), DaySpan(day(2024, 11, 9), day(2024, 11, 9)),
                                           QStringLiteral("24/25"));
    EXPECT_TRUE(std::holds_alternative<WriteBusy>(test::waitFor(std::move(other))));
    // No event loop runs between these two assignments, so the held add wakes up to find the error
    // set and the wait over.
    held->error = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    held->hold = false;
    // Failed: the failure toast; name and span are kept.
    ASSERT_TRUE(test::waitUntil([&] { return toastText() == QStringLiteral("Speichern fehlgeschlagen."); }));
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("holidayAddSave"))->isEnabled(); }));
    // Kept with its outer blanks, exactly as typed; the saved row further down shows the name
    // trimmed.
    EXPECT_EQ(form->name(), QStringLiteral(" Pädagogischer Tag "));
    EXPECT_EQ(form->span(), DaySpan(day(2024, 11, 8), day(2024, 11, 8)));

    // Through: closed, announced, listed with its chip.
    held->error = nullptr;
    // The same form is sent again without new input, which works because the failure kept its name
    // and span.
    test::click(item(QStringLiteral("holidayAddSave")));
    ASSERT_TRUE(gone(QStringLiteral("holidayAddSave")));
    EXPECT_EQ(toastText(), QStringLiteral("Ferientag hinzugefügt."));
    ASSERT_TRUE(test::waitUntil([&] { return shownNames() == QStringList({"Pädagogischer Tag"}); }));
    EXPECT_EQ(item(QStringLiteral("holidayManualChip"))->property("text").toString(), QStringLiteral("manuell"));
    // The chip's item exists in the row but is invisible, as a hand-entered day has no type.
    EXPECT_FALSE(item(QStringLiteral("holidayTypeChip"))->isVisible());

    // Cancelling the question deletes nothing; confirming deletes.
    ASSERT_TRUE(test::waitUntil([&] {
        // The row may not be built yet, or its button may still be off after the save, so both are
        // part of the wait.
        QQuickItem* remove = item(QStringLiteral("holidayAction_delete"));
        return remove != nullptr && remove->isEnabled();
    }));
    test::click(item(QStringLiteral("holidayAction_delete")));
    ASSERT_TRUE(shows(QStringLiteral("dialogCancel")));
    test::click(item(QStringLiteral("dialogCancel")));
    ASSERT_TRUE(gone(QStringLiteral("dialogCancel")));
    EXPECT_EQ(shownNames(), QStringList({"Pädagogischer Tag"}));
    // The button has to come back after a cancelled question, or the second click would be lost.
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("holidayAction_delete"))->isEnabled(); }));
    test::click(item(QStringLiteral("holidayAction_delete")));
    ASSERT_TRUE(shows(QStringLiteral("dialogConfirm")));
    test::click(item(QStringLiteral("dialogConfirm")));
    // The deleted day was the year's single row, so the list falls back to the empty state.
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == HolidayManagerDialogContent::State::Empty; }));
}

TEST_F(HolidayManagerDialogTest, AnotherYearReloadsTheListAndLoadsSilently)
{
    ASSERT_TRUE(test::waitUntil([&] { return model->state() == HolidayManagerDialogContent::State::Empty; }));
    model->chooseYear(QStringLiteral("23/24"));
    EXPECT_EQ(model->label(), QStringLiteral("23/24"));
    // The choice goes to the shared provider too, not just to the dialog's own label.
    EXPECT_EQ(container->read(configYearProvider), QStringLiteral("23/24"));
    // The first entry is 24/25 from opening the dialog, the second comes from the change of year.
    ASSERT_TRUE(test::waitUntil([&] { return download->ensured.size() == 2; }));
    EXPECT_EQ(download->ensured.last(), QStringLiteral("23/24"));
    EXPECT_TRUE(model->years().contains(QStringLiteral("23/24")));
    QStringList sorted = model->years();
    // Newest first. Comparing as text is enough for these labels: "24/25" is greater than "23/24".
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    EXPECT_EQ(model->years(), sorted);
}

}  // namespace
}  // namespace sorvantik
