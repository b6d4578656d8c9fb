/*
 * Tests the import from its plain rules up to the dialog: toast texts, proposals and widget looks
 * are compared as values, while the running flag, the overview and the mapping dialog are
 * exercised in an open page. For the page tests the WebUntis port and the course query are
 * replaced by two scripted objects that the fixture also keeps, so a test can steer them while the
 * page runs. A scripted analysis stays open until the test sets its release flag, which makes the
 * states in between observable. The dialog test additionally puts the class commands on fake
 * repositories, to make saving fail and to read what was saved.
 */
#include "app/core/providers/neighbour_providers.h"
#include "app/core/result/write_outcome_feedback.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "app/features/classes/presentation/acl/untis_class_acl.h"
#include "app/features/classes/presentation/controllers/class_import_controller.h"
#include "app/features/classes/presentation/dialogs/class_import_mapping_dialog.h"
#include "app/features/classes/presentation/screens/class_overview_screen.h"
#include "app/features/classes/presentation/tests/class_screens_fixture.h"
#include "app/features/classes/presentation/unlinked_courses_card.h"
#include "app/features/classes/presentation/untis_class_import_runner.h"
#include "app/features/classes/presentation/untis_import_action.h"
#include "app/features/classes/providers.h"
#include "packages/class_register/tests/class_fakes.h"
#include "packages/class_register/tests/grade_fakes.h"
#include "packages/core/readonly_mode_exception.h"
#include "packages/webuntis/web_untis_sync_exception.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// An empty item is enough where a test just needs something to hand to the dialog as its page.
constexpr const char* kPage = "Item { objectName: \"page\"; anchors.fill: parent }";

// The ids come class first, then subject, and together identify a course: course(6, 1, ...) and
// course(6, 2, ...) are two courses of one class.
ImportableClass course(qint64 classId, qint64 subjectId, const char* name, const char* subject)
{
    return ImportableClass{classId, subjectId, QString::fromUtf8(name), QString::fromUtf8(subject)};
}

// The year defaults to 25/26; the dialog test works in 24/25 and has to pass it.
SchoolClassEntity schoolClass(const char* id, const char* name, const char* year = "25/26")
{
    SchoolClassEntity entity;
    entity.id = QString::fromLatin1(id);
    entity.name = QString::fromUtf8(name);
    entity.schoolYear = QString::fromLatin1(year);
    return entity;
}

