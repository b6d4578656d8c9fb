/*
 * Runs the settings page inside the real shell and router and operates it by keys and clicks, then
 * tests the page's model without any view. Two containers carry the state: the root holds app-wide
 * providers and hands out the session container, whose overrides replace storage, timetable and
 * WebUntis queries. Tests change a fixture member or send a stream value, invalidate the provider
 * where needed and wait until the items follow. Pages are built in slices and move in and out, so
 * a click on a page waits until the router's stacks have settled.
 */
#include "app/core/presentation/presentation_providers.h"
#include "app/core/presentation/shell_pages.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/providers/theme_providers.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/core/services/app_version.h"
#include "app/core/services/bootstrap/app_bootstrap_service.h"
#include "app/core/services/bootstrap/boot_status.h"
#include "app/core/settings/settings_providers.h"
#include "app/core/teardown/teardown_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/timetable/providers.h"
#include "app/core/webuntis/untis_import_state.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/core/platform/website_links.h"
#include "app/core/access/feedback/readonly_feedback.h"
#include "app/core/providers/sync/sync_providers.h"
#include "app/features/settings/settings_pages.h"
#include "app/features/settings/settings_screen_model.h"
#include "app/features/settings/web_untis_section.h"
#include "app/features/timetable/presentation/timegrid_editor/timetable_section.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// The state in which the router lets /dashboard stand. Members not named here keep their defaults.
constexpr RedirectInputs kSignedIn{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};

// Answers every confirmation with "cancel" and records its title.
class CancellingDialogs final : public IDialogHelper
{
public:
    QStringList asked;
    // The title is recorded before the answer is given, so a test that sees it knows the question
    // was put.
    QCoro::Task<bool> showConfirmDialog(QObject*, QString title, QString, QString, ConfirmDialogOptions) override
    {
        asked.append(title);
        co_return false;
    }
    // The action is taken by value and so lives in this coroutine's frame. Whatever it captured
    // stays alive until its task has finished.
    QCoro::Task<void> runWithProgress(QObject*, std::function<QCoro::Task<void>()> action,
                                      std::optional<QString>) override
    {
        auto running = action();
        co_await std::move(running);
    }
};

// The stored grid arrives when the test sends it.
class SentTimegrid final : public ITimegridQueries
{
public:
    // The controller replays its last value, so it does not matter whether the page subscribes
    // before or after a test adds a grid.
    Stream<TimegridUnitList> watchTimegrid() override { return grids.stream(); }
    QCoro::Task<TimegridUnitList> getTimegrid() override { co_return TimegridUnitList(); }
    StreamController<TimegridUnitList> grids{StreamController<TimegridUnitList>::ReplayLast};
};

// A coroutine copies its parameters into its frame. Passing the state as one avoids a coroutine
// lambda, whose captures would live in the lambda object and could be gone on resumption.
QCoro::Task<UntisImport> untisStateNow(UntisImport state)
{
    co_return state;
}

// No WebUntis credentials stored.
class NoUntisCredentials final : public IWebUntisSyncQueries
{
public:
    QCoro::Task<std::optional<UntisRejection>> lastRejection() override { co_return std::nullopt; }
    QCoro::Task<std::optional<UntisCredentials>> getStoredCredentials() override { co_return std::nullopt; }
};

// A session whose boot is over: nothing to start or resume.
class FinishedBoot final : public AppBootstrapService
{
public:
    // The base class needs a session life; a fresh one is made for it, as start and resume do
    // nothing here.
    explicit FinishedBoot(Ref& ref)
        : AppBootstrapService(ref, std::make_shared<SessionLife>())
    {
    }
    void start() override {}
    void resume() override {}
};

