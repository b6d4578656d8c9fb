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
#include "app/features/settings/settings_pages.h"
#include "app/features/timetable/presentation/timetable_section.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/fake_app_lifecycle.h"
#include "tests/support/in_memory_key_value_store.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

constexpr RedirectInputs kSignedIn{.onboarded = true, .recoveryVerified = true, .sessionOpen = true};

// Answers every confirmation with "cancel" and records its title.
class CancellingDialogs final : public IDialogHelper
{
public:
    QStringList asked;
    QCoro::Task<bool> showConfirmDialog(QObject*, QString title, QString, QString, ConfirmDialogOptions) override
    {
        asked.append(title);
        co_return false;
    }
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
    Stream<TimegridUnitList> watchTimegrid() override { return grids.stream(); }
    QCoro::Task<TimegridUnitList> getTimegrid() override { co_return TimegridUnitList(); }
    StreamController<TimegridUnitList> grids{StreamController<TimegridUnitList>::ReplayLast};
};

QCoro::Task<UntisImport> untisStateNow(UntisImport state)
{
    co_return state;
}

// A session whose boot is over: nothing to start or resume.
class FinishedBoot final : public AppBootstrapService
{
public:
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
        ThemeModeStore::instance().setMode(ThemeMode::system, *prefs);
        registerShellPages(*router);
        registerSettingsPages(*router);
        session->notifier(bootStatusProvider)->markReady();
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
        qobject_cast<ProviderScope*>(qml->root())->setContainer(root.get());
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
        qml->view().requestActivate();
    }

    void TearDown() override
    {
        qml.reset();
        session->dispose();
        ThemeModeStore::instance().setMode(ThemeMode::system, *prefs);
    }

    QQuickItem* item(const QString& name) const { return test::findItem(qml->root(), name); }
    // Stack views take no pointer input while a page moves in or out; a page being made is not
    // yet in its view.
    bool settled() const
    {
        return test::waitUntil([&] {
            for (const char* name : {"routerTopStack", "routerShellStack"}) {
                QQuickItem* stack = item(QString::fromLatin1(name));
                if (stack == nullptr || stack->property("busy").toBool() || !stack->property("pagesReady").toBool()) {
                    return false;
                }
            }
            return true;
        });
    }

    RedirectInputs inputs;
    std::shared_ptr<AppPrefs> prefs = std::make_shared<AppPrefs>(std::make_shared<test::InMemoryKeyValueStore>());
    std::shared_ptr<test::FakeFrameScheduler> frames = std::make_shared<test::FakeFrameScheduler>();
    std::shared_ptr<Router> router = std::make_shared<Router>([this] { return inputs; }, frames);
    std::shared_ptr<test::FakeAppLifecycle> lifecycle = std::make_shared<test::FakeAppLifecycle>();
    std::shared_ptr<CancellingDialogs> dialogs = std::make_shared<CancellingDialogs>();
    std::shared_ptr<SentTimegrid> timegrid = std::make_shared<SentTimegrid>();
    std::shared_ptr<Container> session = std::make_shared<Container>(std::vector<Override>{
        isSessionContainerProvider.overrideWithValue(true),
        appBootstrapServiceProvider.overrideWith(
            [](Ref& ref) -> std::shared_ptr<AppBootstrapService> { return std::make_shared<FinishedBoot>(ref); }),
        // A region code the tables do not know.
        regionSelectionProvider.overrideWithValue(
            RegionSelection{QStringLiteral("CH"), QStringLiteral("ZZ"), QStringLiteral("CH")}),
        timegridQueriesProvider.overrideWithValue(std::shared_ptr<ITimegridQueries>(timegrid)),
        settingsSnapshotProvider.overrideWithValue(SettingsSnapshot::empty()),
        ownTimegridCommandsProvider.overrideWithValue(std::shared_ptr<OwnTimegridCommands>()),
        untisImportProvider.overrideWith([this](Ref&) { return untisStateNow(untisState); }),
    });
    UntisImport untisState = UntisImport::none;
    std::unique_ptr<Container> root;
    std::unique_ptr<test::QmlView> qml;
};