// The wording depends on the outcome and on what started the import. A failure reads the same for
// both origins, an unknown year and missing lessons are worded differently after a promotion, and
// "all linked" is announced for the button but not after a promotion.
TEST(UntisClassImportTextsTest, EachAnalysisSaysItsToastByOrigin)
{
    using O = UntisImportOrigin;
    // The exception's own message is appended to a fixed sentence, so "kaputt" becomes
    // "Klassen-Import fehlgeschlagen. kaputt".
    const auto failure = ImportAnalysis(ImportFailure{std::make_exception_ptr(StateError(QStringLiteral("kaputt")))});
    const auto unknown = ImportAnalysis(ImportYearUnknown{QStringLiteral("26/27")});
    // The button's toast prints this span without leading zeros, 4.8.2025 – 31.7.2026; the
    // promotion's toast names the school year instead.
    const auto none =
        ImportAnalysis(ImportNoLessons{DaySpan(CalendarDay::of(2025, 8, 4), CalendarDay::of(2026, 7, 31))});
    const auto linked = ImportAnalysis(ImportAllLinked{});
    const auto ended = ImportAnalysis(ImportSessionEnded{});
    const auto candidates = ImportAnalysis(ImportCandidates{{course(1, 2, "6a", "M")}});
    struct Case
    {
        const char* name;
        ImportAnalysis analysis;
        O origin;
        // Empty means that no toast may appear, which is an expectation of its own and not a gap
        // in the table.
        std::optional<UntisImportToast> toast;
    };
    const QString failed = QStringLiteral("Klassen-Import fehlgeschlagen. kaputt");
    const Case cases[] = {
        {"failure, button", failure, O::button, UntisImportToast{ToastKind::error, failed}},
        {"failure, promotion", failure, O::afterPromotion, UntisImportToast{ToastKind::error, failed}},
        // Without credentials the teacher reads where to set them.
        {"no credentials", ImportFailure{std::make_exception_ptr(WebUntisSyncException())}, O::button,
         UntisImportToast{ToastKind::error, QStringLiteral("Klassen-Import fehlgeschlagen. Keine WebUntis-Zugangsdaten "
                                                           "gespeichert. Bitte in den Einstellungen konfigurieren.")}},
        {"unknown, button", unknown, O::button,
         UntisImportToast{ToastKind::info,
                          QStringLiteral("WebUntis kennt das Schuljahr 26/27 noch nicht – dort ist nichts zu holen.")}},
        {"unknown, promotion", unknown, O::afterPromotion,
         UntisImportToast{ToastKind::info, QStringLiteral("WebUntis kennt das Schuljahr 26/27 noch nicht. Sobald der "
                                                          "Stundenplan dort steht, bietet die Klassenübersicht die "
                                                          "Kopplung an.")}},
        {"no lessons, button", none, O::button,
         UntisImportToast{ToastKind::info,
                          QStringLiteral("Im Zeitraum 4.8.2025 – 31.7.2026 liegen keine Stunden in WebUntis.")}},
        {"no lessons, promotion", none, O::afterPromotion,
         UntisImportToast{ToastKind::info, QStringLiteral("In WebUntis liegen für 25/26 noch keine Stunden. Die "
                                                          "Kopplung kommt mit dem nächsten Abgleich.")}},
        {"all linked, button", linked, O::button,
         UntisImportToast{ToastKind::success, QStringLiteral("Alle Klassen sind aktuell.")}},
        {"all linked, promotion", linked, O::afterPromotion, std::nullopt},
        {"session ended, button", ended, O::button, std::nullopt},
        {"session ended, promotion", ended, O::afterPromotion, std::nullopt},
        {"candidates", candidates, O::button, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<UntisImportToast> toast = untisImportToast(c.analysis, c.origin, QStringLiteral("25/26"));
        // An ASSERT, because the block below dereferences the expected toast, which is valid only
        // when both sides agree that there is one.
        ASSERT_EQ(toast.has_value(), c.toast.has_value());
        if (toast) {
            EXPECT_EQ(toast->kind, c.toast->kind);
            EXPECT_EQ(toast->text.toStdString(), c.toast->text.toStdString());
        }
    }
}

TEST(UntisClassImportRulesTest, CoursesAreProposedForTheFirstClassOfTheSameNameKeyElseAsNew)
{
    const QList<ClassImportEntry> entries = UntisClassAcl::toEntries(
        {course(6, 1, "6a", "M"), course(6, 2, "6a", "D"), course(7, 1, " 7  B ", "M"), course(9, 1, "9c", "M")});
    ASSERT_EQ(entries.size(), 4);
    // The entries keep the order of the courses given, so index 1 is the second course of class 6.
    EXPECT_EQ(entries[1].ref, (ExternalClassRef{6, 2}));
    EXPECT_EQ(entries[1].subject, QStringLiteral("D"));
    // The classes of the year in the chooser's order.
    const QList<SchoolClassEntity> year{schoolClass("c1", "6A"), schoolClass("c2", "6a"), schoolClass("c3", "7 b")};
    // Names are matched without regard to case or surplus spaces: " 7  B " finds "7 b", so c3.
    // Both "6A" and "6a" fit the two courses of 6a, and c1 wins because it stands first in the
    // list. No class fits "9c", so it is proposed as new.
    const QList<ClassImportTarget> proposed = proposedTargets(entries, year);
    const QList<ClassImportTarget> expected{MapToExisting{QStringLiteral("c1")}, MapToExisting{QStringLiteral("c1")},
                                            MapToExisting{QStringLiteral("c3")}, CreateAsNew{}};
    EXPECT_EQ(proposed, expected);
    // An id beyond the register's range is carried as 0, an id no course has.
    EXPECT_EQ(UntisClassAcl::toEntries({course(qint64(1) << 40, 3, "x", "y")}).front().ref, (ExternalClassRef{0, 3}));
}

TEST(UntisClassImportRulesTest, TheCardCountsCoursesOfTheCurrentYearAndTheActionSpinsWhileRunning)
{
    // One course takes the singular, three the plural. A count of zero hides the card, and so does
    // either flag being false, even with three courses waiting.
    EXPECT_EQ(unlinkedCoursesCardLook(true, true, 1),
              (UnlinkedCoursesCardLook{true, QStringLiteral("1 WebUntis-Kurs ohne Klasse")}));
    EXPECT_EQ(unlinkedCoursesCardLook(true, true, 3),
              (UnlinkedCoursesCardLook{true, QStringLiteral("3 WebUntis-Kurse ohne Klasse")}));
    EXPECT_FALSE(unlinkedCoursesCardLook(true, true, 0).shown);
    EXPECT_FALSE(unlinkedCoursesCardLook(true, false, 3).shown);
    EXPECT_FALSE(unlinkedCoursesCardLook(false, true, 3).shown);

    // The first argument is the running state: the action stays visible but changes its tooltip
    // and can no longer be used. The second argument decides whether it is shown at all.
    EXPECT_EQ(untisImportActionLook(true, true),
              (UntisImportActionLook{true, true, false, QStringLiteral("Import läuft")}));
    EXPECT_EQ(untisImportActionLook(false, true),
              (UntisImportActionLook{true, false, true, QStringLiteral("Klassen aus Untis importieren")}));
    EXPECT_FALSE(untisImportActionLook(false, false).shown);
}

// The class analysis as a script: it reports progress and answers when the test says so.
class ScriptedAnalysis final : public IWebUntisSync
{
public:
    // With this default a released run ends without candidates, so no dialog gets in the way.
    ImportAnalysis answer = ImportAllLinked{};
    // Once true it stays true: analyses already waiting finish, and later ones do not wait at all.
    bool release = false;
    // Empty until an analysis has begun, so tests also use it as the sign that one is under way. A
    // later analysis overwrites it with its own callback.
    UntisProgress progress;
    std::exception_ptr failure;
    int started = 0;

    QCoro::Task<ImportAnalysis> analyzeMissingClassesForYear(QString, UntisProgress onProgress) override
    {
        ++started;
        // Checked before the callback is stored and before the wait, so a scripted failure ends
        // the run whatever release says.
        if (failure) {
            std::rethrow_exception(failure);
        }
        progress = std::move(onProgress);
        // Sleeping in short steps hands control back to the event loop, so the page keeps working
        // and the test gets to set release.
        while (!release) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
        ImportAnalysis result = answer;
        co_return result;
    }
    QCoro::Task<UntisSyncResult> syncTeacherTimetable(bool, std::optional<CalendarDay>) override
    {
        co_return UntisFresh{};
    }
    QCoro::Task<UntisSyncResult> fetchTimegrid() override { co_return UntisFresh{}; }
    QCoro::Task<std::optional<UntisSchoolYearDates>> fetchSchoolYearDates(int) override { co_return std::nullopt; }
    // There is no co_return or co_await in the body, so this is an ordinary function: the
    // exception leaves at the call itself, not when the task is awaited.
    QCoro::Task<FullYearImport> syncFullYear(QString, UntisProgress, SchoolYearConfigSet) override
    {
        throw StateError(QStringLiteral("im Test nicht gebraucht"));
    }
    QCoro::Task<void> testCredentials(QString, QString, QString, QString) override { co_return; }
};

// Gives the same courses for whatever year is asked, so a test that cares about the year has to
// look it up in the recorded list.
class CountedCourses final : public IImportableClassesQuery
{
public:
    QList<ImportableClass> courses;
    QStringList years;
    QCoro::Task<QList<ImportableClass>> execute(QString schoolYear, DaySpan) override
    {
        years.append(schoolYear);
        co_return QList(courses);
    }
};

class ClassImportTest : public test::ClassScreensTest
{
protected:
    // The caller's overrides come first in the list and the scripted objects are appended, so each
    // page test runs without a WebUntis server.
    void openWith(std::vector<Override> extra = {}, const QByteArray& body = kPage)
    {
        extra.push_back(
            untisFetchSiteProvider.overrideWithValue(std::make_shared<UntisFetchSite>(UntisFetchOnDevice{})));
        extra.push_back(webUntisSyncPortProvider.overrideWithValue(std::shared_ptr<IWebUntisSync>(untis)));
        extra.push_back(
            importableClassesQueryProvider.overrideWithValue(std::shared_ptr<IImportableClassesQuery>(courses)));
        open(body, std::move(extra));
    }
    QObject* page() const { return item(QStringLiteral("page")); }
    bool running() { return session->read(classImportControllerProvider).running; }
    // Null while the dialog is not on the page, and also when its model is of another type;
    // callers assert before using it.
    ClassImportMappingModel* mapping()
    {
        QQuickItem* root = item(QStringLiteral("classImportMapping"));
        return root != nullptr ? qobject_cast<ClassImportMappingModel*>(root->property("model").value<QObject*>())
                               : nullptr;
    }

    // Shared with the provider, so a flag set here is seen by the analysis that is already
    // running. GoogleTest builds a new fixture for each test, so no script carries over.
    std::shared_ptr<ScriptedAnalysis> untis = std::make_shared<ScriptedAnalysis>();
    std::shared_ptr<CountedCourses> courses = std::make_shared<CountedCourses>();
};

TEST_F(ClassImportTest, TheRunningFlagHoldsAcrossProgressAndARebuiltControllerIsLeftAlone)
{
    openWith();
    // Held across the invalidation below: the same controller object is asked for a new run
    // afterwards.
    const std::shared_ptr<ClassImportController> controller = session->notifier(classImportControllerProvider);
    EXPECT_FALSE(running());
    // Left running on purpose. The next line expects the flag as soon as the call returns, before
    // any progress has been reported.
    auto first = controller->analyzeMissingClasses(QStringLiteral("24/25"));
    EXPECT_TRUE(running());
    ASSERT_TRUE(test::waitUntil([&] { return bool(untis->progress); }));
    untis->progress(0.5, QStringLiteral("Woche 3"));
    EXPECT_TRUE(running());

    // Rebuilt meanwhile: not running; the old analysis neither sets nor clears the flag again.
    session->invalidate(classImportControllerProvider);
    EXPECT_FALSE(running());
    // This is still the first run's callback, because the second run has not started yet and so
    // has not replaced it.
    untis->progress(0.7, QStringLiteral("Woche 4"));
    EXPECT_FALSE(running());
    // Both runs now overlap, the first still waiting for release. The flag is up again because of
    // the new run.
    auto second = controller->analyzeMissingClasses(QStringLiteral("24/25"));
    EXPECT_TRUE(running());
    untis->release = true;
    EXPECT_TRUE(std::holds_alternative<ImportAllLinked>(test::waitFor(std::move(first))));
    test::waitFor(std::move(second));
    EXPECT_FALSE(running());

    // A failure is an answer too, and ends the run.
    untis->failure = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    // The exception does not come out of the awaited task; the controller turns it into an
    // ImportFailure value.
    const ImportAnalysis failed = test::waitFor(controller->analyzeMissingClasses(QStringLiteral("24/25")));
    EXPECT_TRUE(std::holds_alternative<ImportFailure>(failed));
    EXPECT_FALSE(running());
}

TEST_F(ClassImportTest, TheOverviewSpinsWhileAnImportRunsAndCountsUnlinkedCoursesOfTheCurrentYear)
{
    // Three courses but two classes: the card has to say 3, because it counts courses and not
    // class names.
    courses->courses = {course(1, 1, "5a", "M"), course(1, 2, "5a", "D"), course(2, 1, "5b", "M")};
    openWith({}, "ClassOverviewScreen { anchors.fill: parent }");
    ASSERT_TRUE(shows(QStringLiteral("unlinkedCoursesCard")));
    EXPECT_EQ(item(QStringLiteral("unlinkedCoursesText"))->property("text").toString(),
              QStringLiteral("3 WebUntis-Kurse ohne Klasse"));
    EXPECT_TRUE(courses->years.contains(QStringLiteral("24/25")));
    QQuickItem* action = item(QStringLiteral("untisImportAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());
    EXPECT_EQ(action->property("tooltip").toString(), QStringLiteral("Klassen aus Untis importieren"));

    test::click(action);
    // The analysis cannot finish before release is set, so the spinner and the tooltip can be
    // checked without racing the end of the run.
    ASSERT_TRUE(test::waitUntil([&] { return !action->isEnabled(); }));
    EXPECT_TRUE(item(QStringLiteral("untisImportSpinner"))->isVisible());
    EXPECT_EQ(action->property("tooltip").toString(), QStringLiteral("Import läuft"));
    EXPECT_EQ(toastText(), QStringLiteral("Suche nach Klassen für das gesamte Schuljahr 24/25 in WebUntis…"));
    // The analysis answers "all linked" although the course query still lists three. The two
    // scripts are independent, and here just the end of the run is looked at.
    untis->release = true;
    ASSERT_TRUE(test::waitUntil([&] { return action->isEnabled(); }));
    EXPECT_FALSE(item(QStringLiteral("untisImportSpinner"))->isVisible());
    EXPECT_EQ(toastText(), QStringLiteral("Alle Klassen sind aktuell."));

    // Another year than the current one: no card.
    addClass(QStringLiteral("9a"), QStringLiteral("23/24"));
    auto* overview = qml->root()->findChild<ClassOverviewModel*>(QStringLiteral("classOverviewModel"));
    ASSERT_NE(overview, nullptr);
    // The query would report three courses for 23/24 as well, so the card disappears because of
    // the year and not for want of courses.
    overview->switchYear(QStringLiteral("23/24"));
    ASSERT_TRUE(gone(QStringLiteral("unlinkedCoursesCard")));
}

TEST_F(ClassImportTest, TheMappingDialogProposesSavesOnlyWhenItWentThroughAndCancelWritesNothing)
{
    // Kept apart from the commands so that the test can set its error and read the recorded
    // import.
    auto repository = std::make_shared<test::FakeClassRepository>();
    auto commands = std::make_shared<ClassCommands>(
        std::make_shared<ClassService>(repository, std::make_shared<test::FakeSettingsRepository>(),
                                       std::make_shared<gradetest::RecordingGradeRepository>(),
                                       std::make_shared<test::FakeWebUntisMappingRepository>()));
    openWith({classCommandsProvider.overrideWithValue(commands)});
    // "6A" and the older "6a" differ only in case. The year must keep them apart, so that courses
    // are proposed for c6 and never for the class of 23/24.
    const QList<SchoolClassEntity> everyClass{schoolClass("c6", "6A", "24/25"), schoolClass("old", "6a", "23/24"),
                                              schoolClass("c5", "5b", "24/25")};
    // The first name contains markup to show that it is displayed literally. Subject M is given
    // before D, so the sorting is visible too.
    const QList<ImportableClass> found{course(11, 1, "<i>6a</i>", "M"), course(12, 1, "6a", "M"),
                                       course(12, 2, "6a", "D")};

    // Cancelled: nothing written.
    auto cancelled = ClassImportMappingDialog::show(QStringLiteral("24/25"), found, page(), everyClass, *session);
    ASSERT_TRUE(shows(QStringLiteral("classImportCancel")));
    test::click(item(QStringLiteral("classImportCancel")));
    EXPECT_EQ(test::waitFor(std::move(cancelled)), MappingDialogResult::cancelled);
    EXPECT_FALSE(repository->imported.has_value());

    auto shown = ClassImportMappingDialog::show(QStringLiteral("24/25"), found, page(), everyClass, *session);
    ASSERT_TRUE(shows(QStringLiteral("classImportSave")));
    ClassImportMappingModel* model = mapping();
    ASSERT_NE(model, nullptr);
    // The class of the other year is no choice; the year's classes by name, with their subject.
    QStringList labels;
    for (const QVariant& choice : model->choices()) {
        labels.append(choice.toMap().value(QStringLiteral("label")).toString());
    }
    // The two fixed choices come first, then the classes, sorted although 6A was given before 5b.
    // The positions matter, as choose() below takes an index into this list.
    EXPECT_EQ(labels, (QStringList{"+ Als neue Klasse anlegen", "Nicht importieren", "5b", "6A"}));
    QStringList courseTexts;
    for (QQuickItem* label : all(QStringLiteral("classImportCourse"))) {
        courseTexts.append(label->property("text").toString());
        EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText));
    }
    // The courses in German order, the subjects of one class too.
    EXPECT_EQ(courseTexts, (QStringList{"Untis: <i>6a</i> (M)", "Untis: 6a (D)", "Untis: 6a (M)"}));
    QList<ClassImportTarget> targets;
    for (const auto& [entry, target] : model->mapping()) {
        targets.append(target);
    }
    // In the displayed order: "<i>6a</i>" matches no class and is proposed as new, while both
    // courses of 6a go to the existing 6A.
    EXPECT_EQ(targets, (QList<ClassImportTarget>{CreateAsNew{}, MapToExisting{QStringLiteral("c6")},
                                                 MapToExisting{QStringLiteral("c6")}}));
    // Course 0 gets choice 1, "Nicht importieren", in place of the proposed new class. This
    // differs from the proposal, so a dialog that fell back to its defaults would be noticed.
    model->choose(0, 1);

    // Failing, then refused: the dialog stays with its text and its choice.
    repository->error = std::make_exception_ptr(StateError(QStringLiteral("kaputt")));
    test::click(item(QStringLiteral("classImportSave")));
    // An ordinary error gets a general sentence without the exception's message; the read-only
    // refusal below gets its own notice.
    ASSERT_TRUE(test::waitUntil([&] { return model->errorText() == QStringLiteral("Speichern fehlgeschlagen."); }));
    EXPECT_TRUE(item(QStringLiteral("classImportError"))->isVisible());
    repository->error = std::make_exception_ptr(ReadonlyModeException());
    // A click on a disabled button would be lost, so the test waits until the failed attempt has
    // given the button back.
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("classImportSave"))->isEnabled(); }));
    test::click(item(QStringLiteral("classImportSave")));
    ASSERT_TRUE(test::waitUntil([&] { return model->errorText() == readonlyWriteNotice; }));
    EXPECT_TRUE(item(QStringLiteral("classImportSave"))->isVisible());
    // The choice made before the two failed attempts is still in place.
    EXPECT_TRUE(std::holds_alternative<SkipImport>(model->mapping().begin()->second));

    // Through: closed as imported; the skipped course is left out.
    repository->error = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return item(QStringLiteral("classImportSave"))->isEnabled(); }));
    test::click(item(QStringLiteral("classImportSave")));
    EXPECT_EQ(test::waitFor(std::move(shown)), MappingDialogResult::imported);
    // Guards the dereferences below: without a recorded import there is nothing to look into.
    ASSERT_TRUE(repository->imported.has_value());
    EXPECT_EQ(repository->imported->schoolYear, QStringLiteral("24/25"));
    // The one course proposed as a new class was skipped, so no class is left to create.
    EXPECT_TRUE(repository->imported->classesToCreate.isEmpty());
    // Three courses less the skipped one give two links, in the displayed order: subject D with
    // reference 12, 2 comes before M.
    ASSERT_EQ(repository->imported->links.size(), 2);
    EXPECT_EQ(repository->imported->links[0].localId, QStringLiteral("c6"));
    EXPECT_EQ(repository->imported->links[0].ref, (ExternalClassRef{12, 2}));
}

}  // namespace
}  // namespace sorvantik
