/*
 * Drives the class dialogs and flows through a QML view and checks what the user sees as well as
 * what is stored. A typical test seeds classes, opens the bare page, starts a dialog's coroutine
 * with that page as context and waits for an item by its object name before it types, clicks or
 * reads the item's model. It then waits for the dialog to go or the task to end, and only after
 * that compares the toast and the repository's classes. The waits matter because the dialogs and
 * their writes finish asynchronously; an assertion made too early would see the state before the
 * action.
 */
#include "app/core/school_year/active_year.h"
#include "app/core/school_year/providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/features/classes/presentation/class_color_picker.h"
#include "app/features/classes/presentation/class_pages.h"
#include "app/features/classes/presentation/dialogs/add_or_edit_class_dialog.h"
#include "app/features/classes/presentation/dialogs/change_class_year_dialog.h"
#include "app/features/classes/presentation/dialogs/class_context_menu_dialog.h"
#include "app/features/classes/presentation/dialogs/class_merge_dialog.h"
#include "app/features/classes/presentation/dialogs/promote_classes_dialog.h"
#include "app/features/classes/presentation/promotion_flow.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/features/classes/presentation/utils/grading_system_change_confirmation.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/data_providers.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/class_register/tests/grade_fakes.h"

#include <QPointer>
#include <QQmlProperty>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace sorvantik {
namespace {

// The page holds nothing but a named item, which page() looks up and the tests pass as the context
// object of the dialogs.
constexpr const char* kPage = "Item { objectName: \"page\"; anchors.fill: parent }";

class ClassDialogsTest : public test::ClassScreensTest
{
protected:
    QObject* page() const { return item(QStringLiteral("page")); }
    // Gives null both when no item has that name and when its model is of another type, so a test
    // should check the pointer before reading from it.
    template<typename T>
    T* modelOf(const char* content)
    {
        QQuickItem* root = item(QString::fromLatin1(content));
        return root != nullptr ? qobject_cast<T*>(root->property("model").value<QObject*>()) : nullptr;
    }
    // Selects and deletes the old content first, so the text replaces what the field held and an
    // empty text just clears it. The characters go through toLatin1(), so only Latin-1 text can be
    // typed. A failed assertion leaves this helper only; the calling test runs on.
    void type(const char* field, const QString& text)
    {
        QQuickItem* input = item(QString::fromLatin1(field));
        ASSERT_NE(input, nullptr);
        input->forceActiveFocus();
        QTest::keyClick(&qml->view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&qml->view(), Qt::Key_Backspace);
        for (const QChar c : text) {
            QTest::keyClick(&qml->view(), c.toLatin1());
        }
    }
    SchoolClassUIModel uiOf(const SchoolClassEntity& entity) { return SchoolClassUIModel::fromEntity(entity); }
};

TEST_F(ClassDialogsTest, AddingAClassRefusesABlankNameAndSavesTheTrimmedOne)
{
    addClass(QStringLiteral("7a"));
    open(kPage);
    std::optional<QCoro::Task<void>> running = AddOrEditClassDialog::show(page(), *session);
    ASSERT_TRUE(shows(QStringLiteral("classNameField")));
    auto* form = modelOf<AddOrEditClassModel>("classForm");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->title(), QStringLiteral("Neue Klasse anlegen"));
    EXPECT_EQ(form->schoolYear(), QStringLiteral("24/25"));
    EXPECT_TRUE(form->yearChoices().contains(QStringLiteral("24/25")));
    // The preview names a class without a name "Klasse", whole (a short bold title once lost its
    // last letters to rounding).
    QQuickItem* previewTitle = test::findItem(item(QStringLiteral("colorPreview")), QStringLiteral("cardTitle"));
    ASSERT_NE(previewTitle, nullptr);
    EXPECT_EQ(previewTitle->property("text"), QStringLiteral("Klasse"));
    EXPECT_FALSE(previewTitle->property("truncated").toBool());

    // Three spaces are not an empty string, so the refusal shows that the name is judged after
    // trimming.
    type("classNameField", QStringLiteral("   "));
    test::click(item(QStringLiteral("classSave")));
    ASSERT_TRUE(shows(QStringLiteral("classNameError")));
    EXPECT_EQ(item(QStringLiteral("classNameError"))->property("text"),
              QStringLiteral("Der Name darf nicht leer sein"));

