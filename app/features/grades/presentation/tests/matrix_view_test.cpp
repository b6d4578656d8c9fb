#include "app/core/presentation/keyboard/grid_focus_cell.h"
#include "app/core/presentation/keyboard/grid_focus_scope.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/router/app_nav.h"
#include "app/core/router/router.h"
#include "app/core/router/router_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/presentation/grade_pages.h"
#include "app/features/grades/presentation/tests/matrix_fixture.h"
#include "app/features/grades/presentation/tests/work_screens_window.h"
#include "packages/class_register/classes/class_commands.h"
#include "packages/observability/fire_in_session.h"
#include "tests/support/qml_view.h"
#include "tests/support/settled_click.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

void qml_register_types_Sorvantik_Grades();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkGradesTypes = &qml_register_types_Sorvantik_Grades;

using test::waitUntil;

// The class details page at 900 × 700 (the wide layout) over the real database, with the filled
// class and the first semester in view.
class MatrixViewTest : public test::MatrixTest
{
protected:
    void TearDown() override
    {
        view.reset();
        router.reset();
        MatrixTest::TearDown();
    }

    void mount(QSize size = QSize(900, 700))
    {
        fillClass();
        std::vector<Override> more = test::openWorkScreens(size, pageFiles, view, frames, router);
        for (Override& binding : matrixOverrides()) {
            more.push_back(std::move(binding));
        }
        session = makeQuickSession(&view->view(), std::move(more));
        setFilter(1);
        test::showWorkScreens(*view, *router, *session);
        detach(AppNav::classDetails(*router, schoolClass), LogArea::ui, QStringLiteral("Klasse"));
        ASSERT_TRUE(
            waitUntil([&] { return matrix() != nullptr && matrix()->state() == GradeMatrixTableModel::State::Grid; }));
        ASSERT_TRUE(waitUntil([&] { return nameCell(pupil) != nullptr; }));
        ASSERT_TRUE(settled());
        view->render();
    }

    // Stack views take no input while a page moves in or out.
    bool settled() { return test::routerStacksSettled(*view); }

    QQuickItem* item(const char* name) { return view->findInWindow(QString::fromUtf8(name)); }
    GradeMatrixTableModel* matrix()
    {
        QQuickItem* table = item("gradeMatrixTable");
        return table ? table->findChild<GradeMatrixTableModel*>(QStringLiteral("gradeMatrixTableModel")) : nullptr;
    }
    GridFocusScope* scope() { return qobject_cast<GridFocusScope*>(item("matrixFocusScope")); }
    QList<GridFocusCell*> cells()
    {
        QList<GridFocusCell*> found;
        collect(view->view().contentItem(), found);
        return found;
    }
    static void collect(QQuickItem* from, QList<GridFocusCell*>& into)
    {
        if (auto* cell = qobject_cast<GridFocusCell*>(from); cell != nullptr && cell->isVisible()) {
            into.append(cell);
        }
        for (QQuickItem* child : from->childItems()) {
            collect(child, into);
        }
    }
    GridFocusCell* cellAt(const QString& rowKey, const QString& colKey)
    {
        for (GridFocusCell* cell : cells()) {
            if (cell->rowKey().toString() == rowKey && cell->colKey().toString() == colKey) {
                return cell;
            }
        }
        return nullptr;
    }
    GridFocusCell* nameCell(const QString& studentId)
    {
        return cellAt(MatrixRowRef::student(studentId).toString(), MatrixColRef::name().toString());
    }
    static QString col(const MatrixColumn& column) { return MatrixColRef::data(column).toString(); }
    static QString row(const QString& studentId) { return MatrixRowRef::student(studentId).toString(); }

