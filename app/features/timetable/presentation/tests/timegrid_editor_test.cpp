/*
 * Tests the period grid editor without a window, from the inside out: its German texts, the model
 * of draft rows, and the content object that turns this model into row texts, fault lines and
 * button states. A draft row holds two optional times, so unreadable input leaves a row with a
 * missing time instead of dropping the row, and saving stays blocked until each row is sound. The
 * content tests change fields by row and then read the row looks together with the blocker,
 * summary or note line. Row indexes count from 0, while the periods named in the texts count from
 * 1.
 */
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_content.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_editor_model.h"
#include "app/features/timetable/presentation/timegrid_editor/timegrid_texts.h"

#include "tests/support/wait_for.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

ClockTime t(int hour, int minute)
{
    return ClockTime::of(hour, minute);
}

// The timestamp is left at its default, as no check here depends on it.
TimegridUnitEntity unit(int period, ClockTime start, ClockTime end)
{
    return TimegridUnitEntity{period, start, end, Instant()};
}

// Builds complete rows only; a case with a missing time writes out the TimegridDraftRow itself.
TimegridDraftRow row(ClockTime start, ClockTime end)
{
    return TimegridDraftRow{start, end};
}

TEST(TimegridTextsTest, EveryFaultHasItsSentence)
{
    // Faults of a row are wrapped in TimegridRowFault first, while the empty grid belongs to no
    // row and converts directly. Each number is the period at fault; the overlap text works out
    // the one before it, so 3 also names period 2.
    const QList<std::pair<TimegridFault, QString>> cases{
        {TimegridRowFault(TimegridOverlapsPrevious{3}), "3. Stunde: überlappt die 2. Stunde."},
        {TimegridRowFault(TimegridStartsAtMidnight{1}), "1. Stunde: 00:00 ist kein Stundenbeginn."},
        {TimegridRowFault(TimegridEndNotAfterStart{4}), "4. Stunde: Das Ende liegt nicht nach dem Beginn."},
        {TimegridRowFault(TimegridRowIncomplete{2}),
         QStringLiteral("2. Stunde: Beginn und Ende als Uhrzeit angeben (z.\u00a0B. 8:05).")},
        {TimegridRowFault(TimegridRowBeyondDay{30}), "30. Stunde: So viele Stunden hat kein Tag."},
        {TimegridRowFault(TimegridRowNotPositive{0}), "0. Stunde: Ein Raster zählt ab der 1. Stunde."},
        {TimegridEmpty{}, "Mindestens eine Stunde."},
    };
    for (const auto& [fault, text] : cases) {
        // The fault's own name is added to the failure message, since the texts alone may not tell
        // which case broke.
        EXPECT_EQ(timegridFaultText(fault), text) << toString(fault).toStdString();
    }
    EXPECT_EQ(breakText(0), QStringLiteral("ohne Pause"));
    EXPECT_EQ(breakText(10), QStringLiteral("10 min Pause"));
    EXPECT_EQ(addRowBlockedText(DayEnded{45}),
              QStringLiteral("Der Tag ist zu Ende – 45 Minuten mehr lägen nach Mitternacht."));
    // No text at all, rather than an empty one, means that nothing blocks adding.
    EXPECT_EQ(addRowBlockedText(AddRowPossible{}), std::nullopt);
    EXPECT_EQ(timegridResetText(), QStringLiteral("Das eigene Stundenraster wird gelöscht. Es gilt dann wieder die "
                                                  "Vorgabe: Beginn 07:30 Uhr, 45 Minuten je Stunde."));
}

// The span runs from the earliest start to the latest end, whatever the order of the list. Here
// 07:55 comes from the second entry for period 2, not from period 1, and 10:45 from period 4,
// which is listed first.
TEST(TimegridTextsTest, TheTileSummarisesTheDefaultOrTheStoredPeriods)
{
    EXPECT_EQ(timegridTileSummary({}), QStringLiteral("Vorgabe: ab 07:30 Uhr, 45 Minuten je Stunde"));
    // Periods 1, 2 and 4 in no order, period 2 twice: three periods from the earliest start.
    EXPECT_EQ(timegridTileSummary({unit(4, t(10, 0), t(10, 45)), unit(1, t(8, 0), t(8, 45)),
                                   unit(2, t(8, 50), t(9, 35)), unit(2, t(7, 55), t(9, 0))}),
              QStringLiteral("3 Stunden · 07:55 – 10:45"));
}