TEST_F(SettingsScreenTest, TheGroupsAndRowsThatExistInTheirOrder)
{
    QStringList titles;
    for (QQuickItem* candidate : qml->root()->findChildren<QQuickItem*>(QStringLiteral("settingsGroupTitle"))) {
        titles.append(candidate->property("text").toString());
    }
    EXPECT_EQ(titles, (QStringList{"Allgemein", "Verknüpfungen", "Account & Sicherheit", "Gerätesicherheit",
                                   "Daten & Backup", "Datenschutz & Aufbewahrung", "Rechtliches"}));
    // Without a chosen country the app asks after 6 years.
    EXPECT_EQ(item(QStringLiteral("retentionModeRow"))->property("subtitle"),
              QStringLiteral("Nach 6 Jahren nachfragen"));
    EXPECT_EQ(item(QStringLiteral("settingsTitle"))->property("text"), QStringLiteral("Einstellungen"));
    EXPECT_EQ(item(QStringLiteral("themeModeChoice"))->property("model").toStringList(),
              (QStringList{"System", "Hell", "Dunkel"}));
    EXPECT_EQ(item(QStringLiteral("logoutRow"))->property("text"), QStringLiteral("Abmelden"));
    EXPECT_EQ(item(QStringLiteral("webLoginRow"))->property("text"), QStringLiteral("Im Browser anmelden"));
    EXPECT_EQ(item(QStringLiteral("webLoginRow"))->property("info"),
              QStringLiteral("Dieses Gerät mit dem Web-Login verknüpfen"));
    EXPECT_EQ(item(QStringLiteral("settingsWordmark"))->height(), 20);
    // The version is read once per process; empty while the platform reported none.
    const std::optional<QString> version = appVersion();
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
    test::click(row);
    ASSERT_TRUE(test::waitUntil([&] { return qml->findInWindow(QStringLiteral("pickerCancel")) != nullptr; }));
    EXPECT_EQ(qml->findInWindow(QStringLiteral("countryChoice"))->property("currentIndex"), 2);
    // Settled where it opens: a click on a moving button misses.
    QPointF last(-1, -1);
    ASSERT_TRUE(test::waitUntil([&] {
        qml->render();
        const QPointF at = qml->findInWindow(QStringLiteral("pickerCancel"))->mapToScene(QPointF(0, 0));
        return std::exchange(last, at) == at;
    }));
    test::click(qml->findInWindow(QStringLiteral("pickerCancel")));
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem* picker = qml->findInWindow(QStringLiteral("regionPicker"));
        return picker == nullptr || !picker->isVisible();
    }));
}

TEST_F(SettingsScreenTest, TheTimegridRowWaitsForTheGridThenOpensTheEditorByKeys)
{
    QQuickItem* row = item(QStringLiteral("timegridRow"));
    ASSERT_NE(row, nullptr);
    // In the general card after the region and the holidays, before the shortcuts.
    const QList<QQuickItem*> rows = row->parentItem()->childItems();
    QQuickItem* holidays = item(QStringLiteral("holidaysRow"));
    EXPECT_EQ(rows.indexOf(holidays), rows.indexOf(item(QStringLiteral("regionRow"))) + 1);
    EXPECT_EQ(holidays->property("text"), QStringLiteral("Ferien & Feiertage"));
    EXPECT_EQ(holidays->property("info"), QStringLiteral("Ferien anzeigen und anpassen"));
    EXPECT_EQ(rows.indexOf(row), rows.indexOf(holidays) + 1);
    EXPECT_EQ(rows.indexOf(row) + 1, rows.indexOf(item(QStringLiteral("shortcutsRow"))));
    EXPECT_EQ(row->property("text"), QStringLiteral("Stundenraster"));
    EXPECT_EQ(row->property("info"), QStringLiteral("Beginn und Ende der Stunden festlegen"));
    EXPECT_EQ(row->property("subtitle"), QString());
    EXPECT_FALSE(row->isEnabled());

    timegrid->grids.add(makeTimegridUnitList({}));
    ASSERT_TRUE(test::waitUntil([&] { return row->isEnabled(); }));
    EXPECT_EQ(row->property("subtitle"), QStringLiteral("Vorgabe: ab 07:30 Uhr, 45 Minuten je Stunde"));
    holidays->forceActiveFocus(Qt::TabFocusReason);
    test::key(qml->view(), Qt::Key_Tab);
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
    auto* section = qml->root()->findChild<TimetableSection*>(QStringLiteral("timetableSection"));
    ASSERT_NE(section, nullptr);
    QQuickItem* row = item(QStringLiteral("timegridRow"));
    EXPECT_EQ(row->property("info"), QStringLiteral("Beginn und Ende der Stunden festlegen"));
    EXPECT_TRUE(std::holds_alternative<TimegridOwn>(section->origin()));
    for (const UntisImport state : {UntisImport::live, UntisImport::disrupted, UntisImport::orphaned}) {
        untisState = state;
        session->invalidate(untisImportProvider);
        const bool connected = state != UntisImport::orphaned;
        ASSERT_TRUE(test::waitUntil([&] {
            return row->property("info")
                   == (connected ? QStringLiteral("Aus WebUntis – Ändern übernimmt die Zeiten")
                                 : QStringLiteral("Beginn und Ende der Stunden festlegen"));
        }));
        EXPECT_EQ(std::holds_alternative<TimegridFetchable>(section->origin()), connected);
    }
}