// The settings area as the main navigation offers it: the only registered work area of a ready
// session, inside the real shell and router.
class SettingsScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The theme store is one object for the whole process, so a mode left by an earlier test
        // is put back first.
        ThemeModeStore::instance().setMode(ThemeMode::system, *prefs);
        // Read once, when the screen is made: typed markup shows as it was typed.
        test::waitFor(prefs->write(PrefKeys::lastLoggedInUser, QStringLiteral("<b>x</b>@y.de")));
        registerShellPages(*router);
        registerSettingsPages(*router);
        // Marked ready before the view exists, so the page is not held up by a boot that nothing
        // would finish.
        session->notifier(bootStatusProvider)->markReady();
        // The session is provided as a container inside this one. Preferences are the same object
        // in both, so what the page writes can be read back through the fixture.
        root = std::make_unique<Container>(std::vector<Override>{
            appPrefsProvider.overrideWithValue(prefs),
            routerProvider.overrideWithValue(router),
            frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(frames)),
            appLifecycleProvider.overrideWithValue(std::shared_ptr<AppLifecycle>(lifecycle)),
            signOutDialogsProvider.overrideWithValue(std::shared_ptr<IDialogHelper>(dialogs)),
            openSessionContainerProvider.overrideWith([this](Ref&) { return session; }),
        });
        qml = std::make_unique<test::QmlView>(QSize(1000, 800));
        ASSERT_TRUE(qml->load(QByteArray("import QtQuick\nimport Sorvantik.Providers\nimport Sorvantik.Router\n"
                                         "ProviderScope { RouterView { anchors.fill: parent } }\n")));
        // The scope is created by the QML load, so it can take its container only now, but still
        // before the router moves to a page that reads providers.
        qobject_cast<ProviderScope*>(qml->root())->setContainer(root.get());
        // The router reads this member through its lambda, so it must be set before the first
        // navigation; the defaults could lead to a redirect.
        inputs = kSignedIn;
        router->go(QStringLiteral("/dashboard"));
        // The tab's page is made between frames and exists, hidden, before the tab view takes it;
        // a page of an earlier making may still be on its way out.
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* tabs = item(QStringLiteral("tabPages"));
            return item(QStringLiteral("legalRow_terms")) != nullptr && tabs != nullptr
                   && tabs->property("depth").toInt() == 1
                   && qml->root()->findChildren<QQuickItem*>(QStringLiteral("settingsTitle")).size() == 1;
        }));
        ASSERT_TRUE(settled());
        // The page was made hidden: its rows take their places in the frame that shows it.
        qml->render();
        // The tests send keys to the focused item, which needs an active window.
        qml->view().requestActivate();
    }

    // The view goes first, because its items still use both containers. The theme store outlives
    // the fixture and is reset for the next test.
    void TearDown() override
    {
        qml.reset();
        session->dispose();
        ThemeModeStore::instance().setMode(ThemeMode::system, *prefs);
    }

    // Also finds hidden items, and yields null when there is none; callers that wait for a page to
    // leave rely on the null.
    QQuickItem* item(const QString& name) const { return test::findItem(qml->root(), name); }
    // A page is built in slices between frames: its title can exist before its text is set.
    bool titled(const QString& name) const
    {
        return test::waitUntil([&] {
            QQuickItem* title = item(name);
            return title != nullptr && !title->property("text").toString().isEmpty();
        });
    }
    // Stack views take no pointer input while a page moves in or out; a page being made is not
    // yet in its view.
    bool settled() const
    {
        return test::waitUntil([&] {
            // Both levels count: the top stack carries whole pages, the shell stack the pages
            // inside the navigation. A stack not found yet is treated as unsettled, so the wait
            // goes on.
            for (const char* name : {"routerTopStack", "routerShellStack"}) {
                QQuickItem* stack = item(QString::fromLatin1(name));
                if (stack == nullptr || stack->property("busy").toBool() || !stack->property("pagesReady").toBool()) {
                    return false;
                }
            }
            return true;
        });
    }

    // Read by the router at the time of a redirect, not copied when the router is built.
    RedirectInputs inputs;
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    std::shared_ptr<test::FakeFrameScheduler> frames = std::make_shared<test::FakeFrameScheduler>();
    // Shares the frame scheduler with the root container, so ending a frame in a test serves both.
    std::shared_ptr<Router> router = std::make_shared<Router>([this] { return inputs; }, frames);
    std::shared_ptr<test::FakeAppLifecycle> lifecycle = std::make_shared<test::FakeAppLifecycle>();
    std::shared_ptr<CancellingDialogs> dialogs = std::make_shared<CancellingDialogs>();
    std::shared_ptr<SentTimegrid> timegrid = std::make_shared<SentTimegrid>();
    // Built before SetUp runs. The overrides that capture the fixture read its members when a
    // provider is evaluated, so members declared further down may be used in them.
    std::shared_ptr<Container> session = std::make_shared<Container>(std::vector<Override>{
        isSessionContainerProvider.overrideWithValue(true),
        appPrefsProvider.overrideWithValue(prefs),
        appBootstrapServiceProvider.overrideWith(
            [](Ref& ref) -> std::shared_ptr<AppBootstrapService> { return std::make_shared<FinishedBoot>(ref); }),
        // A region code the tables do not know.
        regionSelectionProvider.overrideWithValue(
            RegionSelection{QStringLiteral("CH"), QStringLiteral("ZZ"), QStringLiteral("CH")}),
        timegridQueriesProvider.overrideWithValue(std::shared_ptr<ITimegridQueries>(timegrid)),
        settingsSnapshotProvider.overrideWithValue(SettingsSnapshot::empty()),
        settingsStreamProvider.overrideWithValue(AsyncValue<QList<AppSettingEntity>>::data({})),
        ownTimegridCommandsProvider.overrideWithValue(std::shared_ptr<OwnTimegridCommands>()),
        untisImportProvider.overrideWith([this](Ref&) { return untisStateNow(untisState); }),
        webUntisSyncQueriesProvider.overrideWithValue(
            std::shared_ptr<IWebUntisSyncQueries>(std::make_shared<NoUntisCredentials>())),
    });
    // Changing this alone alters nothing on the page: untisImportProvider keeps its value until it
    // is invalidated and runs its override again.
    UntisImport untisState = UntisImport::none;
    // Declared after the session and before the view, so destruction runs view, root, session even
    // if TearDown is skipped.
    std::unique_ptr<Container> root;
    std::unique_ptr<test::QmlView> qml;
};