    // "row col" of the focused cell, or the focused item's name.
    QString focused()
    {
        QQuickItem* at = view->view().activeFocusItem();
        if (auto* cell = qobject_cast<GridFocusCell*>(at)) {
            return cell->rowKey().toString() + u' ' + cell->colKey().toString();
        }
        return at ? at->objectName() : QStringLiteral("nichts");
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        test::key(view->view(), key, modifiers);
        view->render();
    }
    // Tab from the page until a matrix cell has the focus.
    void tabIn()
    {
        for (int i = 0; i < 20 && qobject_cast<GridFocusCell*>(view->view().activeFocusItem()) == nullptr; ++i) {
            press(Qt::Key_Tab);
        }
        ASSERT_NE(qobject_cast<GridFocusCell*>(view->view().activeFocusItem()), nullptr) << focused().toStdString();
    }
    // Shown and holding the keyboard focus: on a busy machine the focus moves in a turn after the
    // body appears, and an Escape sent before it would reach the matrix.
    bool dialogShown(const char* part = "dialogBody")
    {
        return waitUntil([&] {
            QQuickItem* popup = item(part);
            while (popup != nullptr && popup->parentItem() != nullptr
                   && !popup->parentItem()->inherits("QQuickOverlay")) {
                popup = popup->parentItem();
            }
            QQuickItem* at = view->view().activeFocusItem();
            return popup != nullptr && at != nullptr && (at == popup || popup->isAncestorOf(at));
        });
    }
    QString dialogTitle()
    {
        QQuickItem* title = item("dialogTitle");
        return title ? title->property("text").toString() : QString();
    }
    bool closeDialog()
    {
        press(Qt::Key_Escape);
        return waitUntil([&] { return item("dialogBody") == nullptr; });
    }
    std::optional<GradeEntity> storedAssessmentGrade(const QString& student, const QString& assessmentId)
    {
        return test::storedGrade(*session, student, assessmentId);
    }

    // The class's daily scale as numbers 1 to 6, where it was five symbols.
    void numericDailyScale()
    {
        // As stored: the fixture's copy already names numbers.
        const SchoolClassEntity stored = test::waitFor(classes->getClass(classA));
        expectOk(test::waitFor(
            session->read(classCommandsProvider)
                ->updateClass(stored, ClassUpdate{.participationSystem = QStringLiteral("noten_1_6")}, true)));
        ASSERT_TRUE(waitUntil([&] {
            const GradingSystemPtr& scale = matrix()->schoolClass().participationSystem;
            return scale && scale->id() == QStringLiteral("noten_1_6");
        }));
    }

    // Lesson days up to the 16th: more than the data pane shows; today is the 9th.
    void moreLessonDays()
    {
        auto days = session->read(dailyEntryCommandsProvider);
        for (int d = 1; d <= 16; ++d) {
            expectOk(
                test::waitFor(days->saveParticipation(CalendarDay::of(2024, 10, d), std::nullopt, ben, Decimal(2))));
        }
    }
    // Waits until the data pane shows today's lesson day at its right edge; answers that offset,
    // or −1 when it never does.
    double openedAtToday()
    {
        QQuickItem* data = nullptr;
        double expected = -1;
        const bool shown = waitUntil([&] {
            view->render();
            data = item("matrixData");
            if (data == nullptr || matrix() == nullptr || !settled()) {
                return false;
            }
            expected = matrix()->cells()->columns().initialScrollOffset(today, data->width());
            return expected > 0 && data->property("contentX").toDouble() == expected;
        });
        EXPECT_TRUE(shown) << (data ? data->property("contentX").toDouble() : -1.0) << " instead of " << expected;
        return shown ? expected : -1;
    }
    // The dialog's grade button with that label.
    QQuickItem* gradeButton(const QString& label)
    {
        const std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* from) -> QQuickItem* {
            for (QQuickItem* child : from->childItems()) {
                if (child->objectName() == QStringLiteral("gradeButton") && child->property("text") == label) {
                    return child;
                }
                if (QQuickItem* found = find(child)) {
                    return found;
                }
            }
            return nullptr;
        };
        return find(view->view().contentItem());
    }

    QTemporaryDir pageFiles;
    std::unique_ptr<test::QmlView> view;
    std::shared_ptr<WindowFrameScheduler> frames;
    std::shared_ptr<Router> router;
};

