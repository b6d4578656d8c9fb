/*
 * Checks the class settings from two sides. The dialog tests build the dialog on a container that
 * reads the fixture's database, change weights and systems through its setters, submit, and read
 * the class back from storage. The fixture records each question about a system change and answers
 * it with a flag the test sets. The view test loads only the QML content over a plain object with
 * the same properties and checks what is shown, hidden and moved.
 */
#include "app/core/presentation/toast/toast_controller.h"
#include "app/core/providers/composition_root.h"
#include "app/core/providers/core_providers.h"
#include "app/features/classes/providers.h"
#include "app/features/students/data/tests/student_storage_fixture.h"
#include "app/features/students/presentation/dialogs/class_settings_dialog.h"
#include "packages/injection/provider_kinds.h"
#include "tests/support/in_memory_local_prefs_store.h"
#include "app/features/students/presentation/tests/student_screens_gate.h"
#include "tests/support/qml_view.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

// Declared in the global namespace, since a declaration inside sorvantik would name a different
// function.
void qml_register_types_Sorvantik_Students();

namespace sorvantik {
namespace {

// Taking the address makes the linker keep the type registration, which the import of
// Sorvantik.Students in the QML below relies on; the variable itself is never read.
[[maybe_unused]] const auto linkStudentTypes = &qml_register_types_Sorvantik_Students;

// The class settings of class 5a over the real database, with the question about a system
// change answered by the test.
class ClassSettingsDialogTest : public test::StudentStorageTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because the overrides below hand its database and encryption
        // to the container.
        StudentStorageTest::SetUp();
        std::vector<Override> overrides{
            isSessionContainerProvider.overrideWithValue(true),
            tableAccessProvider.overrideWithValue(db),
            dataEncryptionServiceProvider.overrideWithValue(encryption),
            localPrefsStoreProvider.overrideWithValue(std::make_shared<test::InMemoryLocalPrefsStore>()),
        };
        for (Override& binding : compositionOverrides()) {
            overrides.push_back(std::move(binding));
        }
        session = std::make_unique<Container>(std::move(overrides));
    }
    void TearDown() override
    {
        // The container holds the fixture's database and encryption, so it goes before the base
        // tears them down.
        session.reset();
        StudentStorageTest::TearDown();
    }

    // Reads the class from storage on every call, so a check after submit sees what was really
    // written and not the dialog's own values.
    SchoolClassEntity stored() { return sorvantik::test::waitFor(classes->getClass(classA)); }

    std::unique_ptr<ClassSettingsDialog> open(const SchoolClassEntity& schoolClass, const QString& country = "DE")
    {
        return std::make_unique<ClassSettingsDialog>(
            schoolClass, country, Terminology::forCountry(country), session->read(classCommandsProvider),
            [this](SchoolClassEntity, QString exam, QString participation) -> QCoro::Task<bool> {
                // Noted before the answer is given, so a declined question is recorded as well.
                // The entry reads exam system, bar, participation system.
                asked.append(exam + u'|' + participation);
                co_return answer;
            },
            &opener);
    }

    std::unique_ptr<Container> session;
    // The dialogs get this object's address; as a fixture member it outlives them, since they are
    // locals of the test bodies.
    QObject opener;
    QStringList asked;
    bool answer = true;
};

// While the switch is off the first semester's oral weight drives both: 70 gives 70 and 70.
// Switched on they part, so 60 for the first leaves the second at 30. Switching off again copies
// 60 over the 30.
TEST_F(ClassSettingsDialogTest, TheSwitchFollowsTheWeightsAndTurningItOffAlignsTheSecondSemester)
{
    SchoolClassEntity schoolClass = stored();
    auto dialog = open(schoolClass);
    EXPECT_FALSE(dialog->differentSecond()) << "equal oral weights";
    EXPECT_EQ(dialog->firstOralCaption(), QStringLiteral("Mündlich / Schriftlich (Ganzes Jahr)"));
    dialog->setSemester1OralWeight(70);
    EXPECT_EQ(dialog->semester2OralWeight(), 70) << "without the switch both semesters move";

    dialog->setDifferentSecond(true);
    EXPECT_EQ(dialog->firstOralCaption(), QStringLiteral("Mündlich / Schriftlich (1. Halbjahr)"));
    dialog->setSemester2OralWeight(30);
    dialog->setSemester1OralWeight(60);
    EXPECT_EQ(dialog->semester2OralWeight(), 30);
    dialog->setDifferentSecond(false);
    EXPECT_EQ(dialog->semester2OralWeight(), 60) << "off resets the second to the first";

    // Only the local copy changes. The stored first weight is 50, so 40 for the second makes a new
    // dialog start with the switch on.
    schoolClass.semester2OralWeight = 40;
    EXPECT_TRUE(open(schoolClass)->differentSecond()) << "different oral weights";

    auto austrian = open(schoolClass, "AT");
    EXPECT_EQ(austrian->examLabel(), QStringLiteral("System für Schularbeiten"));
    EXPECT_EQ(austrian->switchLabel(), QStringLiteral("Abweichende Gewichtung im 2. Semester"));
    EXPECT_EQ(austrian->semesterCaption(), QStringLiteral("1. Semester / 2. Semester"));
}