    type("classNameField", QStringLiteral(" 8b "));
    EXPECT_TRUE(gone(QStringLiteral("classNameError")));
    // 360 and 0 degrees are the same hue, and the form folds the former into the latter. The
    // stored colour must then be 0, which is a real hue (red) and differs from nullopt, the value
    // for no colour.
    form->setColor(360.0);
    EXPECT_EQ(form->color(), QVariant(0));
    test::click(item(QStringLiteral("classSave")));
    ASSERT_TRUE(gone(QStringLiteral("classNameField")));
    EXPECT_EQ(toastText(), QStringLiteral("Klasse 8b angelegt."));
    const QList<SchoolClassEntity> stored = test::waitFor(classes->getClasses());
    // The search for exactly "8b" also proves the trimming, since " 8b " was typed and an
    // untrimmed name would not be found.
    const auto added = std::find_if(stored.begin(), stored.end(), [](const auto& c) { return c.name == "8b"; });
    ASSERT_NE(added, stored.end());
    // The subject field was never touched, and it must be stored as absent rather than as an empty
    // string.
    EXPECT_EQ(added->subject, std::nullopt);
    EXPECT_EQ(added->color, 0);
    EXPECT_EQ(added->schoolYear, QStringLiteral("24/25"));
}

// Typed letters change the name and the preview's title only: the colour swatches stay (while the
// name, the taken hues and the swatches shared one signal, every key rebuilt them all).
TEST_F(ClassDialogsTest, TypingTheNameRetitlesThePreviewAndKeepsEverySwatch)
{
    addClass(QStringLiteral("7a"));
    open(kPage);
    std::optional<QCoro::Task<void>> running = AddOrEditClassDialog::show(page(), *session);
    ASSERT_TRUE(shows(QStringLiteral("classNameField")));
    qml->render();
    // A QPointer turns null when its item is destroyed. If typing rebuilt the row, the old
    // swatches would show up as nulls in the count below, which plain pointers could not reveal.
    QList<QPointer<QQuickItem>> swatches;
    // The walk calls itself for each child, so it needs a named std::function; a lambda held by
    // auto could not refer to itself here.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* at) {
        if (at->objectName() == QLatin1String("colorSwatch")) {
            swatches.append(at);
        }
        for (QQuickItem* child : at->childItems()) {
            collect(child);
        }
    };
    collect(item(QStringLiteral("classColorRow")));
    ASSERT_EQ(swatches.size(), classHues().size() + 1) << "no colour and the twelve hues";

    type("classNameField", QStringLiteral("8b"));
    qml->render();
    QQuickItem* previewTitle = test::findItem(item(QStringLiteral("colorPreview")), QStringLiteral("cardTitle"));
    ASSERT_NE(previewTitle, nullptr);
    EXPECT_EQ(previewTitle->property("text"), QStringLiteral("8b"));
    EXPECT_EQ(std::count_if(swatches.begin(), swatches.end(), [](const auto& swatch) { return swatch.isNull(); }), 0);
    test::click(item(QStringLiteral("classCancel")));
    ASSERT_TRUE(gone(QStringLiteral("classNameField")));
}