TEST_F(MatrixViewTest, TabEntersAtTheEntryDayAndArrowsSkipTheCellsWithoutAction)
{
    mount();
    tabIn();
    // Every September day lies before today: the last day column, for the first pupil.
    const QString lastDay = col(MatrixColumn::day(CalendarDay::of(2024, 9, 20)));
    EXPECT_EQ(focused(), row(pupil) + u' ' + lastDay);
    press(Qt::Key_Home);
    EXPECT_EQ(focused(), row(pupil) + u' ' + MatrixColRef::name().toString());
    const QString expected[] = {col(MatrixColumn::totalAverage()), col(MatrixColumn::oralAverage()),
                                col(MatrixColumn::assessment(AssessmentUIModel(diktat))),
                                col(MatrixColumn::participationAverage())};
    for (const QString& next : expected) {
        press(Qt::Key_Right);
        EXPECT_EQ(focused(), row(pupil) + u' ' + next);
    }
    // Up from a pupil's assessment cell reaches its header; from an average there is none.
    press(Qt::Key_Left);
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), MatrixRowRef::header().toString() + u' ' + expected[2]);
}

TEST_F(MatrixViewTest, DigitsWriteDeleteAsksAndEnterOpensTheDialogs)
{
    mount();
    tabIn();
    const QString diktatCol = col(MatrixColumn::assessment(AssessmentUIModel(diktat)));
    press(Qt::Key_Home);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), row(clara) + u' ' + diktatCol);
    press(Qt::Key_3);
    ASSERT_TRUE(waitUntil([&] {
        const auto grade = storedAssessmentGrade(clara, diktat.id);
        return grade && grade->value == Decimal(3);
    }));
    // 7 has no grade of the scale.
    press(Qt::Key_7);
    settleWrites();
    EXPECT_EQ(storedAssessmentGrade(clara, diktat.id)->value, Decimal(3));

    // Anna's "2" with its note: Delete asks first.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    press(Qt::Key_Delete);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Note löschen?"));
    ASSERT_TRUE(closeDialog());
    EXPECT_TRUE(storedAssessmentGrade(pupil, diktat.id).has_value());

    press(Qt::Key_Return);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Diktat\nAdler, Anna"));
    ASSERT_TRUE(closeDialog());

    // The last day cell of the row opens the pupil's day.
    press(Qt::Key_End);
    press(Qt::Key_Return);
    ASSERT_TRUE(dialogShown("dailyEntryStudentName"));
    EXPECT_EQ(item("dailyEntryStudentName")->property("text").toString(), QStringLiteral("Adler, Anna"));
    ASSERT_TRUE(closeDialog());
}

TEST_F(MatrixViewTest, TypedGradesAreStoredAfterTheMatrixHasGone)
{
    grades->delays = {300, 0, 0};
    mount();
    tabIn();
    press(Qt::Key_Home);
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Right);
    }
    press(Qt::Key_Down);
    press(Qt::Key_1);
    press(Qt::Key_Down);
    press(Qt::Key_5);
    router->pop();
    settleWrites();
    EXPECT_EQ(storedAssessmentGrade(ben, diktat.id)->value, Decimal(1));
    EXPECT_EQ(storedAssessmentGrade(clara, diktat.id)->value, Decimal(5));
}

