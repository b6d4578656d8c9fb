/*
 * Opens the dialogs from a button in an offscreen window and works them with keys and clicks, then
 * checks both the items on screen and the stored rows. makeView puts a page of the router with the
 * opener button into a new window; a dialog is shown from that opener, and settle waits until it
 * stands still before input starts. dialogGone marks the end, after which storage, focus or route
 * are compared.
 */
#include "app/core/utils/dialogs/dialog_frame_model.h"
#include "app/features/grades/presentation/dialogs/assessment_form_dialog.h"
#include "app/features/grades/presentation/dialogs/assessment_grade_dialog.h"
#include "app/features/grades/presentation/dialogs/grade_override_dialog.h"
#include "app/core/router/route_page.h"
#include "app/core/router/router.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "app/features/grades/presentation/tests/grade_dialogs_fixture.h"
#include "packages/observability/fire_in_session.h"
#include "tests/support/qml_view.h"

#include <QTest>

#include <gtest/gtest.h>

void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

// Taking the address gives the linker a reference to the QML module's registration, which could
// otherwise be dropped from a static library along with the types.
[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

// The dialogs opened from a button of an offscreen window, over the real database.
class GradeDialogsViewTest : public test::GradeDialogsTest
{
protected:
    void SetUp() override
    {
        GradeDialogsTest::SetUp();
        router->start(QStringLiteral("/dashboard"));
    }
    void TearDown() override
    {
        // The window goes first, because its items and dialogs may still use the session that the
        // base destroys.
        view.reset();
        GradeDialogsTest::TearDown();
    }

    // The opener stands on a page of the router, as a screen's button does.
    void makeView(int width)
    {
        // A new view replaces the old window, and `opener` is looked up again since the previous
        // pointer dies with its window.
        view = std::make_unique<test::QmlView>(QSize(width, 900));
        ASSERT_TRUE(view->load(QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Sorvantik.Router\n"
                                          "RoutePageHost { objectName: \"host\"; anchors.fill: parent\n"
                                          "  Button { objectName: \"opener\"; text: \"Öffnen\"; focus: true } }")));
        qobject_cast<RoutePageHost*>(view->root())->setPage(router->leaf());
        opener = view->find<QQuickItem>(QStringLiteral("opener"));
        // Focus has to be on the button beforehand, or the later check that closing returns it
        // there would have nothing to return to.
        opener->forceActiveFocus();
    }

    void openForm(int width, std::optional<AssessmentEntity> existing = std::nullopt)
    {
        makeView(width);
        AssessmentFormDialog::show(opener, *session,
                                   AssessmentFormDialog::Inputs{schoolClass, {}, std::nullopt, std::move(existing)});
        settle();
    }

    QQuickItem* item(const char* name) { return view->findInWindow(QString::fromUtf8(name)); }
    bool shows(const char* name)
    {
        QQuickItem* found = item(name);
        return found != nullptr && found->isVisible();
    }
    // Waits until the frame stands still (dialogs move in).
    void settle()
    {
        QPointF last(-1, -1);
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* body = item("dialogBody");
            if (body == nullptr) {
                return false;
            }
            view->render();
            const QPointF at = body->mapToScene(QPointF(0, 0));
            // exchange stores the new position and yields the one before it, which is the start
            // value (-1, -1) in the first round. With y at 40, 20 and 20 the third round is the
            // first to match, so the wait ends once two renders in a row agree.
            return std::exchange(last, at) == at;
        }));
    }
    bool dialogGone()
    {
        return test::waitUntil([&] { return item("dialogBody") == nullptr; });
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { test::key(view->view(), key, modifiers); }
    void type(const char* text)
    {
        // Sends one key click per byte, so the text has to be plain ASCII; an umlaut would arrive
        // as two wrong keys.
        for (const char* c = text; *c != 0; ++c) {
            QTest::keyClick(&view->view(), *c);
        }
    }
    // Tabs until the item has the focus; false after 30 presses.
    bool tabTo(const char* name)
    {
        // The focus is tested before a press, so an item that already has it costs none. The limit
        // ends the loop when the item is not in the tab order.
        for (int tabs = 0; tabs < 30; ++tabs) {
            if (item(name) != nullptr && item(name)->hasActiveFocus()) {
                return true;
            }
            key(Qt::Key_Tab);
        }
        return false;
    }
    QQuickItem* gradeButton(const QString& label)
    {
        QList<QQuickItem*> buttons;
        // The buttons share one object name, so the label decides; null comes back when none
        // carries it.
        collect(view->view().contentItem(), QStringLiteral("gradeButton"), buttons);
        for (QQuickItem* button : buttons) {
            if (button->property("text").toString() == label || button->property("label").toString() == label) {
                return button;
            }
        }
        return nullptr;
    }
    static void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& found)
    {
        // Visual children are walked instead of QObject children, because delegates of a Repeater
        // need not be QObject children of the item that shows them. The search also goes on below
        // a match.
        for (QQuickItem* child : from->childItems()) {
            if (child->objectName() == name) {
                found.append(child);
            }
            collect(child, name, found);
        }
    }

    std::shared_ptr<test::FakeFrameScheduler> frames = std::make_shared<test::FakeFrameScheduler>();
    // `frames` must be declared above, since members are initialised in order and the router takes
    // it here. The three true flags describe a user who is past setup and has an open session.
    std::shared_ptr<Router> router = std::make_shared<Router>(
        [] { return RedirectInputs{.onboarded = true, .recoveryVerified = true, .sessionOpen = true}; }, frames);
    std::unique_ptr<test::QmlView> view;
    QQuickItem* opener = nullptr;
};