TEST(TimegridEditorModelTest, WithoutStoredPeriodsTheEditorStartsFromTheEightDefaultRows)
{
    std::unique_ptr<TimegridEditorModel> model(TimegridEditorModel::fromUnits({}));
    const QList<TimegridDraftRow> rows = model->rows();
    ASSERT_EQ(rows.size(), 8);
    EXPECT_EQ(rows.first(), row(t(7, 30), t(8, 15)));
    // Eight periods of 45 minutes and seven breaks of 10 make 430 minutes, which leads from 07:30
    // to the 14:40 in the summary below.
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].end->minutes() - rows[i].start->minutes(), 45);
        EXPECT_EQ(model->breakBefore(i), i == 0 ? std::nullopt : std::optional<int>(10));
    }
    // An index just past the last row is allowed and has no break, like the first row.
    EXPECT_EQ(model->breakBefore(8), std::nullopt);
    // The grid is optional and is dereferenced on the next line, so the test must stop here if it
    // is missing.
    ASSERT_TRUE(model->grid().has_value());
    EXPECT_EQ(timegridSummaryLine(*model->grid()), QStringLiteral("8 Stunden · 07:30 – 14:40"));
}

TEST(TimegridEditorModelTest, TypedTimesReadOnlyInTheTeachersFormats)
{
    // Without a separator the last two digits are the minutes, so "805" reads as 8:05. Minutes
    // need two digits, which rules out "8:5", and values past 23:59 are refused.
    const QList<std::pair<QString, std::optional<ClockTime>>> cases{
        {"805", t(8, 5)},     {"8.05", t(8, 5)},       {"8:05", t(8, 5)},     {"0805", t(8, 5)},
        {"23:59", t(23, 59)}, {"24:00", std::nullopt}, {"8:5", std::nullopt}, {"8:60", std::nullopt},
        {"", std::nullopt},   {"acht", std::nullopt},
    };
    // One model serves all cases in turn. "24:00" comes right after "23:59", so its empty result
    // shows that unreadable text clears the earlier time instead of keeping it.
    TimegridEditorModel model({row(t(8, 0), t(8, 45))});
    for (const auto& [text, expected] : cases) {
        model.setRowStart(0, text);
        // Start and end become equal here. The rows take the times as typed; whether they make
        // sense together is judged apart from the reading.
        model.setRowEnd(0, text);
        EXPECT_EQ(model.rows().first().start, expected) << text.toStdString();
        EXPECT_EQ(model.rows().first().end, expected) << text.toStdString();
    }
}

// The new row takes its length from the last row and its break from the gap between the last two:
// after 8:45 and 8:50–9:35 the gap is 5 minutes and the length 45, which gives 9:40–10:25. With a
// single row or an overlap the break is 5 minutes. In the overlap case the length is 45 minutes,
// from the last row, not the 60 of the first.
TEST(TimegridEditorModelTest, ANewRowKeepsTheRhythmOfTheLastTwoRows)
{
    struct Case
    {
        const char* name;
        QList<TimegridDraftRow> rows;
        AddRowVerdict verdict;
    };
    // For 23:00–23:45 the next row would end at 24:35, so the day has ended; for 22:00–22:55 it
    // ends at 23:55 and still fits. Where no usable last row exists, adding stays possible but the
    // verdict carries no times, so the new row comes in empty.
    const QList<Case> cases{
        {"same length and break",
         {row(t(8, 0), t(8, 45)), row(t(8, 50), t(9, 35))},
         AddRowPossible{row(t(9, 40), t(10, 25))}},
        {"touching periods keep no break",
         {row(t(8, 0), t(8, 45)), row(t(8, 45), t(9, 30))},
         AddRowPossible{row(t(9, 30), t(10, 15))}},
        {"an overlap falls back to 5 minutes",
         {row(t(8, 0), t(9, 0)), row(t(8, 30), t(9, 15))},
         AddRowPossible{row(t(9, 20), t(10, 5))}},
        {"one row: 5 minutes", {row(t(8, 0), t(8, 45))}, AddRowPossible{row(t(8, 50), t(9, 35))}},
        {"past midnight", {row(t(23, 0), t(23, 45))}, DayEnded{45}},
        {"ending just before midnight", {row(t(22, 0), t(22, 55))}, AddRowPossible{row(t(23, 0), t(23, 55))}},
        {"no rows", {}, AddRowPossible{}},
        {"last row incomplete", {row(t(8, 0), t(8, 45)), TimegridDraftRow{t(9, 0), std::nullopt}}, AddRowPossible{}},
        {"last row backwards", {row(t(9, 0), t(8, 0))}, AddRowPossible{}},
    };
    for (const Case& c : cases) {
        TimegridEditorModel model(c.rows);
        EXPECT_EQ(model.addRowVerdict(), c.verdict) << c.name;
    }
}