// A new class starts in its name field and Enter in the last field saves it; editing a class
// puts the focus on no field.
TEST_F(ClassDialogsTest, OnlyANewClassFocusesItsNameAndEnterInTheLastFieldSaves)
{
    const SchoolClassEntity existing = addClass(QStringLiteral("7a"));
    open(kPage);
    // Key events and hasActiveFocus() depend on an active window, so the test activates it and
    // waits before it looks at any focus.
    qml->view().requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&qml->view()));
    // The first pass creates a class and the second edits the seeded 7a. Both save through Enter,
    // so each leaves a trace in the stored list checked at the end.
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew);
        std::optional<QCoro::Task<void>> running = isNew ? AddOrEditClassDialog::show(page(), *session)
                                                         : AddOrEditClassDialog::show(page(), *session, uiOf(existing));
        ASSERT_TRUE(shows(QStringLiteral("classNameField")));
        QQuickItem* body = item(QStringLiteral("dialogBody"));
        // Waiting until the focus lies somewhere inside the dialog keeps the edit pass honest:
        // checked earlier, the name field would lack focus merely because the dialog had not taken
        // it yet.
        ASSERT_TRUE(test::waitUntil([&] {
            QQuickItem* focused = qml->view().activeFocusItem();
            return focused != nullptr && body->isAncestorOf(focused);
        }));
        qml->render();
        EXPECT_EQ(item(QStringLiteral("classNameField"))->hasActiveFocus(), isNew);
        // "Noten (1–6, 1 = beste Note)" shows whole, side by side or one below the other.
        for (const char* chooser : {"examSystemChooser", "participationSystemChooser"}) {
            QQuickItem* shown =
                test::findItem(item(QString::fromLatin1(chooser)), QStringLiteral("gradingSystemShown"));
            ASSERT_NE(shown, nullptr);
            EXPECT_FALSE(shown->property("truncated").toBool()) << shown->property("text").toString().toStdString();
        }
        if (isNew) {
            // These keys go to the window without a click on any field, so the name "9c" can only
            // come about if the name field really has the focus.
            for (const char c : {'9', 'c'}) {
                QTest::keyClick(&qml->view(), c);
            }
        }
        // type() moves the focus to the subject field, the last one, so the Return that follows is
        // pressed there.
        type("classSubjectField", QStringLiteral("Bio"));
        test::key(qml->view(), Qt::Key_Return);
        ASSERT_TRUE(gone(QStringLiteral("classNameField")));
    }
    const QList<SchoolClassEntity> stored = test::waitFor(classes->getClasses());
    QStringList subjects;
    for (const SchoolClassEntity& entity : stored) {
        subjects.append(entity.name + u' ' + entity.subject.value_or(QString()));
    }
    subjects.sort();
    // 7a keeps its name and gains the subject, while 9c is the class typed in the first pass;
    // neither pass may add a further class.
    EXPECT_EQ(subjects, (QStringList{"7a Bio", "9c Bio"}));
}

TEST_F(ClassDialogsTest, NothingOpensWhileTheDatabaseIsReadonly)
{
    open(kPage);
    test::waitFor(db->setReadonly(true));
    // Waiting on the task itself works here because show() ends without a dialog; if one opened,
    // the task would be left waiting for an answer nobody gives.
    test::waitFor(AddOrEditClassDialog::show(page(), *session));
    EXPECT_EQ(item(QStringLiteral("classNameField")), nullptr);
    EXPECT_EQ(toastText(), readonlyWriteNotice);
}

TEST_F(ClassDialogsTest, EverySessionGetsTheRolloverNoticeOfTheClassScreens)
{
    // The container gets the class session bindings and no override, so the cast shows which port
    // those bindings alone supply.
    Container bound(classSessionBindings());
    EXPECT_NE(std::dynamic_pointer_cast<RolloverNoticeFlow>(bound.read(rolloverNoticePortProvider)), nullptr);
}