TEST_F(SettingsScreenTest, TheGroupsAndRowsThatExistInTheirOrder)
{
    QStringList titles;
    // The titles are compared as a list, so a group in the wrong place fails just like a missing
    // one.
    for (QQuickItem* candidate : qml->root()->findChildren<QQuickItem*>(QStringLiteral("settingsGroupTitle"))) {
        titles.append(candidate->property("text").toString());
    }
    EXPECT_EQ(titles, (QStringList{"Allgemein", "Verknüpfungen", "Account & Sicherheit", "Gerätesicherheit",
                                   "Daten & Backup", "Datenschutz & Aufbewahrung", "Rechtliches"}));
    // Without a chosen country the app asks after 6 years.
    EXPECT_EQ(item(QStringLiteral("retentionModeRow"))->property("subtitle"),
              QStringLiteral("Nach 6 Jahren nachfragen"));
    EXPECT_EQ(item(QStringLiteral("settingsTitle"))->property("text"), QStringLiteral("Einstellungen"));
    // This order fixes the indexes: 0 follows the system, 1 is light and 2 is dark.
    EXPECT_EQ(item(QStringLiteral("themeModeChoice"))->property("model").toStringList(),
              (QStringList{"System", "Hell", "Dunkel"}));
    EXPECT_EQ(item(QStringLiteral("logoutRow"))->property("text"), QStringLiteral("Abmelden"));
    EXPECT_EQ(item(QStringLiteral("webLoginRow"))->property("text"), QStringLiteral("Im Browser anmelden"));
    EXPECT_EQ(item(QStringLiteral("webLoginRow"))->property("info"),
              QStringLiteral("Dieses Gerät mit dem Web-Login verknüpfen"));
    // Items have a height before they are drawn, so the wordmark's size can be compared directly.
    EXPECT_EQ(item(QStringLiteral("settingsWordmark"))->height(), 20);
    // The version is read once per process; empty while the platform reported none.
    const std::optional<QString> version = appVersion();
    // The expected text is built from the same source as the page's, so the test holds whether or
    // not the platform reports a version.
    EXPECT_EQ(item(QStringLiteral("settingsVersion"))->property("text"),
              version ? QStringLiteral("Version ") + *version : QString());
    EXPECT_EQ(item(QStringLiteral("legalRow_terms"))->property("text"), QStringLiteral("Nutzungsbedingungen (AGB)"));
    EXPECT_EQ(item(QStringLiteral("legalRow_privacy"))->property("text"), QStringLiteral("Datenschutzerklärung"));
    EXPECT_EQ(item(QStringLiteral("legalRow_impressum"))->property("text"), QStringLiteral("Impressum"));
}

TEST_F(SettingsScreenTest, TheRegionRowNamesCountryAndRegionAndOpensThePicker)
{
    QQuickItem* row = item(QStringLiteral("regionRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("text"), QStringLiteral("Land & Region"));
    // An unknown code shows as itself.
    EXPECT_EQ(row->property("subtitle"), QStringLiteral("Schweiz · ZZ"));
    // The row opens a dialog, which is looked up in the window; pages are looked up below the root
    // item.
    test::click(row);
    ASSERT_TRUE(test::waitUntil([&] { return qml->findInWindow(QStringLiteral("pickerCancel")) != nullptr; }));
    // The stored country, CH, is preselected; it is the third entry, counted from zero.
    EXPECT_EQ(qml->findInWindow(QStringLiteral("countryChoice"))->property("currentIndex"), 2);
    // Settled where it opens: a click on a moving button misses.
    QPointF last(-1, -1);
    ASSERT_TRUE(test::waitUntil([&] {
        qml->render();
        const QPointF at = qml->findInWindow(QStringLiteral("pickerCancel"))->mapToScene(QPointF(0, 0));
        // The exchange stores the new position and returns the one before, so the wait ends once
        // two renders in a row agree. The start value of (-1, -1) keeps the first pass from
        // matching by accident.
        return std::exchange(last, at) == at;
    }));
    test::click(qml->findInWindow(QStringLiteral("pickerCancel")));
    // A closed picker may be destroyed or merely hidden; either counts as closed. The other dialog
    // tests use the same check.
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem* picker = qml->findInWindow(QStringLiteral("regionPicker"));
        return picker == nullptr || !picker->isVisible();
    }));
}

