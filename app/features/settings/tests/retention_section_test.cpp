/*
 * Tests the settings' retention section on three levels: the rows that mirror stored settings, the
 * choice dialog opened from the mode row, and the model behind that choice. The first two use the
 * real page and database and poll, because stored values reach the page with a delay. The model
 * test replaces the search with one that waits at a gate, so that the test decides in which order
 * results arrive. Together they hold to one rule: a pick changes the preview at once but reaches
 * the settings only when it is applied.
 */
#include "app/core/time/time_providers.h"
#include "app/features/settings/retention/retention_choice_dialog.h"
#include "app/features/settings/retention/retention_section_model.h"
#include "app/features/settings/retention/retention_texts.h"
#include "app/features/settings/tests/retention_screens_fixture.h"
#include "packages/retention/i_retention_queries.h"

#include <QCoroFuture>
#include <QPromise>

namespace sorvantik {
namespace {

using RetentionSectionTest = test::RetentionScreensTest;

TEST_F(RetentionSectionTest, TheRowsFollowTheStoredModeAnnouncementAndLastPurge)
{
    const QString announcement =
        RetentionAnnouncement{CalendarDay::of(2025, 3, 29), QStringLiteral("19/20"), QStringLiteral("auto:3")}.toJson();
    // The numbers are classes, pupils, grades, holidays, school-year settings and timetable
    // lessons, in the order the subtitle check below confirms; the final 0 is left out of that
    // text.
    const QString trace =
        RetentionTrace{CalendarDay::of(2024, 8, 20), QStringLiteral("18/19"), 2, 51, 730, 14, 2, 0}.toJson();
    struct Case
    {
        const char* mode;
        QString announcement;
        QString trace;
        QString subtitle;
        bool announced;
    };
    // The announcement shows for auto:5 although it was made under auto:3, and hides for ask and
    // never. The trace shows whenever one is stored, even when the mode is never.
    const Case cases[] = {
        {"ask:4", QString(), QString(), QStringLiteral("Nach 4 Jahren nachfragen"), false},
        // Only while deleting automatically, and then for any stored announcement.
        {"ask:3", announcement, QString(), QStringLiteral("Nach 3 Jahren nachfragen"), false},
        {"auto:5", announcement, trace, QStringLiteral("Nach 5 Jahren automatisch löschen"), true},
        {"never", announcement, trace, QStringLiteral("Nie löschen"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Every case writes all three settings, so nothing carries over from the case before.
        save(QStringLiteral("retention_mode"), QString::fromLatin1(c.mode));
        save(QStringLiteral("retention_announcement"), c.announcement);
        save(QStringLiteral("retention_last_purge"), c.trace);
        QQuickItem* modeRow = item(QStringLiteral("retentionModeRow"));
        QQuickItem* announced = item(QStringLiteral("retentionAnnouncedRow"));
        QQuickItem* traced = item(QStringLiteral("retentionTraceRow"));
        // The three settings arrive one by one: wait for the last of them.
        test::waitUntil([&] {
            return modeRow->property("subtitle").toString() == c.subtitle && announced->isVisible() == c.announced
                   && traced->isVisible() == !c.trace.isEmpty();
        });
        // The result of the wait is not used: if it runs out, these separate checks tell which
        // property differs.
        EXPECT_EQ(modeRow->property("subtitle").toString(), c.subtitle);
        EXPECT_EQ(modeRow->property("text"), QStringLiteral("Alte Schuljahre aufbewahren"));
        EXPECT_EQ(announced->isVisible(), c.announced);
        if (c.announced) {
            EXPECT_EQ(announced->property("title"), QStringLiteral("Löschung angekündigt"));
            EXPECT_EQ(announced->property("subtitle"), QStringLiteral("ab 29.03.2025"));
        }
        EXPECT_EQ(traced->isVisible(), !c.trace.isEmpty());
        if (!c.trace.isEmpty()) {
            EXPECT_EQ(traced->property("title"), QStringLiteral("Zuletzt gelöscht"));
            EXPECT_EQ(traced->property("subtitle"),
                      QStringLiteral("20.08.2024 – Schuljahr 18/19 und älter (2 Klassen, 51 Lernende, 730 Noten, "
                                     "Leistungsnachweise, Anwesenheiten und Ereignisse, Checklisten und Sitzpläne, "
                                     "Stundenplan-Serien, 14 Ferientage, 2 Schuljahres-Einstellungen)"));
        }
    }
}

TEST_F(RetentionSectionTest, TheChoiceMarksTheSelectedPeriodAndStoresItOnlyOnUebernehmen)
{
    // Collects the labels of all options with a visible check mark, so a second mark left behind
    // by mistake would show up as an extra entry.
    const auto checked = [&] {
        QStringList labels;
        for (int i = 0; i < 6; ++i) {
            QQuickItem* option = item(QStringLiteral("retentionOption%1").arg(i));
            if (option != nullptr && test::findItem(option, QStringLiteral("retentionOptionCheck"))->isVisible()) {
                labels.append(option->property("text").toString());
            }
        }
        return labels;
    };
    const auto preview = [&] { return text("retentionPreviewText"); };
    // A stored period that is none of the five: its subtitle, no check mark.
    save(QStringLiteral("retention_mode"), QStringLiteral("ask:4"));
    // The row has to know the stored period before it is clicked, or the dialog could open with an
    // older one.
    ASSERT_TRUE(test::waitUntil([&] {
        return item(QStringLiteral("retentionModeRow"))->property("subtitle")
               == QStringLiteral("Nach 4 Jahren nachfragen");
    }));
    test::click(item(QStringLiteral("retentionModeRow")));
    ASSERT_TRUE(shows(QStringLiteral("retentionChoiceApply")));
    EXPECT_TRUE(titled(QStringLiteral("Alte Schuljahre aufbewahren")));
    // Fixes which index means which period: 0 is never, 1 to 5 are 3, 5, 6, 8 and 10 years. The
    // clicks below rely on it.
    QStringList labels;
    for (int i = 0; i < 6; ++i) {
        labels.append(item(QStringLiteral("retentionOption%1").arg(i))->property("text").toString());
    }
    EXPECT_EQ(labels, (QStringList{"Nie löschen", "Nach 3 Jahren", "Nach 5 Jahren", "Nach 6 Jahren", "Nach 8 Jahren",
                                   "Nach 10 Jahren"}));
    EXPECT_EQ(checked(), QStringList());
    // The first preview: 19/20 ended more than 4 years ago.
    ASSERT_TRUE(test::waitUntil([&] { return preview().startsWith(QStringLiteral("Damit wird 1 Schuljahr")); }))
        << preview().toStdString();
    // The period of 4 years is previewed although no option stands for it. A year that ended in
    // summer 2020 passed that mark in 2024.
    EXPECT_TRUE(item(QStringLiteral("retentionPreviewNote"))->isVisible());
    EXPECT_FALSE(item(QStringLiteral("retentionAutomatic"))->property("checked").toBool());

    // "Nie löschen": no switch, no note; nothing is due.
    test::click(item(QStringLiteral("retentionOption0")));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Nie löschen")});
    EXPECT_FALSE(item(QStringLiteral("retentionAutomatic"))->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return preview() == QStringLiteral("Es wird nichts automatisch gelöscht."); }));
    EXPECT_FALSE(item(QStringLiteral("retentionPreviewNote"))->isVisible());

    // 10 years, then automatic: nothing is due that long.
    test::click(item(QStringLiteral("retentionOption5")));
    // The switch was hidden while never was picked, so it has to be visible again before it can be
    // clicked.
    ASSERT_TRUE(shows(QStringLiteral("retentionAutomatic")));
    test::click(item(QStringLiteral("retentionAutomatic")));
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Nach 10 Jahren")});
    EXPECT_TRUE(item(QStringLiteral("retentionAutomatic"))->property("checked").toBool());
    // With 10 years, 19/20 does not become due before 2030.
    ASSERT_TRUE(test::waitUntil([&] { return preview() == QStringLiteral("Damit ist derzeit nichts löschreif."); }));
    // Another period keeps the switch.
    test::click(item(QStringLiteral("retentionOption2")));
    EXPECT_TRUE(item(QStringLiteral("retentionAutomatic"))->property("checked").toBool());
    // Three picks and the switch have been used by now, yet the stored mode is the one from before
    // the dialog.
    EXPECT_EQ(stored(QStringLiteral("retention_mode")), QStringLiteral("ask:4"));

    test::click(item(QStringLiteral("retentionChoiceApply")));
    ASSERT_TRUE(gone(QStringLiteral("retentionChoiceApply")));
    // Option 2 gives the 5 years and the switch, still on from the 10-year pick, gives the
    // automatic part.
    EXPECT_EQ(stored(QStringLiteral("retention_mode")), QStringLiteral("auto:5"));
    EXPECT_TRUE(test::waitUntil([&] {
        return item(QStringLiteral("retentionModeRow"))->property("subtitle")
               == QStringLiteral("Nach 5 Jahren automatisch löschen");
    }));

    // "Abbrechen" stores nothing.
    test::click(item(QStringLiteral("retentionModeRow")));
    ASSERT_TRUE(shows(QStringLiteral("retentionChoiceCancel")));
    // The reopened dialog starts from the stored mode, so the applied period is now marked.
    EXPECT_EQ(checked(), QStringList{QStringLiteral("Nach 5 Jahren")});
    test::click(item(QStringLiteral("retentionOption0")));
    test::click(item(QStringLiteral("retentionChoiceCancel")));
    ASSERT_TRUE(gone(QStringLiteral("retentionChoiceCancel")));
    EXPECT_EQ(stored(QStringLiteral("retention_mode")), QStringLiteral("auto:5"));
}

// Answers each search when the test lets it go, with a scope that names the period's years.
class HeldRetentionQueries final : public IRetentionQueries
{
public:
    // One search that has been asked for. The gate is shared because both the suspended search and
    // release() need it.
    struct Call
    {
        RetentionMode mode;
        std::shared_ptr<QPromise<void>> gate;
    };
    // In the order of asking; release() takes an index into this list.
    QList<Call> calls;
    // Searches for these periods fail.
    QList<int> failing;

