/*
 * Drives the real WebUntis credentials dialog in a QML window by clicks and key presses, against a
 * scripted port in place of stored credentials. Loading and saving each suspend at a gate until
 * the test triggers it, which lets a test look at the dialog while an answer is still out. A test
 * opens the dialog, releases the load, works the fields and buttons, and then checks what the port
 * recorded, the toast and the callback count. Toasts come from a process-wide controller, so the
 * fixture clears them on both sides of a test.
 */
#include "app/core/presentation/toast/toast_controller.h"
#include "app/features/settings/web_untis_dialog.h"
#include "packages/observability/fire_in_session.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_until.h"

#include <QAction>
#include <QCoroSignal>
#include <QTest>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// A stored-credentials answer and a save the test holds and releases.
class ScriptedCredentials
{
public:
    // The lambdas keep a pointer to this object, so it has to outlive the dialog and any task
    // still waiting at a gate.
    WebUntisCredentialsPort port()
    {
        WebUntisCredentialsPort port;
        port.load = [this] { return answer(this); };
        port.save = [this](UntisCredentialsInput input) { return save(this, std::move(input)); };
        // Only records the call; the callback it is handed is not run.
        port.disconnect = [this](QObject* section, std::function<void()>) {
            disconnectedOver = section;
            ++disconnects;
        };
        return port;
    }

    // A static coroutine with the object as a parameter: the pointer is copied into the coroutine
    // frame, so the task does not depend on the lambda that started it.
    static QCoro::Task<std::optional<UntisCredentials>> answer(ScriptedCredentials* self)
    {
        // The QAction serves as a gate, since trigger() emits the awaited signal. A signal is not
        // kept, so a trigger counts only once the wait is in place.
        auto released = qCoro(&self->loadGate, &QAction::triggered);
        co_await std::move(released);
        // Read after the gate opens, so a test may still set stored until it triggers the load.
        co_return self->stored;
    }
    static QCoro::Task<WriteOutcome<>> save(ScriptedCredentials* self, UntisCredentialsInput input)
    {
        // Recorded before the wait, so a test can check the input while the save is still held.
        self->saved.append(input);
        auto released = qCoro(&self->saveGate, &QAction::triggered);
        co_await std::move(released);
        // Like stored, the outcome is taken at release and not at the click.
        co_return self->outcome;
    }

    std::optional<UntisCredentials> stored;
    QList<UntisCredentialsInput> saved;
    WriteOutcome<> outcome = WriteOk<>{};
    QObject* disconnectedOver = nullptr;
    int disconnects = 0;
    QAction loadGate;
    QAction saveGate;
};

class WebUntisDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The loaded root item stands for the settings section over which the dialog opens.
        ASSERT_TRUE(qml.load(QByteArray("import QtQuick\nItem { objectName: \"section\"; anchors.fill: parent }\n")));
        ToastController::instance().dismiss();
    }
    void TearDown() override
    {
        // A test may end with the dialog still open, as after a failed save; it is closed here so
        // that it does not outlast the fixture's port.
        if (QQuickItem* cancel = field("untisCancel"); cancel != nullptr && cancel->isVisible()) {
            test::click(cancel);
            test::waitUntil([&] { return closed(); });
        }
        ToastController::instance().dismiss();
    }

    void open()
    {
        // The dialog's task is detached rather than awaited, as it goes on while the test acts;
        // hence the wait for a visible save button.
        detach(showWebUntisDialog(qml.root(), credentials.port(), [this] { ++savedCalls; }), LogArea::webuntis,
               QStringLiteral("Test"));
        ASSERT_TRUE(test::waitUntil([&] { return field("untisSave") != nullptr && field("untisSave")->isVisible(); }));
    }
    QQuickItem* field(const char* name) { return qml.findInWindow(QString::fromLatin1(name)); }
    // Does not check for a missing field, so the dialog has to be open when this is called.
    QString text(const char* name) { return field(name)->property("text").toString(); }
    // Types into the field as the teacher would, replacing what it held.
    void type(const char* name, const QString& value)
    {
        QQuickItem* input = field(name);
        // Key events go to the window, which passes them to the item with focus.
        input->forceActiveFocus();
        QMetaObject::invokeMethod(input, "selectAll");
        QTest::keyClick(&qml.view(), Qt::Key_Delete);
        for (const QChar c : value) {
            // Each character is sent as a Latin-1 char, so values have to stay within that set;
            // the check below catches one that did not arrive.
            QTest::keyClick(&qml.view(), c.toLatin1());
        }
        ASSERT_EQ(text(name), value);
    }
    // A save button that is gone and one that is merely hidden both count as closed.
    bool closed()
    {
        QQuickItem* save = field("untisSave");
        return save == nullptr || !save->isVisible();
    }
    QString toast() const
    {
        const std::optional<ToastRequest>& current = ToastController::instance().current();
        // No toast reads as an empty string, which is what tests compare with when nothing should
        // be said.
        return current ? current->message : QString();
    }

    test::QmlView qml{QSize(900, 800)};
    ScriptedCredentials credentials;
    int savedCalls = 0;
};