TEST_F(SettingsScreenTest, TheTimegridRowWaitsForTheGridThenOpensTheEditorByKeys)
{
    QQuickItem* row = item(QStringLiteral("timegridRow"));
    ASSERT_NE(row, nullptr);
    // In the general card after the holidays, before the grading defaults.
    const QList<QQuickItem*> rows = row->parentItem()->childItems();
    QQuickItem* holidays = item(QStringLiteral("holidaysRow"));
    EXPECT_EQ(holidays->property("text"), QStringLiteral("Ferien & Feiertage"));
    EXPECT_EQ(holidays->property("info"), QStringLiteral("Ferien anzeigen und anpassen"));
    // Neighbours in the parent's child list differ by one, which pins the row between the holidays
    // and the grading defaults.
    EXPECT_EQ(rows.indexOf(row), rows.indexOf(holidays) + 1);
    EXPECT_EQ(rows.indexOf(row) + 1, rows.indexOf(item(QStringLiteral("gradingDefaultsRow"))));
    EXPECT_EQ(row->property("text"), QStringLiteral("Stundenraster"));
    EXPECT_EQ(row->property("info"), QStringLiteral("Beginn und Ende der Stunden festlegen"));
    // Nothing has been sent on the grid stream yet, so the row has no summary to show and cannot
    // be opened.
    EXPECT_EQ(row->property("subtitle"), QString());
    EXPECT_FALSE(row->isEnabled());

    // An empty list is an answer too: no grid is stored, so the row becomes usable and describes
    // the preset.
    timegrid->grids.add(makeTimegridUnitList({}));
    ASSERT_TRUE(test::waitUntil([&] { return row->isEnabled(); }));
    EXPECT_EQ(row->property("subtitle"), QStringLiteral("Vorgabe: ab 07:30 Uhr, 45 Minuten je Stunde"));
    // Focus starts one row above, so a single Tab must land on the timetable row. That works only
    // once it is enabled, as Tab passes over disabled items.
    holidays->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml->view(), Qt::Key_Tab);
    // Asserted rather than expected: Return on another row would open something else and make the
    // following wait misleading.
    ASSERT_EQ(qml->view().activeFocusItem(), row);
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return qml->findInWindow(QStringLiteral("timegridRows")) != nullptr; }));
    test::key(qml->view(), Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem* rowsForm = qml->findInWindow(QStringLiteral("timegridRows"));
        return rowsForm == nullptr || !rowsForm->isVisible();
    }));
}

TEST_F(SettingsScreenTest, WhileWebUntisIsConnectedTheTimegridRowSaysSoAndTheEditorMayFetch)
{
    // The section is a typed object, so its origin can be read directly and compared with the
    // wording of the row.
    auto* section = qml->root()->findChild<TimetableSection*>(QStringLiteral("timetableSection"));
    ASSERT_NE(section, nullptr);
    QQuickItem* row = item(QStringLiteral("timegridRow"));
    EXPECT_EQ(row->property("info"), QStringLiteral("Beginn und Ende der Stunden festlegen"));
    EXPECT_TRUE(std::holds_alternative<TimegridOwn>(section->origin()));
    // A disrupted connection still counts as connected. The orphaned state stands last, so the row
    // has to go back to the wording it started with.
    for (const UntisImport state : {UntisImport::live, UntisImport::disrupted, UntisImport::orphaned}) {
        untisState = state;
        // Makes the session ask for the state again; the new value arrives later, hence the wait
        // on the row's text.
        session->invalidate(untisImportProvider);
        const bool connected = state != UntisImport::orphaned;
        ASSERT_TRUE(test::waitUntil([&] {
            return row->property("info")
                   == (connected ? QStringLiteral("Aus WebUntis – Ändern übernimmt die Zeiten")
                                 : QStringLiteral("Beginn und Ende der Stunden festlegen"));
        }));
        // The origin decides what the editor is offered: the fetchable alternative exists while
        // connected and is replaced once the import is orphaned.
        EXPECT_EQ(std::holds_alternative<TimegridFetchable>(section->origin()), connected);
    }
}

TEST_F(SettingsScreenTest, TheAppearanceChoiceStoresTheThemeModeAtOnce)
{
    // SetUp put the mode to system, index 0, so the first Down selects light and the second dark.
    QQuickItem* choice = item(QStringLiteral("themeModeChoice"));
    choice->forceActiveFocus();
    test::key(qml->view(), Qt::Key_Down);
    EXPECT_EQ(ThemeModeStore::instance().value(), ThemeMode::light);
    test::key(qml->view(), Qt::Key_Down);
    EXPECT_EQ(ThemeModeStore::instance().value(), ThemeMode::dark);
    // The store changes within the key press, but the preference is written later, so this value
    // is waited for.
    EXPECT_TRUE(
        test::waitUntil([&] { return prefs->read(PrefKeys::appThemeMode) == QStringLiteral("ThemeMode.dark"); }));
    EXPECT_EQ(choice->property("currentIndex"), 2);
}