TEST_F(MatrixViewTest, DayCellsTakeADigitAndAConfirmedDeleteKeepsTheNoteWhereAnAssessmentGradeGoes)
{
    mount();
    numericDailyScale();
    tabIn();
    press(Qt::Key_End);
    const QString tuesday = col(MatrixColumn::day(kTuesday));
    const QString nextTuesday = col(MatrixColumn::day(kNextTuesday));
    press(Qt::Key_Left);
    press(Qt::Key_Down);
    ASSERT_EQ(focused(), row(ben) + u' ' + nextTuesday);
    press(Qt::Key_4);
    ASSERT_TRUE(waitUntil([&] { return storedOf(ben, kNextTuesday).value() == Decimal(4); }));
    // The cell follows once the pupil's watched grades have delivered.
    EXPECT_TRUE(waitUntil([&] {
        view->render();
        GridFocusCell* cell = cellAt(row(ben), nextTuesday);
        return cell != nullptr && cell->property("text").toString() == QStringLiteral("4");
    }));

    // Anna's "2" of the 10th with its note: the confirmed delete leaves the note.
    press(Qt::Key_Up);
    press(Qt::Key_Left);
    ASSERT_EQ(focused(), row(pupil) + u' ' + tuesday);
    press(Qt::Key_Delete);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Note löschen?"));
    test::click(item("dialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !storedOf(pupil, kTuesday).value().has_value(); }));
    EXPECT_EQ(storedOf(pupil, kTuesday).note(), QStringLiteral("gut mitgemacht"));

    // Anna's "Diktat" grade goes whole, note and all.
    ASSERT_TRUE(waitUntil([&] { return item("dialogBody") == nullptr; }));
    press(Qt::Key_Home);
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Right);
    }
    ASSERT_EQ(focused(), row(pupil) + u' ' + col(MatrixColumn::assessment(AssessmentUIModel(diktat))));
    press(Qt::Key_Delete);
    ASSERT_TRUE(dialogShown());
    test::click(item("dialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return !storedAssessmentGrade(pupil, diktat.id).has_value(); }));
}

// Today is 9 October 2024: the spring days lie after it. The first entry on such a day asks,
// once for that day.
TEST_F(MatrixViewTest, RecordingOnADayAfterTodayAsksOnceForThatDay)
{
    mount();
    numericDailyScale();
    setFilter(2);
    const MatrixColumn spring = MatrixColumn::day(kSpring);
    ASSERT_TRUE(waitUntil([&] { return matrix()->cells()->columns().indexOf(spring) >= 0; }));
    const auto typeTwo = [&](const QString& student) {
        matrix()->typeGrade(MatrixGeometryObject::keyOf({MatrixRowRef::student(student), MatrixColRef::data(spring)}),
                            QStringLiteral("2"));
    };
    typeTwo(pupil);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Tag in der Zukunft"));
    test::click(item("dialogCancel"));
    settleWrites();
    EXPECT_FALSE(storedOf(pupil, kSpring).value().has_value());

    typeTwo(pupil);
    ASSERT_TRUE(dialogShown());
    test::click(item("dialogConfirm"));
    ASSERT_TRUE(waitUntil([&] { return storedOf(pupil, kSpring).value() == Decimal(2); }));
    ASSERT_TRUE(waitUntil([&] { return item("dialogBody") == nullptr; }));

    // That day asks no more: Clara's digit is stored at once.
    typeTwo(clara);
    ASSERT_TRUE(waitUntil([&] { return storedOf(clara, kSpring).value() == Decimal(2); }));
    EXPECT_EQ(item("dialogBody"), nullptr);

    // Another day after today asks before quick grading opens; cancelled, it stays closed.
    const QList<MatrixColumn>& columns = matrix()->cells()->columns().columns();
    const int referatDay = matrix()->cells()->columns().indexOf(MatrixColumn::day(CalendarDay::of(2025, 3, 10)));
    ASSERT_GE(referatDay, 0);
    ASSERT_LT(referatDay, columns.size());
    matrix()->activateHeader(referatDay);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Tag in der Zukunft"));
    test::click(item("dialogCancel"));
    ASSERT_TRUE(waitUntil([&] { return item("dialogBody") == nullptr; }));
    EXPECT_EQ(item("quickGradingScreen"), nullptr);
}

TEST_F(MatrixViewTest, ARightClickOnANameOpensTheRenameDialog)
{
    mount();
    GridFocusCell* name = nameCell(ben);
    ASSERT_NE(name, nullptr);
    const QPoint at = name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint();
    QTest::mouseClick(&view->view(), Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(dialogShown());
    EXPECT_EQ(dialogTitle(), QStringLiteral("Namen bearbeiten"));
    ASSERT_TRUE(closeDialog());
}

TEST_F(MatrixViewTest, TheHeaderFollowsTheColumnsAndANewAssessmentKeepsTheLeftColumn)
{
    mount();
    GradeMatrixTableModel* table = matrix();
    const int shown = table->cells()->columns().size();
    // Ten more lesson days in October give the data pane room to scroll.
    auto days = session->read(dailyEntryCommandsProvider);
    for (int d = 1; d <= 10; ++d) {
        expectOk(test::waitFor(days->saveParticipation(CalendarDay::of(2024, 10, d), std::nullopt, ben, Decimal(2))));
    }
    ASSERT_TRUE(waitUntil([&] { return table->cells()->columns().size() == shown + 10; }));
    auto* data = item("matrixData");
    auto* header = item("matrixHeader");
    const MatrixColumns before = table->cells()->columns();
    const double participation = before.offsetAt(before.indexOf(MatrixColumn::participationAverage()));
    data->setProperty("contentX", participation + 3);
    view->render();
    ASSERT_EQ(data->property("contentX").toDouble(), participation + 3);
    EXPECT_EQ(header->property("contentX").toDouble(), participation + 3);
    const double headerY = header->mapToScene(QPointF(0, 0)).y();

    add(QStringLiteral("Vokabeltest"), 1, CalendarDay::of(2024, 9, 27), 1.0);
    ASSERT_TRUE(waitUntil([&] { return table->cells()->columns().size() == before.size() + 1; }));
    const MatrixColumns& now = table->cells()->columns();
    const double target = now.offsetAt(now.indexOf(MatrixColumn::participationAverage())) + 3;
    EXPECT_GT(target, participation + 3);
    ASSERT_TRUE(waitUntil([&] {
        view->render();
        return data->property("contentX").toDouble() == target;
    })) << data->property("contentX").toDouble()
        << " instead of " << target;
    EXPECT_EQ(header->property("contentX").toDouble(), target);
    EXPECT_EQ(header->mapToScene(QPointF(0, 0)).y(), headerY);
}

// A page that opens shows today's lesson day at the right edge of the data pane, and every later
// opening does the same.
TEST_F(MatrixViewTest, TheClassPageOpensAtTodaysLessonDay)
{
    moreLessonDays();
    mount();
    for (int opening = 0; opening < 3; ++opening) {
        if (opening > 0) {
            router->pop();
            ASSERT_TRUE(waitUntil([&] { return matrix() == nullptr && settled(); }));
            detach(AppNav::classDetails(*router, schoolClass), LogArea::ui, QStringLiteral("Klasse"));
            ASSERT_TRUE(waitUntil(
                [&] { return matrix() != nullptr && matrix()->state() == GradeMatrixTableModel::State::Grid; }));
        }
        const double expected = openedAtToday();
        ASSERT_GT(expected, 0) << "opening " << opening;
        // It stays there once the page has settled.
        test::runEventsFor(300);
        view->render();
        EXPECT_EQ(item("matrixData")->property("contentX").toDouble(), expected) << "opening " << opening;
    }
}

// Today's header tells its day and month whole beside the edit icon, also with two-digit ones; the
// other days' headers too.
TEST_F(MatrixViewTest, TodaysHeaderShowsItsWholeDateBesideTheIcon)
{
    moreLessonDays();
    today = CalendarDay::of(2024, 10, 16);
    mount();
    ASSERT_GT(openedAtToday(), 0);
    const QString header = MatrixRowRef::header().toString();
    for (int day = 14; day <= 16; ++day) {
        SCOPED_TRACE(day);
        GridFocusCell* cell = cellAt(header, col(MatrixColumn::day(CalendarDay::of(2024, 10, day))));
        ASSERT_NE(cell, nullptr);
        QQuickItem* text = test::findItem(cell, QStringLiteral("matrixHeaderText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("text").toString(), QStringLiteral("%1.10.").arg(day));
        EXPECT_FALSE(text->property("truncated").toBool());
    }
}

// Shift with the wheel and a horizontal wheel move the day columns; the plain wheel does not.
TEST_F(MatrixViewTest, ShiftWheelAndHorizontalWheelScrollTheDayColumns)
{
    moreLessonDays();
    mount();
    const double opened = openedAtToday();
    ASSERT_GT(opened, 0);
    QQuickItem* data = item("matrixData");
    const QPointF at = data->mapToScene(QPointF(data->width() / 2, 10));
    const auto turn = [&](QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(at, view->view().mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(&view->view(), &wheel);
        view->render();
        return data->property("contentX").toDouble();
    };
    // With Shift, turned away from the user: towards the earlier days; towards the user: the later.
    const double back = turn(QPoint(0, 120), Qt::ShiftModifier);
    EXPECT_LT(back, opened);
    const double forth = turn(QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_GT(forth, back);
    const double left = turn(QPoint(120, 0), Qt::NoModifier);
    EXPECT_LT(left, forth);
    const double plain = turn(QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(plain, left);
}

// Back from a pupil's page by Escape, the keyboard is on that pupil's name again, its ring shown.
TEST_F(MatrixViewTest, EscapeFromAPupilsPageGivesTheFocusBackToItsName)
{
    mount();
    router->registerPage(QStringLiteral("StudentDetailScreen"),
                         QUrl(QStringLiteral("qrc:/qt/qml/Sorvantik/Students/StudentDetailScreen.qml")));
    tabIn();
    GridFocusCell* name = nameCell(ben);
    ASSERT_NE(name, nullptr);
    test::click(name);
    ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/dashboard/student-details"); }));
    ASSERT_TRUE(settled());
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return router->location() != QStringLiteral("/dashboard/student-details"); }));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(waitUntil([&] { return focused() == row(ben) + u' ' + MatrixColRef::name().toString(); }))
        << focused().toStdString();
    EXPECT_TRUE(nameCell(ben)->showRing());
    // The keys go on from there.
    press(Qt::Key_Down);
    EXPECT_EQ(focused(), row(clara) + u' ' + MatrixColRef::name().toString());
}

// A sync round brings the class and its pupils again while a grade dialog is open: the matrix
// stays where it was, and the grade the dialog confirms is stored.
TEST_F(MatrixViewTest, TheClassAndPupilsArrivingAgainUnderAGradeDialogKeepTheScrollAndThePick)
{
    moreLessonDays();
    mount();
    const double shown = openedAtToday();
    ASSERT_GT(shown, 0);
    const auto arriveAgain = [&] {
        session->invalidate(studentsForClassProvider(classA));
        session->invalidate(classProvider(classA));
        test::runEventsFor(100);
        view->render();
    };
    GradeMatrixTableModel* table = matrix();
    const int diktatAt = table->cells()->columns().indexOf(MatrixColumn::assessment(AssessmentUIModel(diktat)));
    table->activateCell(table->cells()->rowOf(clara), diktatAt);
    ASSERT_TRUE(dialogShown());
    arriveAgain();
    QQuickItem* two = gradeButton(QStringLiteral("2"));
    ASSERT_NE(two, nullptr);
    test::click(two);
    arriveAgain();
    test::click(item("assessmentGradeDone"));
    ASSERT_TRUE(waitUntil([&] { return item("dialogBody") == nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        const auto grade = storedAssessmentGrade(clara, diktat.id);
        return grade && grade->value == Decimal(2);
    }));
    arriveAgain();
    test::runEventsFor(300);
    view->render();
    EXPECT_EQ(item("matrixData")->property("contentX").toDouble(), shown);
}

TEST_F(MatrixViewTest, CrossingSixHundredPixelsSwapsListAndMatrixAndNamesShowAsTyped)
{
    const QString tagged = addStudent(classA, QStringLiteral("<b>x</b>"), QStringLiteral("Zander"));
    mount();
    GridFocusCell* name = nameCell(tagged);
    ASSERT_NE(name, nullptr);
    QQuickItem* label = test::findItem(name, QStringLiteral("matrixName"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->property("text").toString().contains(QStringLiteral("<b>x</b>")));
    EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));

    view->view().resize(500, 700);
    ASSERT_TRUE(waitUntil([&] { return matrix() == nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem* list = item("studentList");
        return list != nullptr && list->isVisible();
    }));
    view->view().resize(900, 700);
    ASSERT_TRUE(
        waitUntil([&] { return matrix() != nullptr && matrix()->state() == GradeMatrixTableModel::State::Grid; }));
    EXPECT_FALSE(item("studentList")->isVisible());
}

}  // namespace
}  // namespace sorvantik