TEST_F(SettingsScreenTest, TheAppearanceChoiceStoresTheThemeModeAtOnce)
{
    QQuickItem* choice = item(QStringLiteral("themeModeChoice"));
    choice->forceActiveFocus();
    test::key(qml->view(), Qt::Key_Down);
    EXPECT_EQ(ThemeModeStore::instance().value(), ThemeMode::light);
    test::key(qml->view(), Qt::Key_Down);
    EXPECT_EQ(ThemeModeStore::instance().value(), ThemeMode::dark);
    EXPECT_TRUE(
        test::waitUntil([&] { return prefs->read(PrefKeys::appThemeMode) == QStringLiteral("ThemeMode.dark"); }));
    EXPECT_EQ(choice->property("currentIndex"), 2);
}

TEST_F(SettingsScreenTest, ALegalDocumentOpensAsAPageAndTheBackButtonReturnsToTheSettings)
{
    struct Case
    {
        const char* row;
        const char* key;
    };
    for (const Case& c : {Case{"legalRow_terms", "terms"}, Case{"legalRow_privacy", "privacy"},
                          Case{"legalRow_impressum", "impressum"}}) {
        SCOPED_TRACE(c.key);
        QQuickItem* row = item(QString::fromLatin1(c.row));
        row->forceActiveFocus();
        test::key(qml->view(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* title = item(QStringLiteral("legalDocTitle"));
            return title != nullptr && !title->property("text").toString().isEmpty();
        }));
        EXPECT_EQ(router->leaf()->properties().value(QStringLiteral("documentKey")), QString::fromLatin1(c.key));
        ASSERT_TRUE(settled());
        QQuickItem* back = item(QStringLiteral("legalDocBack"));
        ASSERT_TRUE(back != nullptr && back->isVisible());
        test::click(back);
        ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("legalDocTitle")) == nullptr; }));
        EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
        ASSERT_TRUE(settled());
    }
}

TEST_F(SettingsScreenTest, TheWebLoginRowOpensTheScannerAsAPageAndItsBackButtonReturns)
{
    QQuickItem* row = item(QStringLiteral("webLoginRow"));
    row->forceActiveFocus();
    test::key(qml->view(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("webLoginScannerTitle")) != nullptr; }));
    EXPECT_EQ(item(QStringLiteral("webLoginScannerTitle"))->property("text"), QStringLiteral("Web-Login"));
    ASSERT_TRUE(settled());
    QQuickItem* back = item(QStringLiteral("webLoginScannerBack"));
    ASSERT_TRUE(back != nullptr && back->isVisible());
    test::click(back);
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("webLoginScannerTitle")) == nullptr; }));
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
    EXPECT_TRUE(
        test::waitUntil([&] { return qml->findInWindow(QStringLiteral("keyboardShortcutsReference")) == nullptr; }));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
}

TEST_F(SettingsScreenTest, ThePasswordRowOpensTheChangeDialog)
{
    EXPECT_EQ(item(QStringLiteral("changePasswordRow"))->property("info"),
              QStringLiteral("Meldet deine anderen Geräte ab; Daten und 12 Wörter bleiben gültig"));
    test::click(item(QStringLiteral("changePasswordRow")));
    ASSERT_TRUE(test::waitUntil([&] { return qml->findInWindow(QStringLiteral("changePasswordSubmit")) != nullptr; }));
    test::click(qml->findInWindow(QStringLiteral("changePasswordCancel")));
    EXPECT_TRUE(test::waitUntil([&] {
        QQuickItem* submit = qml->findInWindow(QStringLiteral("changePasswordSubmit"));
        return submit == nullptr || !submit->isVisible();
    }));
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
}

TEST_F(SettingsScreenTest, SigningOutAsksFirst)
{
    test::click(item(QStringLiteral("logoutRow")));
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs->asked.isEmpty(); }));
    // The session's outbox cannot be asked here, so the warning variant is shown.
    EXPECT_EQ(dialogs->asked, QStringList{"Nicht synchronisierte Änderungen"});
    EXPECT_EQ(router->location(), QStringLiteral("/dashboard"));
}

}  // namespace
}  // namespace sorvantik