TEST_F(SettingsScreenTest, ALegalDocumentOpensAsAPageAndTheBackButtonReturnsToTheSettings)
{
    // Pairs the row to open with the key its page must receive.
    struct Case
    {
        const char* row;
        const char* key;
    };
    for (const Case& c : {Case{"legalRow_terms", "terms"}, Case{"legalRow_privacy", "privacy"},
                          Case{"legalRow_impressum", "impressum"}}) {
        // Names the document in a failure message, as the cases share the same checks.
        SCOPED_TRACE(c.key);
        QQuickItem* row = item(QString::fromLatin1(c.row));
        row->forceActiveFocus();
        test::key(qml->view(), Qt::Key_Return);
        // The title item can exist before its text is set, so a filled text is what shows that the
        // document page has arrived.
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* title = item(QStringLiteral("legalDocTitle"));
            return title != nullptr && !title->property("text").toString().isEmpty();
        }));
        // All three rows lead to the same kind of page; the document key handed to the route tells
        // them apart.
        EXPECT_EQ(router->leaf()->properties().value(QStringLiteral("documentKey")), QString::fromLatin1(c.key));
        ASSERT_TRUE(settled());
        // Looked up after settling, because the page is built in slices and the button may come
        // later than the title.
        QQuickItem* back = item(QStringLiteral("legalDocBack"));
        ASSERT_TRUE(back != nullptr && back->isVisible());
        test::click(back);
        ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("legalDocTitle")) == nullptr; }));
        EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
        // The next round starts from the settings page, which must have finished moving in.
        ASSERT_TRUE(settled());
    }
}

TEST_F(SettingsScreenTest, TheWebLoginRowOpensTheScannerAsAPageAndItsBackButtonReturns)
{
    QQuickItem* row = item(QStringLiteral("webLoginRow"));
    row->forceActiveFocus();
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(titled(QStringLiteral("webLoginScannerTitle")));
    EXPECT_EQ(item(QStringLiteral("webLoginScannerTitle"))->property("text"), QStringLiteral("Web-Login"));
    // The title may appear while the page is still sliding in, and a click on its button would
    // then be lost.
    ASSERT_TRUE(settled());
    QQuickItem* back = item(QStringLiteral("webLoginScannerBack"));
    ASSERT_TRUE(back != nullptr && back->isVisible());
    test::click(back);
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("webLoginScannerTitle")) == nullptr; }));
    // Back at the tab's own address, so the scanner page was taken off the stack rather than
    // covered by another.
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
    ASSERT_TRUE(settled());
}

TEST_F(SettingsScreenTest, TheShortcutsRowOpensTheReferenceAndSchliessenClosesIt)
{
    QQuickItem* row = item(QStringLiteral("shortcutsRow"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("text"), QStringLiteral("Tastaturkürzel"));
    EXPECT_EQ(row->property("subtitle"), QStringLiteral("Bedienung mit Pfeilen, Enter, Ziffern und Esc"));
    row->forceActiveFocus();
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(
        test::waitUntil([&] { return qml->findInWindow(QStringLiteral("keyboardShortcutsReference")) != nullptr; }));
    QQuickItem* close = qml->findInWindow(QStringLiteral("keyboardShortcutsClose"));
    ASSERT_NE(close, nullptr);
    test::click(close);
    // Here the reference must be gone from the window, not just hidden.
    EXPECT_TRUE(
        test::waitUntil([&] { return qml->findInWindow(QStringLiteral("keyboardShortcutsReference")) == nullptr; }));
    // The reference is a dialog and adds no route, so the address stays what it was.
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
}

TEST_F(SettingsScreenTest, ThePasswordRowOpensTheChangeDialog)
{
    EXPECT_EQ(item(QStringLiteral("changePasswordRow"))->property("info"),
              QStringLiteral("Meldet deine anderen Geräte ab; Daten und 12 Wörter bleiben gültig"));
    item(QStringLiteral("changePasswordRow"))->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return qml->findInWindow(QStringLiteral("changePasswordSubmit")) != nullptr; }));
    // The dialog is left by its cancel button, so no password change is started.
    test::click(qml->findInWindow(QStringLiteral("changePasswordCancel")));
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem* submit = qml->findInWindow(QStringLiteral("changePasswordSubmit"));
        return submit == nullptr || !submit->isVisible();
    }));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
}

TEST_F(SettingsScreenTest, SigningOutAsksFirst)
{
    item(QStringLiteral("logoutRow"))->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml->view(), Qt::Key_Return);
    // Before asking, the page looks for unsent changes, which takes time; the recorded title is
    // the sign that it got as far as the question.
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs->asked.isEmpty(); }));
    // The session's outbox cannot be asked here, so the warning variant is shown.
    EXPECT_EQ(dialogs->asked, QStringList{"Nicht synchronisierte Änderungen"});
    // The answer was cancel, so the user stays where they were.
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
}