// Takes one dialog through four submits: declined, busy, failed and stored. The same values stay
// in it throughout, so the last submit also proves that the three before it lost nothing.
TEST_F(ClassSettingsDialogTest, SaveAsksFirstCutsTheWeightsAndClosesOnlyWhenTheClassWasStored)
{
    auto dialog = open(stored());
    dialog->setDifferentSecond(true);
    dialog->setSemester1OralWeight(62.8);
    dialog->setSemester2OralWeight(33.4);
    dialog->setSemester1Weight(45.9);
    dialog->setExamSystemId(QStringLiteral("punkte_0_15"));
    DialogFrameModel shown(DialogDescription{}, 800);

    answer = false;
    sorvantik::test::waitFor(dialog->submit(&shown));
    // Only the exam system was changed; the participation system in the question is the one the
    // class already had.
    EXPECT_EQ(asked, QStringList{"punkte_0_15|fuenf_stufen"});
    EXPECT_FALSE(shown.result().has_value()) << "declined: open with its values";
    EXPECT_EQ(stored().semester1OralWeight, 50);

    answer = true;
    {
        test::StudentScreensGate gate;
        // Starts a command that waits at the gate, so the class commands are still occupied when
        // submit runs. The gate must open before the wait for this command, which could not end
        // otherwise.
        auto holding = session->read(classCommandsProvider)->run([&gate] { return gate.pass(); });
        sorvantik::test::waitFor(dialog->submit(&shown));
        gate.open();
        sorvantik::test::waitFor(std::move(holding));
    }
    EXPECT_FALSE(shown.result().has_value()) << "busy: open";
    EXPECT_EQ(stored().semester1OralWeight, 50);

    // The temporary trigger aborts each update of the classes table, which makes the write itself
    // fail after the question was answered with yes. It is dropped again before the last submit.
    sorvantik::test::waitFor(
        db->execute(QStringLiteral("CREATE TEMP TRIGGER fail_class BEFORE UPDATE ON school_classes "
                                   "BEGIN SELECT RAISE(ABORT, 'Schreibfehler'); END")));
    sorvantik::test::waitFor(dialog->submit(&shown));
    EXPECT_FALSE(shown.result().has_value()) << "failed: open";
    EXPECT_EQ(ToastController::instance().current()->message, QStringLiteral("Speichern fehlgeschlagen."));
    sorvantik::test::waitFor(db->execute(QStringLiteral("DROP TRIGGER temp.fail_class")));

    sorvantik::test::waitFor(dialog->submit(&shown));
    EXPECT_TRUE(shown.result().has_value());
    const SchoolClassEntity after = stored();
    // The weights are cut, not rounded: 62.8 is stored as 62 and 45.9 as 45, where rounding would
    // give 63 and 46.
    EXPECT_EQ(after.semester1OralWeight, 62);
    EXPECT_EQ(after.semester2OralWeight, 33);
    EXPECT_EQ(after.semester1Weight, 45);
    ASSERT_TRUE(after.examGradingSystem);
    EXPECT_EQ(after.examGradingSystem->id(), QStringLiteral("punkte_0_15"));
    EXPECT_EQ(after.name, QStringLiteral("5a"));
}

// The switch opens the second bar and closing it folds the bar away again.
TEST(ClassSettingsContentViewTest, TheSwitchShowsAndHidesTheSecondBar)
{
    test::QmlView qml(QSize(600, 800));
    ASSERT_TRUE(qml.load(QByteArray(R"qml(
import QtQuick
import Sorvantik.Students
Item {
    QtObject {
        id: settings
        property string country: "DE"
        property string systemsTitle: "Notensysteme"
        property string examLabel: "System für Klassenarbeiten"
        property string examSystemId: "noten_1_6"
        property string participationSystemId: "fuenf_stufen"
        property string weightsTitle: "Gewichtung"
        property real semester1OralWeight: 50
        property real semester2OralWeight: 50
        property real semester1Weight: 50
        property bool differentSecond: false
        property string firstOralCaption: differentSecond ? "Mündlich / Schriftlich (1. Halbjahr)"
                                                          : "Mündlich / Schriftlich (Ganzes Jahr)"
        property string switchLabel: "Abweichende Gewichtung im 2. Halbjahr"
        property string secondOralCaption: "Mündlich / Schriftlich (2. Halbjahr)"
        property string semesterCaption: "1. Halbjahr / 2. Halbjahr"
}
ClassSettingsContent
{
objectName:
    "content";
width:
    500;
model:
    settings
}
}
)qml")));
    // "Noten (1–6, 1 = beste Note)" shows whole: the two systems go one below the other.
    for (const char* chooser : {"classSettingsExam", "classSettingsParticipation"}) {
        // Both choosers contain an item of this name, so the search starts inside the chooser and
        // not at the root.
        QQuickItem* shown = test::findItem(test::findItem(qml.root(), QString::fromLatin1(chooser)),
                                           QStringLiteral("gradingSystemShown"));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return !shown->property("truncated").toBool(); }))
            << shown->property("text").toString().toStdString();
    }
    QQuickItem* second = test::findItem(qml.root(), QStringLiteral("classSettingsSecondOral"));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->isVisible());
    // The settings object is no visual item and has only a QML id, so the test reaches it through
    // the content's model property.
    QObject* settings = qml.find<QQuickItem>(QStringLiteral("content"))->property("model").value<QObject*>();
    ASSERT_NE(settings, nullptr);

    settings->setProperty("differentSecond", true);
    QQuickItem* slot = second->parentItem();
    // The bar's column lays itself out at the next polish; the slot then opens to its height.
    ASSERT_TRUE(test::waitUntil(
        [&] { return second->isVisible() && second->height() > 36 && slot->height() >= second->height(); }));
    const QQuickItem* semesters = test::findItem(qml.root(), QStringLiteral("classSettingsSemesters"));
    // Compares scene positions: the top of the semester bar must not lie above the bottom edge of
    // the opened second bar, or the two would overlap.
    EXPECT_GE(semesters->mapToScene(QPointF(0, 0)).y(), second->mapToScene(QPointF(0, second->height())).y());

    settings->setProperty("differentSecond", false);
    EXPECT_TRUE(test::waitUntil([&] { return !second->isVisible(); }));
}

}  // namespace
}  // namespace sorvantik