TEST_F(ClassDialogsTest, EditingTakesTheOtherClassesHuesAsTakenAndClearsSubjectAndColour)
{
    // Three hues are set up to tell the cases apart: 247 on the edited class, 19 on a class of the
    // same year and 92 on one of another year. Only 19 may count as taken.
    SchoolClassEntity own = addClass(QStringLiteral("7a"), QStringLiteral("24/25"), QStringLiteral("Mathe"));
    test::waitFor(classes->updateClass(own, ClassUpdate{.color = FieldPatch<int>(SetField{247})}));
    const SchoolClassEntity red = addClass(QStringLiteral("7b"));
    test::waitFor(classes->updateClass(red, ClassUpdate{.color = FieldPatch<int>(SetField{19})}));
    const SchoolClassEntity otherYear = addClass(QStringLiteral("7c"), QStringLiteral("23/24"));
    test::waitFor(classes->updateClass(otherYear, ClassUpdate{.color = FieldPatch<int>(SetField{92})}));
    // The copy from addClass() dates from before the colour was written, so the class is read
    // again; otherwise the form would open without hue 247.
    own = test::waitFor(classes->getClass(own.id));
    open(kPage);
    // The dialog is opened only once the provider holds all three classes, since a shorter list
    // could lack the hue that the form must report as taken.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto value = session->read(classesProvider);
        return value.hasValue() && value.valueOrNull()->size() == 3;
    }));
    std::optional<QCoro::Task<void>> running = AddOrEditClassDialog::show(page(), *session, uiOf(own));
    ASSERT_TRUE(shows(QStringLiteral("classNameField")));
    auto* form = modelOf<AddOrEditClassModel>("classForm");
    EXPECT_EQ(form->title(), QStringLiteral("Klasse bearbeiten"));
    EXPECT_EQ(form->takenHues(), QVariantList{19});
    EXPECT_EQ(form->color(), QVariant(247));
    EXPECT_FALSE(item(QStringLiteral("classYearChooser"))->isVisible());

    // An empty subject and an invalid QVariant are the form's ways to clear a value, and both must
    // reach the store as nullopt instead of leaving the old value in place.
    type("classSubjectField", QString());
    form->setColor(QVariant());
    test::click(item(QStringLiteral("classSave")));
    ASSERT_TRUE(gone(QStringLiteral("classNameField")));
    EXPECT_EQ(toastText(), QStringLiteral("Klasse aktualisiert."));
    const SchoolClassEntity saved = test::waitFor(classes->getClass(own.id));
    EXPECT_EQ(saved.subject, std::nullopt);
    EXPECT_EQ(saved.color, std::nullopt);
}

TEST_F(ClassDialogsTest, TheGradingSystemQuestionComesOnlyForAChangeOverValuedGrades)
{
    auto grades = std::make_shared<gradetest::RecordingGradeRepository>();
    const SchoolClassEntity schoolClass = addClass(QStringLiteral("7a"));
    open(kPage, {gradeRepositoryProvider.overrideWithValue(std::shared_ptr<IGradeRepository>(grades))});
    const QString exam = schoolClass.examGradingSystem->id();
    const QString participation = schoolClass.participationSystem->id();

    // No change: yes without reading. A change without valued grades: yes without asking.
    EXPECT_TRUE(test::waitFor(confirmGradingSystemChangeIfNeeded(page(), *session, schoolClass, exam, participation)));
    // The recording repository notes the classes whose grades are read, so an empty list proves
    // that unchanged systems are accepted without a look at the grades.
    EXPECT_TRUE(grades->readClasses.isEmpty());
    GradeEntity unvalued;
    unvalued.id = QStringLiteral("g0");
    grades->gradesByClass[schoolClass.id] = {unvalued};
    EXPECT_TRUE(test::waitFor(confirmGradingSystemChangeIfNeeded(page(), *session, schoolClass,
                                                                 QStringLiteral("punkte_0_15"), participation)));

    // These two join the unvalued g0, which makes three grades in the list. The question must
    // still speak of 2, as a grade without a value needs no conversion.
    for (int i = 1; i <= 2; ++i) {
        GradeEntity valued;
        valued.id = QStringLiteral("g%1").arg(i);
        valued.value = Decimal(i);
        grades->gradesByClass[schoolClass.id].append(valued);
    }
    for (const bool confirm : {false, true}) {
        std::optional<bool> answer;
        // The lambda captures nothing and takes all it needs as parameters: it is a temporary that
        // is gone after this statement, while its coroutine is still suspended on the question,
        // and captures would die with it. The answer travels out through a pointer to a local that
        // outlives the wait below.
        auto asking = [](QObject* context, Container& container, SchoolClassEntity entity, QString participation,
                         std::optional<bool>* out) -> QCoro::Task<void> {
            *out = co_await confirmGradingSystemChangeIfNeeded(context, container, entity,
                                                               QStringLiteral("punkte_0_15"), participation);
        }(page(), *session, schoolClass, participation, &answer);
        ASSERT_TRUE(shows(QStringLiteral("dialogConfirm")));
        const QList<QQuickItem*> messages = all(QStringLiteral("dialogMessage"));
        if (!messages.isEmpty()) {
            EXPECT_TRUE(messages.first()->property("text").toString().startsWith(
                QStringLiteral("2 Noten wurden im bisherigen System erfasst.")));
        }
        test::click(item(QString::fromLatin1(confirm ? "dialogConfirm" : "dialogCancel")));
        ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, confirm);
        // The second pass looks for the same object names, so the first dialog must be gone or its
        // buttons could be taken for the new ones.
        ASSERT_TRUE(gone(QStringLiteral("dialogConfirm")));
    }
}