TEST_F(GradeDialogsViewTest, TheFormTakesTheNameFirstTabsThroughItsFieldsAndEnterInTheWeightSaves)
{
    openForm(800);
    EXPECT_EQ(item("dialogTitle")->property("text"), QStringLiteral("Neue Leistung anlegen"));
    ASSERT_TRUE(item("assessmentName")->hasActiveFocus());
    type("Test 1");
    key(Qt::Key_Tab);
    EXPECT_TRUE(item("assessmentDate")->hasActiveFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(item("assessmentType")->hasActiveFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(item("assessmentSemester")->hasActiveFocus());
    // The number of stops between semester and weight is left open, so extra fields there do not
    // break the test.
    ASSERT_TRUE(tabTo("assessmentWeightExact"));
    // Ctrl+A selects whatever the field holds, so the typing replaces it instead of adding to it.
    // The entry with a comma is stored as 2.5.
    QTest::keyClick(&view->view(), Qt::Key_A, Qt::ControlModifier);
    type("2,5");
    key(Qt::Key_Return);
    ASSERT_TRUE(dialogGone());
    const QList<AssessmentEntity> stored = storedAssessments();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name, QStringLiteral("Test 1"));
    EXPECT_EQ(stored.first().weight, Decimal::parse(u"2.5"));
    // The semester was only tabbed through, so 1 is the form's own start, matching a current day
    // in the first semester.
    EXPECT_EQ(stored.first().semester, 1);
    EXPECT_TRUE(test::waitUntil([&] { return opener->hasActiveFocus(); }));
}

TEST_F(GradeDialogsViewTest, EscapeClosesWithoutSavingAndGivesTheFocusBackToTheOpener)
{
    openForm(800);
    // No field is clicked first: the name field has the focus when the form opens, so the draft
    // text lands there.
    type("Entwurf");
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(test::waitUntil([&] { return opener->hasActiveFocus(); }));
    EXPECT_TRUE(storedAssessments().isEmpty());
}

TEST_F(GradeDialogsViewTest, TypeAndSemesterStandSideBySideOnlyFrom400OfContent)
{
    openForm(399);
    EXPECT_LT(item("dialogContent")->width(), 400);
    // Scene positions are compared, since the two fields may have different parents: a greater y
    // means below, an equal y means side by side.
    EXPECT_GT(item("assessmentSemester")->mapToScene(QPointF(0, 0)).y(),
              item("assessmentType")->mapToScene(QPointF(0, 0)).y());
    key(Qt::Key_Escape);
    ASSERT_TRUE(dialogGone());

    openForm(800);
    EXPECT_GE(item("dialogContent")->width(), 400);
    EXPECT_EQ(item("assessmentSemester")->mapToScene(QPointF(0, 0)).y(),
              item("assessmentType")->mapToScene(QPointF(0, 0)).y());
    EXPECT_FALSE(shows("assessmentQuickGrading"));
    EXPECT_FALSE(shows("assessmentDelete"));
}

TEST_F(GradeDialogsViewTest, DeletingAsksWithTheCountedGradesAndDeletesOnConfirmation)
{
    // A name with markup shows whether the dialogs pass it on as typed.
    const AssessmentEntity existing = addAssessment(QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(isWriteOk(test::waitFor(
        session->read(gradeCommandsProvider)->saveAssessmentGrade(existing.id, std::nullopt, pupil, Decimal(2)))));
    openForm(800, existing);
    EXPECT_EQ(item("dialogTitle")->property("text"), QStringLiteral("Leistung bearbeiten"));
    EXPECT_EQ(item("assessmentName")->property("text"), QStringLiteral("<b>x</b>"));
    EXPECT_TRUE(shows("assessmentQuickGrading"));
    test::click(item("assessmentDelete"));
    ASSERT_TRUE(test::waitUntil([&] { return shows("dialogConfirm"); }));
    // The single grade saved above appears in the text as "einer Note".
    EXPECT_EQ(item("dialogMessage")->property("text"),
              QStringLiteral("„<b>x</b>“ wird mit einer Note auf allen Geräten gelöscht."));
    test::click(item("dialogConfirm"));
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(storedAssessments().isEmpty());
    EXPECT_TRUE(storedGrades().isEmpty());
}

TEST_F(GradeDialogsViewTest, SchnelleintragungClosesTheFormAndOpensQuickGradingOfTheAssessment)
{
    const AssessmentEntity existing = addAssessment(QStringLiteral("Klausur 1"));
    openForm(800, existing);
    ASSERT_TRUE(shows("assessmentQuickGrading"));
    test::click(item("assessmentQuickGrading"));
    ASSERT_TRUE(dialogGone());
    ASSERT_TRUE(test::waitUntil([&] { return router->location() == "/dashboard/quick-assessment-grading"; }));
    // `extra` can hold other argument types too; get_if gives null for those, so the assertion
    // guards the reads below.
    const auto* args = std::get_if<QuickAssessmentGradingArgs>(&*router->leaf()->extra());
    ASSERT_NE(args, nullptr);
    EXPECT_EQ(args->existingAssessment, existing);
    EXPECT_EQ(args->schoolClass.id, classA);
    EXPECT_TRUE(storedAssessments().size() == 1);
}

TEST_F(GradeDialogsViewTest, TheGradeDialogShowsTheAssessmentAsTypedAndFertigSavesTheTappedGrade)
{
    const AssessmentEntity existing = addAssessment(QStringLiteral("<b>x</b>"));
    makeView(800);
    // The task ends once the dialog is open, not when it closes, so it can be awaited here and the
    // dialog used afterwards.
    const bool opened = test::waitFor(
        AssessmentGradeDialog::show(opener, *session,
                                    AssessmentGradeDialog::Inputs{existing, QStringLiteral("Anna Adler"), std::nullopt,
                                                                  schoolClass, studentOf(classA, pupil)}));
    settle();
    EXPECT_TRUE(opened);
    EXPECT_EQ(item("dialogTitle")->property("text"), QStringLiteral("<b>x</b>\nAnna Adler"));
    EXPECT_FALSE(shows("assessmentGradeDelete"));
    EXPECT_FALSE(shows("toggleUnexcused"));
    test::click(gradeButton(QStringLiteral("2")));
    test::click(item("assessmentGradeDone"));
    ASSERT_TRUE(dialogGone());
    ASSERT_EQ(storedGrades().size(), 1);
    EXPECT_EQ(storedGrades().first().value, Decimal(2));
    EXPECT_TRUE(test::waitUntil([&] { return opener->hasActiveFocus(); }));
}

TEST_F(GradeDialogsViewTest, TheOverrideDialogShowsItsKindAndTheInputAloneAndDeletesAfterTheQuestion)
{
    ASSERT_TRUE(isWriteOk(test::waitFor(session->read(gradeOverrideCommandsProvider)
                                            ->set(QStringLiteral("noten_1_6"), GradeOverrideKind::participation,
                                                  std::nullopt, GradeScope::semester2, pupil, Decimal(3)))));
    GradeOverrideEntity existing = storedOverrides().first();
    makeView(800);
    // The task is left running instead of being awaited; settle then waits for the dialog to
    // appear and come to rest.
    detach(GradeOverrideDialog::show(
               opener, *session,
               GradeOverrideDialog::Inputs{QStringLiteral("Anna Adler"), existing, schoolClass.examGradingSystem,
                                           GradeOverrideKind::participation, GradeScope::semester2, pupil}),
           LogArea::ui, QStringLiteral("Überschreibung zeigen"));
    settle();
    EXPECT_EQ(item("dialogTitle")->property("text"), QStringLiteral("Mitarbeitsnote · 2. Halbjahr\nAnna Adler"));
    EXPECT_TRUE(shows("gradeOverrideExplanation"));
    EXPECT_FALSE(shows("universalGradingForm"));
    EXPECT_TRUE(gradeButton(QStringLiteral("3"))->property("selected").toBool());
    test::click(item("gradeOverrideDelete"));
    ASSERT_TRUE(test::waitUntil([&] { return shows("dialogConfirm"); }));
    EXPECT_EQ(item("dialogMessage")->property("text"), QStringLiteral("Die Berechnung greift danach wieder."));
    test::click(item("dialogConfirm"));
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(storedOverrides().isEmpty());
}

}  // namespace
}  // namespace sorvantik