    // Puts the period into the class count so that results can be told apart: 8 years give 8
    // classes, and a mode without years gives 0.
    static RetentionScope scopeFor(const RetentionMode& mode)
    {
        RetentionScope scope;
        scope.years = {QStringLiteral("19/20")};
        scope.classes = retentionYearsOf(mode).value_or(0);
        return scope;
    }

    // Has no gate: it answers at once with a fixed state.
    QCoro::Task<RetentionState> loadState() override { co_return RetentionState{std::nullopt, NeverDelete{}}; }
    // Records the call, then suspends until release() finishes its gate. The list of failing
    // periods is read only after that, so a test can still add a period while the search is
    // waiting.
    QCoro::Task<RetentionScope> findEligible(RetentionMode mode, Instant) override
    {
        auto gate = std::make_shared<QPromise<void>>();
        gate->start();
        calls.append(Call{mode, gate});
        QFuture<void> opened = gate->future();
        co_await opened;
        if (failing.contains(retentionYearsOf(mode).value_or(0))) {
            throw StateError(QStringLiteral("Datenbank belegt"));
        }
        co_return scopeFor(mode);
    }
    // The index has to belong to a recorded call. Finishing the gate alone may not resume the
    // search; handling the pending events lets it go on before this returns.
    void release(qsizetype call)
    {
        calls[call].gate->finish();
        QCoreApplication::processEvents();
    }
};

// Checks the model without any page. Searches are numbered as they are asked for: 0 for 3 years, 1
// for 5, 2 for 8 and 3 for 10.
TEST(RetentionChoiceModelTest, OnlyAnotherPeriodRecomputesAndALateResultNeverOverwritesTheLatestPick)
{
    const auto queries = std::make_shared<HeldRetentionQueries>();
    // The real clock does no harm here, since the held search ignores the time it is given.
    Container session({retentionQueriesProvider.overrideWithValue(std::shared_ptr<IRetentionQueries>(queries)),
                       clockProvider.overrideWithValue(std::shared_ptr<const Clock>(std::make_shared<SystemClock>()))});
    const QString computing = QStringLiteral("Umfang wird ermittelt …");
    RetentionChoiceModel model(session, AskAfterYears{3});
    // The model counts as loading before begin() has asked for anything, so no empty preview shows
    // up first.
    EXPECT_TRUE(model.loading());
    EXPECT_EQ(model.previewText(), computing);
    model.begin();
    ASSERT_EQ(queries->calls.size(), 1);
    queries->release(0);
    ASSERT_TRUE(test::waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(model.previewText(),
              retentionPreview(AskAfterYears{3}, HeldRetentionQueries::scopeFor(AskAfterYears{3})));

    // The switch keeps the preview.
    model.setAutomatic(true);
    EXPECT_EQ(model.selected(), RetentionMode(AutoAfterYears{3}));
    // Asking or deleting automatically makes the same years due, so a change of the switch alone
    // needs no new search.
    EXPECT_EQ(queries->calls.size(), 1);
    EXPECT_FALSE(model.loading());

    // 5, then 8 years: the answer for 5 comes last and is dropped.
    model.chooseOption(2);
    model.chooseOption(4);
    EXPECT_EQ(model.selected(), RetentionMode(AutoAfterYears{8}));
    ASSERT_EQ(queries->calls.size(), 3);
    EXPECT_EQ(model.previewText(), computing);
    queries->release(2);
    ASSERT_TRUE(test::waitUntil([&] { return !model.loading(); }));
    queries->release(1);
    // The condition never holds, so the whole wait is used up. That gives the late answer for 5
    // years time to do damage if it were not dropped.
    test::waitUntil([] { return false; }, 20);
    // The class count tells the two answers apart: 8 has to stand, and 5 would mean that the late
    // result won.
    EXPECT_EQ(model.scope(), HeldRetentionQueries::scopeFor(AutoAfterYears{8}));

    // A failed search keeps saying that it computes.
    queries->failing = {10};
    // Set before the search is released, because the search looks at this list when it resumes.
    model.chooseOption(5);
    queries->release(3);
    test::waitUntil([] { return false; }, 20);
    // The scope for 8 years is no longer offered as the preview, so a failure cannot pass off an
    // old result as the one for 10 years.
    EXPECT_TRUE(model.loading());
    EXPECT_EQ(model.previewText(), computing);
    session.dispose();
}

}  // namespace
}  // namespace sorvantik