// The merge over stand-in writes: a busy and a failing merge keep the dialog open with its choice.
TEST_F(ClassDialogsTest, TheMergeDialogClosesOnlyWhenTheMergeWentThrough)
{
    auto repository = std::make_shared<test::FakeClassRepository>();
    gradetest::WriteGate gate;
    // Only the commands run on the fakes. The classes offered in the dialog come from the
    // fixture's repository, so neither the deletion nor the merge below removes them from the
    // choices.
    auto commands = std::make_shared<ClassCommands>(
        std::make_shared<ClassService>(repository, std::make_shared<test::FakeSettingsRepository>(),
                                       std::make_shared<gradetest::RecordingGradeRepository>(),
                                       std::make_shared<test::FakeWebUntisMappingRepository>()));
    const SchoolClassEntity source = addClass(QStringLiteral("7a"));
    const SchoolClassEntity target = addClass(QStringLiteral("7b"), QStringLiteral("24/25"), QStringLiteral("Bio"));
    // This class of another year must not be offered as a target, which is why exactly two choices
    // are expected further down.
    addClass(QStringLiteral("6a"), QStringLiteral("23/24"));
    // A class of the same year with another exam grading system: it is offered as a target but
    // must block the merge. It is looked up by name among the stored classes.
    const SchoolClassEntity points = [&] {
        test::waitFor(
            classes->addClass(ClassDraft{QStringLiteral("7c"), std::nullopt, QStringLiteral("24/25"),
                                         QStringLiteral("punkte_0_15"), QStringLiteral("fuenf_stufen"), std::nullopt}));
        for (const SchoolClassEntity& entity : test::waitFor(classes->getClasses())) {
            if (entity.name == QStringLiteral("7c")) {
                return entity;
            }
        }
        return SchoolClassEntity();
    }();
    open(kPage, {classCommandsProvider.overrideWithValue(commands)});
    ClassMergeDialog::show(page(), *session, uiOf(source));
    ASSERT_TRUE(shows(QStringLiteral("mergeWarning")));
    auto* merge = modelOf<ClassMergeModel>("classMergeContent");
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->warning(),
              QStringLiteral("Achtung: \"7a\" wird danach gelöscht. Es gilt der Sitzplan der Zielklasse, die neuen "
                             "Lernenden bekommen dort noch keinen Platz."));
    ASSERT_TRUE(test::waitUntil([&] { return merge->choices().size() == 2; }));
    EXPECT_EQ(merge->choices(), (QStringList{"7b (Bio)", "7c"}));
    EXPECT_FALSE(merge->canMerge());

    // Index 1 is 7c, whose point scale does not fit, so the reason appears and the button is
    // disabled. Going back to index 0, 7b, must clear both.
    merge->setTargetIndex(1);
    EXPECT_EQ(merge->mismatch(), QStringLiteral("Nicht möglich: \"7c\" verwendet ein anderes Notensystem. Bestehende "
                                                "Noten würden in der falschen Skala interpretiert."));
    EXPECT_FALSE(merge->canMerge());
    EXPECT_FALSE(item(QStringLiteral("mergeConfirm"))->isEnabled());
    merge->setTargetIndex(0);
    EXPECT_TRUE(merge->mismatch().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("mergeConfirm"))->isEnabled(); }));
    (void)points;
    // "Abbrechen", then "Verschmelzen" with the merge icon.
    QQuickItem* cancel = item(QStringLiteral("mergeCancel"));
    QQuickItem* confirm = item(QStringLiteral("mergeConfirm"));
    // Both positions are mapped to the scene because the buttons' own x values are relative to
    // their parents and might not be comparable.
    EXPECT_LT(cancel->mapToScene(QPointF(0, 0)).x(), confirm->mapToScene(QPointF(0, 0)).x());
    QQuickItem* mergeIcon = test::findItem(confirm, QStringLiteral("destructiveIcon"));
    ASSERT_NE(mergeIcon, nullptr);
    EXPECT_TRUE(mergeIcon->isVisible());
    EXPECT_EQ(mergeIcon->property("glyph").toString(), merge->mergeGlyph());

    // Busy: another class write holds the commands.
    repository->gate = &gate;
    auto holding = commands->deleteClassWithAllData(target);
    test::click(item(QStringLiteral("deleteTextButton")));
    // Nothing is supposed to happen after this click, so there is no condition to wait for; the
    // short pause gives a wrongly closing dialog or a stray toast time to appear.
    QTest::qWait(50);
    EXPECT_TRUE(item(QStringLiteral("mergeWarning"))->isVisible());
    EXPECT_EQ(merge->targetIndex(), 0);
    EXPECT_EQ(toastText(), QString());
    gate.open();
    // The held deletion has to end before the gate is taken away, so that the next click meets
    // free commands and fails for the reason set up below, not because they are busy.
    test::waitFor(std::move(holding));
    repository->gate = nullptr;

    // Failing: the error toast, the dialog and its choice stay.
    repository->error = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("mergeConfirm"))->isEnabled(); }));
    test::click(item(QStringLiteral("deleteTextButton")));
    ASSERT_TRUE(test::waitUntil([&] { return toastText() == QStringLiteral("Verschmelzen fehlgeschlagen."); }));
    EXPECT_TRUE(item(QStringLiteral("mergeWarning"))->isVisible());
    EXPECT_EQ(merge->targetIndex(), 0);

    // Through: closed, with the success toast.
    repository->error = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("mergeConfirm"))->isEnabled(); }));
    test::click(item(QStringLiteral("deleteTextButton")));
    ASSERT_TRUE(gone(QStringLiteral("mergeWarning")));
    EXPECT_EQ(toastText(), QStringLiteral("Klassen verschmolzen."));
    // The order of the pair matters: 7a is merged into 7b, and the source is the class that the
    // warning announced as deleted.
    EXPECT_EQ(repository->merged, std::make_pair(source.id, target.id));
}