TEST(TimegridEditorModelTest, EveryChangeNotifiesOnceAndAnEndedDayAddsNothing)
{
    TimegridEditorModel model({row(t(8, 0), t(8, 45)), row(t(22, 0), t(23, 0))});
    // The spy is attached after the model is built, so only the calls below are counted.
    QSignalSpy changes(&model, &TimegridEditorModel::changed);
    model.setRowStart(0, QStringLiteral("8:05"));
    model.setRowEnd(0, QStringLiteral("x"));
    model.removeRow(0);
    // Unreadable text counts as a change too, because it clears the end time.
    EXPECT_EQ(changes.count(), 3);
    // Only 22:00–23:00 is left, and a further hour after a break of 5 minutes would end at 00:05.
    // The call therefore adds no row and sends no signal.
    model.addRow();
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(model.rows().size(), 1);
    model.replaceWith({unit(1, t(8, 0), t(8, 45))});
    model.addRow();
    // One signal for the whole replacement and one for the added row bring the count from 3 to 5.
    EXPECT_EQ(changes.count(), 5);
    EXPECT_EQ(model.rows().size(), 2);
}

// The editor's content without a window: rows, fields and the lines around them.
class TimegridEditorContentTest : public ::testing::Test
{
protected:
    // Whether units are passed also tells the content if a stored grid exists, and that decides
    // whether a reset is offered. The write callbacks stay empty, so tests on this fixture must
    // not save or reset.
    std::unique_ptr<TimegridEditorContent> open(const std::vector<TimegridUnitEntity>& units,
                                                TimegridOrigin origin = TimegridOwn{}, bool owned = false)
    {
        return std::make_unique<TimegridEditorContent>(TimegridEditorModel::fromUnits(units), std::move(origin), owned,
                                                       !units.empty(), TimegridEditorContent::Writes{}, nullptr);
    }
    // Taking a pointer to member lets one helper read any text field of the row looks, top to
    // bottom.
    static QStringList column(TimegridEditorContent& content, QString TimegridRowLook::*member)
    {
        QStringList values;
        for (const TimegridRowLook& look : content.rowsModel()->rows()) {
            values.append(look.*member);
        }
        return values;
    }
};

TEST_F(TimegridEditorContentTest, AMissingStoredPeriodIsAnEmptyRowThatBlocksSaving)
{
    auto content = open({unit(1, t(8, 0), t(8, 45)), unit(2, t(8, 50), t(9, 35)), unit(4, t(10, 30), t(11, 15))});
    const QList<TimegridRowLook>& rows = content->rowsModel()->rows();
    // Units 1, 2 and 4 give four rows: the gap at period 3 is kept as a row, so period 4 does not
    // slip up to third place.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[2].startMissing && rows[2].endMissing);
    EXPECT_EQ(rows[2].startText, QString());
    // The fields already say what is missing: no fault line below the row.
    EXPECT_EQ(column(*content, &TimegridRowLook::faultText), (QStringList{"", "", "", ""}));
    // A break needs the end above and the start below. Rows 3 and 4 each lack one of them because
    // of the gap, so only the 5 minutes from 8:45 to 8:50 are shown.
    EXPECT_EQ(column(*content, &TimegridRowLook::breakText), (QStringList{"", "5 min Pause", "", ""}));
    EXPECT_EQ(content->blockerText(), QStringLiteral("Eine Stunde mit Befund – Speichern, sobald sie steht."));
    EXPECT_FALSE(content->canSave());
    // Resetting depends on the stored grid and not on the draft, so it stays open while saving is
    // blocked.
    EXPECT_TRUE(content->canReset());
    EXPECT_EQ(content->summaryText(), QString());
}