TEST_F(SettingsScreenTest, EveryRowIsReachedByTabInTheOrderOfItsGroupsAtNarrowAndWideWidths)
{
    // Without a grid the timetable row is disabled and Tab would skip it, leaving the list below
    // one name short.
    timegrid->grids.add(makeTimegridUnitList({}));
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("timegridRow"))->isEnabled(); }));
    const QStringList expected{"regionRow",          "schoolYearRow",      "holidaysRow",       "timegridRow",
                               "gradingDefaultsRow", "shortcutsRow",       "syncStatusRow",     "webUntisRow",
                               "webLoginRow",        "emailRow",           "changePasswordRow", "manageAccountRow",
                               "rotateWordsRow",     "devicesRow",         "logoutRow",         "legalRow_terms",
                               "legalRow_privacy",   "legalRow_impressum", "licensesRow"};
    // One narrow and one wide window, as the arrangement may change with the width while the order
    // of the keys must not.
    for (const int width : {500, 900}) {
        SCOPED_TRACE(width);
        qml->view().resize(width, 800);
        qml->render();
        // Both rounds start from the choice above the first expected row, so they count from the
        // same place.
        item(QStringLiteral("themeModeChoice"))->forceActiveFocus(Qt::TabFocusReason);
        QStringList reached;
        // Ends as soon as every expected row was seen. The limit of 120 presses keeps an
        // unreachable row from turning into an endless loop.
        for (int step = 0; step < 120 && reached.size() < expected.size(); ++step) {
            test::key(qml->view(), Qt::Key_Tab);
            // Focus may rest on no item at all; the empty name is then not in the list and is
            // passed over.
            const QString name =
                qml->view().activeFocusItem() ? qml->view().activeFocusItem()->objectName() : QString();
            // Other focusable items on the way, such as the accent swatches, are ignored, and a
            // row met twice is noted once. What remains is the order of first visits.
            if (expected.contains(name) && !reached.contains(name)) {
                reached.append(name);
            }
        }
        EXPECT_EQ(reached, expected);
    }
    // The accent swatches sit between the appearance choice and the region.
    QQuickItem* accent = item(QStringLiteral("accentColorRow"));
    const QList<QQuickItem*> general = accent->parentItem()->childItems();
    EXPECT_EQ(general.indexOf(accent) + 1, general.indexOf(item(QStringLiteral("regionRow"))));
}

TEST_F(SettingsScreenTest, TheEmailShowsAsTypedAndTheAccountRowsNameTheWebSite)
{
    QQuickItem* email = item(QStringLiteral("emailRow"));
    ASSERT_TRUE(email != nullptr && email->isVisible());
    EXPECT_EQ(email->property("subtitle"), QStringLiteral("<b>x</b>@y.de"));
    // Stays false if no label carries the exact text, so a changed or split address fails as well
    // as a wrong format.
    bool shownAsTyped = false;
    for (QQuickItem* label : email->findChildren<QQuickItem*>()) {
        if (label->property("text") == QStringLiteral("<b>x</b>@y.de")) {
            // As plain text the tags stay visible. In a rich text format the address would be
            // drawn as a bold x and the user would see something they did not type.
            shownAsTyped = label->property("textFormat").toInt() == Qt::PlainText;
        }
    }
    EXPECT_TRUE(shownAsTyped);
    // The domain comes from the same function the app offers, so the test keeps to the wording and
    // not to one address.
    EXPECT_EQ(email->property("info"), QStringLiteral("Ändern über die Kontoverwaltung auf ") + websiteDomain());
    QQuickItem* devices = item(QStringLiteral("devicesRow"));
    EXPECT_EQ(devices->property("subtitle"), QStringLiteral("Verwalten auf ") + websiteDomain());
    EXPECT_EQ(devices->property("info"), QStringLiteral("Verwaltung über die Kontoverwaltung auf ") + websiteDomain());
    EXPECT_EQ(item(QStringLiteral("manageAccountRow"))->property("subtitle"), displayAddress(accountUri()));
    EXPECT_EQ(item(QStringLiteral("rotateWordsRow"))->property("subtitle"),
              QStringLiteral("Neue 12 Wörter erzeugen – die bisherigen werden ungültig"));
    // Nothing in this session has synced, so the row shows the offline wording without a time.
    EXPECT_EQ(item(QStringLiteral("syncStatusRow"))->property("subtitle"),
              QStringLiteral("Offline · noch kein Abgleich"));
}

TEST_F(SettingsScreenTest, TheWebUntisRowsFollowTheConnectionState)
{
    // The row exists from the start and is merely hidden while there is no import, so one pointer
    // serves all cases.
    QQuickItem* removal = item(QStringLiteral("webUntisRemovalRow"));
    EXPECT_EQ(item(QStringLiteral("webUntisRow"))->property("text"), QStringLiteral("WebUntis konfigurieren"));
    EXPECT_FALSE(removal->isVisible());
    struct Case
    {
        UntisImport state;
        const char* title;
        const char* info;
    };
    // The order makes the row appear first and vanish last: none at the end must clear both texts
    // again, not just hide the row.
    const Case cases[] = {
        {UntisImport::orphaned, "Importierten Stundenplan löschen",
         "Den importierten Stundenplan löschen – er wird nicht mehr aktualisiert"},
        {UntisImport::live, "WebUntis trennen", "Verknüpfung lösen und den importierten Stundenplan löschen"},
        {UntisImport::disrupted, "WebUntis trennen", "Verknüpfung lösen und den importierten Stundenplan löschen"},
        {UntisImport::none, "", ""},
    };
    for (const Case& c : cases) {
        untisState = c.state;
        session->invalidate(untisImportProvider);
        // The title is the signal that the new state has arrived; for none it is the empty text.
        ASSERT_TRUE(test::waitUntil([&] { return removal->property("text") == QString::fromUtf8(c.title); }));
        EXPECT_EQ(removal->isVisible(), c.state != UntisImport::none);
        EXPECT_EQ(removal->property("info"), QString::fromUtf8(c.info));
    }
}