TEST_F(ClassDialogsTest, PromotingProposesSuccessorNamesMarksDuplicatesAndCreatesTheClasses)
{
    QList<SchoolClassEntity> sources{addClass(QStringLiteral("5a")), addClass(QStringLiteral("5b")),
                                     addClass(QStringLiteral("Q1"))};
    // The target year already has "6B", while the proposal for 5b is "6b". The match has to ignore
    // case for the row to offer the existing class.
    addClass(QStringLiteral("6B"), QStringLiteral("25/26"));
    open(kPage);
    // The outer optional tells that the flow has finished, the inner one whether it brought a
    // receipt. A single optional could not tell a running flow from one that promoted nothing.
    std::optional<std::optional<PromotionReceipt>> result;
    auto running = [](QObject* context, Container& container, QList<SchoolClassEntity> sources,
                      std::optional<std::optional<PromotionReceipt>>* out) -> QCoro::Task<void> {
        *out = co_await startPromotion(context, container, sources, QStringLiteral("25/26"));
    }(page(), *session, sources, &result);
    ASSERT_TRUE(shows(QStringLiteral("promoteSubmit")));
    auto* promote = modelOf<PromoteClassesModel>("promoteContent");
    ASSERT_NE(promote, nullptr);
    EXPECT_EQ(promote->targetText(), QStringLiteral("Zieljahr: 25/26"));
    QStringList names;
    for (const PromotionRowsModel::Row& row : promote->rows()->rows()) {
        names.append(row.newName + u'|' + row.note);
    }
    // 5a and 5b move up one grade to 6a and 6b, whereas Q1 keeps its name. Only the second row
    // carries a note, spelled like the existing class.
    EXPECT_EQ(names, (QStringList{"6a|", "6b|In vorhandene „6B“ übernehmen", "Q1|"}));
    EXPECT_EQ(promote->submitLabel(), QStringLiteral("3 Klassen übernehmen"));

    // Trimmed and compared without case, " 6A " equals the first row's 6a, so both rows are marked
    // and the submit button is disabled until one is renamed.
    promote->setRowName(1, QStringLiteral(" 6A "));
    EXPECT_EQ(promote->rows()->rows()[0].note, QStringLiteral("Doppelter Name"));
    EXPECT_EQ(promote->rows()->rows()[1].note, QStringLiteral("Doppelter Name"));
    ASSERT_TRUE(test::waitUntil([&] { return !item(QStringLiteral("promoteSubmit"))->isEnabled(); }));
    promote->setRowName(1, QStringLiteral("6b"));
    // Rows count from zero, so this is Q1. Leaving it out lowers the label from 3 to 2, and it is
    // selected again so that the submission covers three classes.
    promote->setRowSelected(2, false);
    EXPECT_EQ(promote->submitLabel(), QStringLiteral("2 Klassen übernehmen"));
    promote->setRowSelected(2, true);
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("promoteSubmit"))->isEnabled(); }));
    test::click(item(QStringLiteral("promoteSubmit")));
    ASSERT_TRUE(test::waitUntil([&] { return result.has_value(); }, 5000));
    ASSERT_TRUE(result->has_value());
    // Of the three sources, 6a and Q1 become new classes and 5b goes into the existing 6B: two
    // created and one receiving.
    EXPECT_EQ((*result)->createdClassIds.size(), 2);
    EXPECT_EQ((*result)->receivingClassIds.size(), 1);
    const std::optional<ToastRequest>& toast = ToastController::instance().current();
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(toast->message, QStringLiteral("3 Klassen in 25/26 übernommen."));
    // Not the viewed year: the toast offers to look.
    ASSERT_TRUE(toast->action.has_value());
    EXPECT_EQ(toast->action->label, QStringLiteral("Ansehen"));
    QStringList in2526;
    for (const SchoolClassEntity& entity : test::waitFor(classes->getClasses())) {
        if (entity.schoolYear == QStringLiteral("25/26")) {
            in2526.append(entity.name);
        }
    }
    in2526.sort();
    // The existing class keeps its spelling and no second 6b appears. "6B" sorts before "6a"
    // because the comparison is by character code, where capitals come first.
    EXPECT_EQ(in2526, (QStringList{"6B", "6a", "Q1"}));
}