TEST_F(TimegridEditorContentTest, FindingsShowBelowTheirRowsAndTheBlockerCountsThem)
{
    auto content = open({});
    EXPECT_FALSE(content->canReset());
    EXPECT_TRUE(content->canSave());
    // The default rows begin 7:30–8:15, 8:25–9:10 and 9:20–10:05. An end at 7:00 lies before its
    // own start, and a start at 9:00 lies before the 9:10 above it, so two separate rows are at
    // fault.
    content->setEndText(0, QStringLiteral("7:00"));
    content->setStartText(2, QStringLiteral("9:00"));
    EXPECT_EQ(column(*content, &TimegridRowLook::faultText).mid(0, 4),
              (QStringList{"1. Stunde: Das Ende liegt nicht nach dem Beginn.", "",
                           "3. Stunde: überlappt die 2. Stunde.", ""}));
    EXPECT_EQ(content->blockerText(), QStringLiteral("2 Stunden mit Befund – Speichern, sobald alle stehen."));
    EXPECT_FALSE(content->canSave());
    // Touching periods show that there is no break.
    content->setStartText(2, QStringLiteral("09:10"));
    // 8:25 is the start of the second row and 9:10 was its end, so both gaps shrink to zero. That
    // is allowed and clears both findings.
    content->setEndText(0, QStringLiteral("08:25"));
    EXPECT_EQ(column(*content, &TimegridRowLook::breakText).mid(0, 3), (QStringList{"", "ohne Pause", "ohne Pause"}));
    EXPECT_TRUE(content->canSave());
}

TEST_F(TimegridEditorContentTest, RemovingEveryRowLeavesOneBlockerAndAddingBringsAnEmptyRow)
{
    auto content = open({unit(1, t(8, 0), t(8, 45)), unit(2, t(8, 50), t(9, 35))});
    content->removeRow(0);
    // Index 0 again, because the second row moved up when the first one went.
    content->removeRow(0);
    EXPECT_EQ(content->rowsModel()->rowCount(), 0);
    EXPECT_EQ(content->blockerText(), QStringLiteral("Mindestens eine Stunde."));
    EXPECT_FALSE(content->canSave());
    ASSERT_TRUE(content->canAddRow());
    content->addRow();
    ASSERT_EQ(content->rowsModel()->rowCount(), 1);
    // With no row to continue from, the new one has no times. The blocker changes from the missing
    // period to the unfinished row, so saving is still not possible.
    EXPECT_TRUE(content->rowsModel()->rows().first().startMissing);
    EXPECT_EQ(content->blockerText(), QStringLiteral("Eine Stunde mit Befund – Speichern, sobald sie steht."));
}

TEST_F(TimegridEditorContentTest, AFullDayDisablesAddingAndSaysWhy)
{
    auto content = open({unit(1, t(23, 0), t(23, 45))});
    EXPECT_FALSE(content->canAddRow());
    EXPECT_EQ(content->addRowBlocked(),
              QStringLiteral("Der Tag ist zu Ende – 45 Minuten mehr lägen nach Mitternacht."));
    // Called although adding is disabled, to show that the content itself refuses and does not
    // rely on the button.
    content->addRow();
    EXPECT_EQ(content->rowsModel()->rowCount(), 1);
}

// The fields belong to positions: typing never gives a field a new text, and a removal moves up
// only what parsed.
TEST_F(TimegridEditorContentTest, FieldTextsStayWhileTypingAndMoveUpOnlyAsFarAsTheyParsed)
{
    auto content = open({unit(1, t(8, 0), t(8, 45)), unit(2, t(8, 50), t(9, 35)), unit(3, t(9, 40), t(10, 25))});
    QSignalSpy changed(content->rowsModel(), &QAbstractItemModel::dataChanged);
    content->setStartText(1, QStringLiteral("8:5"));
    // Refers to the list inside the rows model, so the later checks see each change without
    // fetching it again.
    const QList<TimegridRowLook>& rows = content->rowsModel()->rows();
    EXPECT_EQ(rows[1].startText, QStringLiteral("8:5"));
    // Typing leaves the revision at 0, whereas the removal further down, which gives the positions
    // new texts, raises it to 1.
    EXPECT_EQ(rows[1].revision, 0);
    EXPECT_TRUE(rows[1].startMissing);
    content->setStartText(2, QStringLiteral("940"));
    // "940" is understood but stays as typed; rewriting it to "09:40" at once would change the
    // text under the teacher's cursor.
    EXPECT_EQ(rows[2].startText, QStringLiteral("940"));
    EXPECT_FALSE(rows[2].startMissing);

    content->removeRow(0);
    ASSERT_EQ(rows.size(), 2);
    // The unfinished "8:5" moves up empty; the typed "940" moves up as the time it read as.
    EXPECT_EQ(rows[0].startText, QString());
    // Position 0 now holds the former second row: its start never parsed and is empty, while its
    // end was untouched and moves along.
    EXPECT_EQ(rows[0].endText, QStringLiteral("09:35"));
    EXPECT_EQ(rows[1].startText, QStringLiteral("09:40"));
    EXPECT_EQ(rows[0].revision, 1);
    EXPECT_EQ(rows[1].revision, 1);
    // Numbers follow the position, so the rows count from 1 again after a removal.
    EXPECT_EQ(column(*content, &TimegridRowLook::number), (QStringList{"1.", "2."}));
    EXPECT_GT(changed.count(), 0);
}