TEST_F(SettingsScreenTest, EnterOnTheWebUntisRowOpensTheEmptyCredentialsDialog)
{
    item(QStringLiteral("webUntisRow"))->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return qml->findInWindow(QStringLiteral("untisCancel")) != nullptr; }));
    // No credentials are stored, so the server field starts empty instead of filled in.
    EXPECT_EQ(qml->findInWindow(QStringLiteral("untisServer"))->property("text"), QString());
    ASSERT_TRUE(settled());
    test::click(qml->findInWindow(QStringLiteral("untisCancel")));
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem* cancel = qml->findInWindow(QStringLiteral("untisCancel"));
        return cancel == nullptr || !cancel->isVisible();
    }));
}

TEST_F(SettingsScreenTest, EnterOnTheGradingRowOpensTheDefaultsAndFertigClosesThem)
{
    QQuickItem* row = item(QStringLiteral("gradingDefaultsRow"));
    EXPECT_EQ(row->property("text"), QStringLiteral("Standard-Bewertungssysteme"));
    EXPECT_EQ(row->property("info"), QStringLiteral("Für neue Klassen & WebUntis-Import"));
    row->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml->view(), Qt::Key_Return);
    // Being found is not enough, as the field can exist before the dialog is shown.
    ASSERT_TRUE(test::waitUntil([&] {
        QQuickItem* exam = qml->findInWindow(QStringLiteral("defaultExamSystem"));
        return exam != nullptr && exam->isVisible();
    }));
    // The settings snapshot is empty, so these are the values used when nothing was chosen.
    EXPECT_EQ(qml->findInWindow(QStringLiteral("defaultExamSystem"))->property("value"), QStringLiteral("noten_1_6"));
    EXPECT_EQ(qml->findInWindow(QStringLiteral("defaultParticipationSystem"))->property("value"),
              QStringLiteral("fuenf_stufen"));
    QQuickItem* done = qml->findInWindow(QStringLiteral("dialogDone"));
    ASSERT_NE(done, nullptr);
    test::click(done);
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem* exam = qml->findInWindow(QStringLiteral("defaultExamSystem"));
        return exam == nullptr || !exam->isVisible();
    }));
}

TEST_F(SettingsScreenTest, TheLicencesRowOpensThePageWithQtLastAndItsBackButtonReturns)
{
    QQuickItem* row = item(QStringLiteral("licensesRow"));
    EXPECT_EQ(row->property("text"), QStringLiteral("Open-Source-Lizenzen"));
    row->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(titled(QStringLiteral("licenseTitle")));
    EXPECT_EQ(item(QStringLiteral("licenseTitle"))->property("text"), QStringLiteral("Open-Source-Lizenzen"));
    // The rest of the page comes in later slices.
    ASSERT_TRUE(settled());
    const std::optional<QString> version = appVersion();
    QQuickItem* versionLine = item(QStringLiteral("licenseVersion"));
    ASSERT_NE(versionLine, nullptr);
    // Unlike the settings page, which shows an empty line, this one keeps the app's name when no
    // version is known.
    EXPECT_EQ(versionLine->property("text"),
              version ? QStringLiteral("Sorvantik · Version ") + *version : QStringLiteral("Sorvantik"));
    test::click(item(QStringLiteral("licenseBack")));
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("licenseTitle")) == nullptr; }));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
}

TEST_F(SettingsScreenTest, ZumKontoOpensTheAccountPageAndEscapeLeavesIt)
{
    // The read-only notice's action, raised over the settings page.
    const ToastAction action = accountToastAction(item(QStringLiteral("logoutRow")));
    EXPECT_EQ(action.label, QStringLiteral("Zum Konto"));
    // Called directly, in place of a press on the toast, so no notice has to be raised first.
    action.onPressed();
    ASSERT_TRUE(titled(QStringLiteral("accountTitle")));
    // The account page has its own address below the tab's, which is why leaving it can be checked
    // by the address as well.
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard/konto"));
    EXPECT_EQ(item(QStringLiteral("accountTitle"))->property("text"), QStringLiteral("Konto"));
    ASSERT_TRUE(settled());
    qml->render();
    // The account rows, and nothing of the settings besides.
    const QList<QQuickItem*> pages = qml->root()->findChildren<QQuickItem*>(QStringLiteral("accountScreen"));
    ASSERT_EQ(pages.size(), 1);
    // Searched from the account page downwards, because the settings page uses the same names for
    // its rows and a search from the root could find those.
    EXPECT_NE(test::findItem(pages.first(), QStringLiteral("manageAccountRow")), nullptr);
    EXPECT_NE(test::findItem(pages.first(), QStringLiteral("rotateWordsRow")), nullptr);
    // The page takes the keyboard after its first frame.
    ASSERT_TRUE(test::waitUntil([&] {
        // Frames end in this test when the scheduler is told so. Without this call inside the
        // loop, work put off until after a frame would not run and the focus would not come.
        frames->endFrame();
        return pages.first()->hasActiveFocus();
    }));
    // The key goes to the focused item, so the page must hold the focus before Escape can leave
    // it.
    test::key(qml->view(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == QStringLiteral("/dashboard"); }));
    EXPECT_TRUE(settled());
}