TEST_F(WebUntisDialogTest, StoredCredentialsFillTheFieldsEmptyOnesStayEmpty)
{
    struct Case
    {
        const char* name;
        std::optional<UntisCredentials> stored;
        QStringList shown;
    };
    const Case cases[] = {
        {"none stored", std::nullopt, {"", "", "", ""}},
        {"server and user without school and password",
         UntisCredentials{QStringLiteral("ajax"), QString(), QStringLiteral("mueller"), QString()},
         {"ajax", "", "mueller", ""}},
        {"all four",
         UntisCredentials{QStringLiteral("ajax"), QStringLiteral("gym-nord"), QStringLiteral("mueller"),
                          QStringLiteral(" geheim ")},
         {"ajax", "gym-nord", "mueller", " geheim "}},
    };
    // All rows share one fixture, so each round closes the dialog before the next opens it with
    // other credentials.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        credentials.stored = c.stored;
        open();
        // Nothing shows while the answer is out.
        EXPECT_EQ(text("untisServer"), QString());
        credentials.loadGate.trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(test::waitUntil([&] {
            return QStringList{text("untisServer"), text("untisSchool"), text("untisUsername"), text("untisPassword")}
                   == c.shown;
        }));
        test::click(field("untisCancel"));
        ASSERT_TRUE(test::waitUntil([&] { return closed(); }));
    }
    // Filling and cancelling three times must not have reached the port's save.
    EXPECT_TRUE(credentials.saved.isEmpty());
}

TEST_F(WebUntisDialogTest, AnAnswerAfterTheDialogClosedIsIgnored)
{
    credentials.stored =
        UntisCredentials{QStringLiteral("ajax"), QStringLiteral("gym"), QStringLiteral("m"), QStringLiteral("p")};
    open();
    test::click(field("untisCancel"));
    ASSERT_TRUE(test::waitUntil([&] { return closed(); }));
    // The load is still waiting at its gate although the dialog has closed; its late answer must
    // neither reopen the dialog nor count as a save.
    credentials.loadGate.trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed());
    EXPECT_EQ(savedCalls, 0);
}

TEST_F(WebUntisDialogTest, SavingTrimsTheNamesKeepsThePasswordAndClosesWithTheToast)
{
    open();
    credentials.loadGate.trigger();
    type("untisServer", QStringLiteral(" ajax "));
    type("untisSchool", QStringLiteral("gym-nord "));
    type("untisUsername", QStringLiteral("  "));
    type("untisPassword", QStringLiteral(" pass wort "));
    // A name of blanks counts as empty: nothing is saved, nothing is said.
    test::click(field("untisSave"));
    // Lets pending events run, so that a save or toast set off by the click would show up in the
    // checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(credentials.saved.isEmpty());
    EXPECT_FALSE(closed());
    EXPECT_EQ(toast(), QString());

    type("untisUsername", QStringLiteral("mueller"));
    test::click(field("untisSave"));
    // No wait is needed, as the input is recorded before the save suspends. ASSERT stops the test
    // here, because first() must not be called on an empty list.
    ASSERT_EQ(credentials.saved.size(), 1);
    // Blanks around names go, so " ajax " becomes "ajax", but " pass wort " keeps its outer
    // blanks, which may belong to the password.
    EXPECT_EQ(credentials.saved.first(), (UntisCredentialsInput{"ajax", "gym-nord", "mueller", " pass wort "}));
    // While the save runs, both guarded actions wait.
    EXPECT_FALSE(field("untisSave")->isEnabled());
    EXPECT_FALSE(field("untisDisconnect")->isEnabled());
    credentials.saveGate.trigger();
    ASSERT_TRUE(test::waitUntil([&] { return closed(); }));
    // The callback is counted once for the completed save; the earlier click with a blank user
    // name did not add to it.
    EXPECT_EQ(savedCalls, 1);
    EXPECT_EQ(toast(), QStringLiteral("Zugangsdaten gespeichert."));
}

TEST_F(WebUntisDialogTest, AFailedOrBusySaveKeepsTheDialogAndItsValues)
{
    open();
    credentials.loadGate.trigger();
    type("untisServer", QStringLiteral("ajax"));
    type("untisSchool", QStringLiteral("gym"));
    type("untisUsername", QStringLiteral("mueller"));
    type("untisPassword", QStringLiteral("geheim"));
    struct Case
    {
        const char* name;
        WriteOutcome<> outcome;
        QString toast;
    };
    const Case cases[] = {
        {"failure", WriteFailure{}, QStringLiteral("Zugangsdaten konnten nicht gespeichert werden.")},
        {"busy", WriteBusy{}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToastController::instance().dismiss();
        credentials.outcome = c.outcome;
        // The click starts a save that holds at the gate, and the trigger then releases it with
        // this row's outcome.
        test::click(field("untisSave"));
        credentials.saveGate.trigger();
        // The save button is enabled again once the attempt is over, which also lets the next row
        // use the same open dialog.
        ASSERT_TRUE(test::waitUntil([&] { return field("untisSave")->isEnabled(); }));
        // A failure is announced, while a busy outcome stays silent; the toast was dismissed above
        // so the first row's message cannot leak into the second.
        EXPECT_EQ(toast(), c.toast);
        EXPECT_FALSE(closed());
        EXPECT_EQ((QStringList{text("untisServer"), text("untisSchool"), text("untisUsername"), text("untisPassword")}),
                  (QStringList{"ajax", "gym", "mueller", "geheim"}));
    }
    EXPECT_EQ(savedCalls, 0);
}

TEST_F(WebUntisDialogTest, TrennenIsOfferedWithoutCredentialsAndOpensTheDisconnectOverTheSection)
{
    open();
    credentials.loadGate.trigger();
    QQuickItem* disconnect = field("untisDisconnect");
    // stored was left at nullopt, so the button must be usable even though the load found nothing.
    ASSERT_TRUE(disconnect != nullptr && disconnect->isVisible() && disconnect->isEnabled());
    test::click(disconnect);
    ASSERT_TRUE(test::waitUntil([&] { return closed(); }));
    EXPECT_EQ(credentials.disconnects, 1);
    // The disconnect gets the item the dialog was opened over, not the dialog, which closes in the
    // same step.
    EXPECT_EQ(credentials.disconnectedOver, qml.root());
    EXPECT_TRUE(credentials.saved.isEmpty());
}

}  // namespace
}  // namespace sorvantik