TEST_F(ClassDialogsTest, TheRolloverNoticeIsAcknowledgedWhateverTheAnswerAndPromotesOnlyOnUebernehmen)
{
    addClass(QStringLiteral("5a"), QStringLiteral("24/25"));
    open(kPage);
    for (const char* button : {"rolloverLater", "rolloverPromote"}) {
        SCOPED_TRACE(button);
        // The counters are declared inside the loop so that each answer starts from zero, and they
        // are captured by reference, so the flow must end within its own pass.
        int acknowledged = 0;
        int before = 0;
        std::function<QCoro::Task<void>()> acknowledge = [&acknowledged]() -> QCoro::Task<void> {
            ++acknowledged;
            co_return;
        };
        auto running =
            runRolloverNotice(page(), *session, acknowledge, QStringLiteral("25/26"), [&before] { ++before; });
        ASSERT_TRUE(shows(QString::fromLatin1(button)));
        const QList<QQuickItem*> paragraphs = all(QStringLiteral("rolloverParagraph"));
        ASSERT_EQ(paragraphs.size(), 2);
        // The singular fits the one seeded class, and 24/25 is the year before the new label
        // 25/26.
        EXPECT_TRUE(paragraphs[1]->property("text").toString().startsWith(QStringLiteral("Deine Klasse aus 24/25")));
        test::click(item(QString::fromLatin1(button)));
        ASSERT_TRUE(test::waitUntil([&] { return acknowledged == 1; }));
        if (QLatin1String(button) == QLatin1String("rolloverPromote")) {
            ASSERT_TRUE(shows(QStringLiteral("promoteCancel")));
            // The hook must have run by the time the promotion dialog is up, hence the check comes
            // before that dialog is cancelled.
            EXPECT_EQ(before, 1);
            test::click(item(QStringLiteral("promoteCancel")));
        } else {
            EXPECT_EQ(before, 0);
        }
        // Both answers must let the flow finish, and waiting here also keeps it from touching the
        // counters after they are gone.
        test::waitFor(std::move(running));
    }
}