// The screen's model on its own, over a root whose session the test sets up.
class SettingsScreenModelTest : public ::testing::Test
{
protected:
    // Called by each test after it has set the session, since the model starts reading as soon as
    // it gets its scope.
    void make()
    {
        root = std::make_unique<Container>(std::vector<Override>{
            appPrefsProvider.overrideWithValue(prefs),
            openSessionContainerProvider.overrideWith([this](Ref&) { return session; }),
        });
        scope.setContainer(root.get());
        model = std::make_unique<SettingsScreenModel>();
        model->setScope(&scope);
    }
    void TearDown() override
    {
        // The model lets go of the scope before the session is disposed, so it is not left
        // watching providers that are being torn down. The checks cover a test that stopped before
        // make.
        if (model) {
            model->setScope(nullptr);
        }
        if (session) {
            session->dispose();
        }
    }

    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    std::shared_ptr<Container> session;
    std::unique_ptr<Container> root;
    // Declared between the root and the model: the model is destroyed first, then the scope, then
    // the container it points to.
    ProviderScope scope;
    std::unique_ptr<SettingsScreenModel> model;
};

TEST_F(SettingsScreenModelTest, AFailedStreamShowsTheErrorAndRetryAsksAgain)
{
    using Rows = StreamController<QList<AppSettingEntity>>;
    // One controller for each time the provider is built, so the size tells how often the stream
    // was asked for. The pointers keep a controller in place when the vector grows.
    std::vector<std::unique_ptr<Rows>> streams;
    session = std::make_shared<Container>(std::vector<Override>{
        isSessionContainerProvider.overrideWithValue(true),
        settingsStreamProvider.overrideWith([&streams](Ref&) {
            // Replaying the last event lets a value through even if it is added before the model
            // listens.
            streams.push_back(std::make_unique<Rows>(Rows::ReplayLast));
            return streams.back()->stream();
        }),
    });
    make();
    // A stream without any event yet leaves the model loading; one request has been made by then.
    EXPECT_EQ(model->phase(), SettingsScreenModel::Phase::Loading);
    ASSERT_EQ(streams.size(), 1u);
    // The error travels through the provider to the model, which then offers both a retry and the
    // reset named below.
    streams.back()->addError(std::make_exception_ptr(StateError(QStringLiteral("kaputt"))));
    ASSERT_TRUE(test::waitUntil([&] { return model->phase() == SettingsScreenModel::Phase::Failed; }));
    EXPECT_TRUE(model->error().isValid());
    EXPECT_EQ(model->resetLabel(), QStringLiteral("Lokale Daten zurücksetzen & neu anmelden"));

    model->retry();
    // A second controller proves that retry built the stream anew instead of showing the old
    // failure again.
    ASSERT_TRUE(test::waitUntil([&] { return streams.size() == 2u; }));
    // An empty list is valid data: the page is ready even when no setting is stored, and the
    // earlier error is cleared.
    streams.back()->add({});
    ASSERT_TRUE(test::waitUntil([&] { return model->phase() == SettingsScreenModel::Phase::Ready; }));
    EXPECT_FALSE(model->error().isValid());
}

TEST_F(SettingsScreenModelTest, TheSchoolYearRowSpeaksTheRegionsWordingAndNoEmailWithoutOne)
{
    // The settings are given as a finished value, so the model is ready right after make and no
    // wait is needed.
    session = std::make_shared<Container>(std::vector<Override>{
        isSessionContainerProvider.overrideWithValue(true),
        settingsStreamProvider.overrideWithValue(AsyncValue<QList<AppSettingEntity>>::data({})),
        regionSelectionProvider.overrideWithValue(
            RegionSelection{QStringLiteral("AT"), QStringLiteral("9"), std::nullopt}),
    });
    make();
    EXPECT_EQ(model->phase(), SettingsScreenModel::Phase::Ready);
    // For AT the row says Semester where other regions may say Halbjahre, in the label and in the
    // description alike.
    EXPECT_EQ(model->schoolYearLabel(), QStringLiteral("Schuljahr & Semester"));
    EXPECT_EQ(model->schoolYearInfo(), QStringLiteral("Beginn, Ende und Semesterwechsel festlegen"));
    // This fixture writes no last user to the preferences, so the model returns an empty text.
    EXPECT_EQ(model->email(), QString());
}

}  // namespace
}  // namespace sorvantik