TEST_F(TimegridEditorContentTest, TheOriginLineFollowsTheOriginAndTheOwnedFlag)
{
    // Carries no fetch function, as only the kind of origin matters for the line.
    const TimegridOrigin fetchable = TimegridFetchable{};
    struct Case
    {
        TimegridOrigin origin;
        bool owned;
        const char* text;
    };
    // The text depends on both values, while fetchable() depends on the kind of origin alone. A
    // grid that is neither linked nor marked as owned gets an empty line.
    for (const Case& c : {Case{fetchable, true, "Deine Zeiten. WebUntis überschreibt sie nicht mehr."},
                          Case{fetchable, false, "Aus WebUntis. Änderst du die Zeiten, gehören sie dir."},
                          Case{TimegridOwn{}, true, "Aus WebUntis übernommen. Ohne Verknüpfung pflegst du sie selbst."},
                          Case{TimegridOwn{}, false, ""}}) {
        auto content = open({}, c.origin, c.owned);
        EXPECT_EQ(content->originText(), QString::fromUtf8(c.text));
        EXPECT_EQ(content->fetchable(), std::holds_alternative<TimegridFetchable>(c.origin));
    }
}

TEST_F(TimegridEditorContentTest, ADeclinedFetchKeepsTheRowsAndAFetchedGridReplacesThem)
{
    TimegridFetchOutcome answer = TimegridFetchDeclined{QStringLiteral("WebUntis ist nicht verbunden.")};
    int fetches = 0;
    TimegridFetchable origin;
    // The captures are references, so changing answer later changes what the next fetch returns.
    // They live in the closure and not in the coroutine, so the closure must outlast each fetch;
    // the copy held by the content does, because each fetch is awaited.
    origin.fetch = [&]() -> QCoro::Task<TimegridFetchOutcome> {
        ++fetches;
        co_return answer;
    };
    auto content = open({unit(1, t(8, 0), t(8, 45))}, origin, true);
    // An unfinished text shows best that a declined fetch leaves the fields alone: rebuilding the
    // rows would lose it.
    content->setStartText(0, QStringLiteral("8:1"));
    test::waitFor(content->runFetch());
    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(content->note(), QStringLiteral("WebUntis ist nicht verbunden."));
    EXPECT_FALSE(content->busy());
    EXPECT_TRUE(content->owned());
    EXPECT_EQ(content->rowsModel()->rows().first().startText, QStringLiteral("8:1"));
    // The generation goes up only with the fetched grid below, not with the attempt.
    EXPECT_EQ(content->generation(), 0);

    answer = TimegridFetched{makeTimegridUnitList({unit(1, t(7, 45), t(8, 30)), unit(2, t(8, 35), t(9, 20))}),
                             QStringLiteral("1 Raster-Einheit mit Befund.")};
    test::waitFor(content->runFetch());
    // The note joins a fixed sentence with the remark that came with the outcome.
    EXPECT_EQ(content->note(), QStringLiteral("Zeiten aus WebUntis übernommen. 1 Raster-Einheit mit Befund."));
    // Fetched times replace the teacher's own, so the owned mark falls and the origin line changes
    // with it.
    EXPECT_FALSE(content->owned());
    EXPECT_EQ(content->originText(), QStringLiteral("Aus WebUntis. Änderst du die Zeiten, gehören sie dir."));
    EXPECT_EQ(content->generation(), 1);
    EXPECT_EQ(column(*content, &TimegridRowLook::startText), (QStringList{"07:45", "08:35"}));
    EXPECT_EQ(content->model().rows().last(), row(t(8, 35), t(9, 20)));
}

}  // namespace
}  // namespace sorvantik