TEST_F(ClassDialogsTest, TheMenuNamesTheClassPlainlyAndDeletesAfterTheQuestion)
{
    // The name looks like markup on purpose: the menu title and the toast must show the tags as
    // written instead of rendering them as bold text.
    const SchoolClassEntity schoolClass = addClass(QStringLiteral("<b>x</b>"));
    open(kPage);
    // Declining comes first, because confirming deletes the one class that both passes need.
    for (const bool confirm : {false, true}) {
        auto running = runClassMenu(page(), *session, uiOf(schoolClass), classMenuEntries());
        ASSERT_TRUE(shows(QStringLiteral("classMenu")));
        QStringList labels;
        for (const QVariant& entry : modelOf<ClassMenuModel>("classMenu")->entries()) {
            labels.append(entry.toMap().value(QStringLiteral("label")).toString());
        }
        EXPECT_EQ(labels, (QStringList{"Klasse bearbeiten", "Lernende hinzufügen", "Lernende übernehmen / vereinen",
                                       "Klasse mit anderer verschmelzen", "In ein Schuljahr übernehmen",
                                       "Schuljahr ändern", "Klasse löschen"}));
        bool titled = false;
        // More than one open dialog title may be found, so a single match among them is enough.
        for (QQuickItem* title : all(QStringLiteral("dialogTitle"))) {
            titled = titled || title->property("text").toString() == QStringLiteral("Optionen für <b>x</b>");
        }
        EXPECT_TRUE(titled);
        // The entries count from zero, so number 6 is the seventh label, "Klasse löschen".
        ASSERT_TRUE(shows(QStringLiteral("classMenuEntry6")));
        test::click(item(QStringLiteral("classMenuEntry6")));
        ASSERT_TRUE(shows(QStringLiteral("dialogConfirm")));
        test::click(item(QString::fromLatin1(confirm ? "dialogConfirm" : "dialogCancel")));
        test::waitFor(std::move(running));
        // No other class was added, so the count over the whole table is 1 after declining and 0
        // after confirming.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM school_classes")), confirm ? 0 : 1);
        EXPECT_EQ(toastText(), confirm ? QStringLiteral("Klasse „<b>x</b>“ gelöscht.") : QString());
    }
}

TEST_F(ClassDialogsTest, ChangingTheYearMovesTheClassOnceAYearIsChosen)
{
    const SchoolClassEntity schoolClass = addClass(QStringLiteral("7a"), QStringLiteral("24/25"));
    addClass(QStringLiteral("5a"), QStringLiteral("23/24"));
    open(kPage);
    // The classes cover 23/24 and 24/25, and 25/26 is the third year on offer. The dialog must
    // leave out the class's own year, so two choices remain.
    ASSERT_TRUE(test::waitUntil([&] { return session->read(availableSchoolYearsProvider).size() == 3; }));
    auto running = ChangeClassYearDialog::show(page(), *session, uiOf(schoolClass));
    ASSERT_TRUE(shows(QStringLiteral("changeYearMove")));
    auto* change = modelOf<ChangeClassYearModel>("changeYearContent");
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->choices(), (QStringList{"23/24", "25/26"}));
    EXPECT_TRUE(change->message().startsWith(QStringLiteral("„7a“ wird samt Lernenden, Noten")));
    EXPECT_FALSE(item(QStringLiteral("changeYearMove"))->isEnabled());
    // Index 1 is 25/26. Before this nothing is chosen and the move button stays disabled, so the
    // class cannot be moved by a premature click.
    change->setChosenIndex(1);
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("changeYearMove"))->isEnabled(); }));
    test::click(item(QStringLiteral("changeYearMove")));
    // The task ends after the move, so the toast and the stored year are compared only then.
    test::waitFor(std::move(running));
    EXPECT_EQ(toastText(), QStringLiteral("Klasse „7a“ nach 25/26 verschoben."));
    EXPECT_EQ(test::waitFor(classes->getClass(schoolClass.id)).schoolYear, QStringLiteral("25/26"));
}

}  // namespace
}  // namespace sorvantik
