#include "app/core/result/serial_writes.h"
#include "app/features/classes/providers.h"
#include "app/features/grades/presentation/matrix/matrix_keyboard_writer.h"
#include "app/features/grades/providers.h"
#include "app/features/grades/presentation/student_grades_result_provider.h"
#include "app/features/grades/presentation/tests/matrix_fixture.h"
#include "packages/class_register/classes/class_commands.h"
#include "tests/support/golden_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

using test::waitUntil;

class MatrixModelTest : public test::MatrixTest
{
protected:
    static void waitForGrid(GradeMatrixTableModel& matrix, int columns)
    {
        ASSERT_TRUE(waitUntil([&] {
            return matrix.state() == GradeMatrixTableModel::State::Grid && matrix.cells()->columnCount() == columns;
        })) << "state "
            << int(matrix.state()) << " " << matrix.errorText().toStdString() << ", columns "
            << matrix.cells()->columnCount();
    }

    // Every header and every cell as the view gets them.
    static QJsonObject dump(GradeMatrixTableModel& matrix)
    {
        QJsonArray headers;
        MatrixHeaderModel* header = matrix.header();
        const auto roles = header->roleNames();
        for (int c = 0; c < header->columnCount(); ++c) {
            QJsonObject entry;
            for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
                entry.insert(QString::fromUtf8(it.value()),
                             QJsonValue::fromVariant(header->data(header->index(0, c), it.key())));
            }
            headers.append(entry);
        }
        QJsonArray rows;
        MatrixTableModel* cells = matrix.cells();
        for (int r = 0; r < cells->rowCount(); ++r) {
            QJsonArray row;
            for (int c = 0; c < cells->columnCount(); ++c) {
                const MatrixCell cell = cells->cellAt(r, c);
                QJsonObject entry{
                    {QStringLiteral("kind"), cell.kind},     {QStringLiteral("text"), cell.text},
                    {QStringLiteral("spoken"), cell.spoken}, {QStringLiteral("tone"), cell.tone},
                    {QStringLiteral("ground"), cell.ground}, {QStringLiteral("focusable"), cell.focusable}};
                if (!cell.secondText.isEmpty()) {
                    entry.insert(QStringLiteral("secondText"), cell.secondText);
                }
                QStringList badges;
                for (const auto& [on, name] : {std::pair{cell.late, "V"}, std::pair{cell.homework, "HA"},
                                               std::pair{cell.material, "MA"}, std::pair{cell.note, "N"}}) {
                    if (on) {
                        badges.append(QString::fromLatin1(name));
                    }
                }
                if (!badges.isEmpty()) {
                    entry.insert(QStringLiteral("badges"), badges.join(u' '));
                }
                if (cell.kind == QStringLiteral("check")) {
                    entry.insert(QStringLiteral("checked"), cell.checked);
                }
                row.append(entry);
            }
            rows.append(
                QJsonObject{{QStringLiteral("name"),
                             matrix.names()->data(matrix.names()->index(r, 0), MatrixNameModel::NameRole).toString()},
                            {QStringLiteral("cells"), row}});
        }
        return {{QStringLiteral("headers"), headers}, {QStringLiteral("rows"), rows}};
    }
};

// Compared with a reviewed file; SORVANTIK_UPDATE_GOLDEN=1 writes the file anew for review.
TEST_F(MatrixModelTest, TheCellsOfASmallClassUnderEachSemesterFilter)
{
    fillClass();
    GradeMatrixTableModel& matrix = openMatrix();
    QJsonObject all;
    // Whole year: both assessments and five days (three recorded, two assessment dates); first
    // semester: "Diktat" and the three September days; second: "Referat" and the two spring days.
    for (const auto& [filter, columns] : {std::pair{0, 12}, std::pair{1, 9}, std::pair{2, 8}}) {
        setFilter(filter);
        waitForGrid(matrix, columns);
        // The results arrive row by row; Ben has one in every semester.
        ASSERT_TRUE(waitUntil([&] { return matrix.cells()->cellAt(1, 0).text != QStringLiteral("-"); }));
        all.insert(QStringLiteral("filter") + QString::number(filter), dump(matrix));
    }
    // Assessments take random ids: the file names them.
    const QByteArray actual = QJsonDocument(all)
                                  .toJson(QJsonDocument::Indented)
                                  .replace(diktat.id.toUtf8(), "diktat")
                                  .replace(referat.id.toUtf8(), "referat");
    const QString path = QStringLiteral(SORVANTIK_GOLDEN_DIR "/grade_matrix_cells.json");
    test::expectGoldenFile(path, actual);
}

TEST_F(MatrixModelTest, AGradeWriteChangesOnlyThatPupilsRow)
{
    fillClass();
    setFilter(1);
    GradeMatrixTableModel& matrix = openMatrix();
    waitForGrid(matrix, 9);
    ASSERT_TRUE(waitUntil([&] { return matrix.cells()->cellAt(1, 0).text != QStringLiteral("-"); }));
    QSignalSpy changes(matrix.cells(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(matrix.cells(), &QAbstractItemModel::modelReset);
    const int diktatColumn = matrix.cells()->columns().indexOf(MatrixColumn::assessment(AssessmentUIModel(diktat)));
    ASSERT_GE(diktatColumn, 0);
    // The view reads the cell role by role; the cell it read last must not outlive the write.
    const QModelIndex claraDiktat = matrix.cells()->index(2, diktatColumn);
    ASSERT_NE(matrix.cells()->data(claraDiktat, MatrixTableModel::TextRole).toString(), QStringLiteral("1"));
    expectOk(test::waitFor(
        session->read(gradeCommandsProvider)->saveAssessmentGrade(diktat.id, std::nullopt, clara, Decimal(1))));
    ASSERT_TRUE(waitUntil([&] { return matrix.cells()->cellAt(2, diktatColumn).text == QStringLiteral("1"); }));
    EXPECT_EQ(matrix.cells()->data(claraDiktat, MatrixTableModel::TextRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(matrix.cells()->data(claraDiktat, MatrixTableModel::SpokenRole).toString(),
              matrix.cells()->cellAt(2, diktatColumn).spoken);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_FALSE(changes.isEmpty());
    for (const QList<QVariant>& change : changes) {
        EXPECT_EQ(change[0].toModelIndex().row(), 2);
        EXPECT_EQ(change[1].toModelIndex().row(), 2);
    }
}

TEST_F(MatrixModelTest, EmptyOnlyWithoutAssessmentsDaysAndChecklistsOverTheWholeYear)
{
    GradeMatrixTableModel& empty = openMatrix();
    ASSERT_TRUE(waitUntil([&] { return empty.state() == GradeMatrixTableModel::State::Empty; }));

    // Only a spring day: the first semester still shows the grid of averages and the add column.
    expectOk(test::waitFor(
        session->read(dailyEntryCommandsProvider)->saveParticipation(kSpring, std::nullopt, ben, Decimal(3))));
    setFilter(1);
    GradeMatrixTableModel& matrix = openMatrix();
    waitForGrid(matrix, 5);
    EXPECT_EQ(matrix.cells()->columns()[3].kind(), MatrixColumnKind::addAssessment);
}

// A key typed before the pupil's grades have arrived would write over a stored note: it waits
// for them, and writes the typed grade with the note once they are there.
TEST_F(MatrixModelTest, ATypedGradeWritesNothingBeforeThePupilsGradesHaveArrived)
{
    fillClass();
    StreamController<QList<GradeUIModel>> held(StreamController<QList<GradeUIModel>>::ReplayLast);
    std::vector<Override> overrides = matrixOverrides();
    overrides.push_back(gradesForClassProvider(classA).overrideWith([&held](Ref&) { return held.stream(); }));
    session = makeQuickSession(nullptr, std::move(overrides));
    // Something watches the class's grades, as the matrix's rows do.
    const Subscription watching =
        session->listen(studentGradeSliceProvider({classA, pupil}),
                        [](const AsyncSlice<GradeUIModel>*, const AsyncSlice<GradeUIModel>&) {});
    MatrixKeyboardWriter writer([this] { return session.get(); }, schoolClass, session->read(gradeCommandsProvider),
                                session->read(dailyEntryCommandsProvider));
    const MatrixGridGeometry::Cell cell{MatrixRowRef::student(pupil),
                                        MatrixColRef::data(MatrixColumn::assessment(AssessmentUIModel(diktat)))};
    const int before = grades->saves;
    test::waitFor(writer.handle(nullptr, cell, QStringLiteral("3"), [] { return true; }));
    EXPECT_EQ(grades->saves, before);

    held.add(QList<GradeUIModel>{GradeUIModel(*test::storedGrade(*session, pupil, diktat.id))});
    ASSERT_TRUE(waitUntil([&] { return session->read(studentGradeSliceProvider({classA, pupil})).gate.hasValue; }));
    test::waitFor(writer.handle(nullptr, cell, QStringLiteral("3"), [] { return true; }));
    settleWrites();
    const std::optional<GradeEntity> stored = test::storedGrade(*session, pupil, diktat.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value, Decimal(3));
    EXPECT_EQ(stored->note, QStringLiteral("sauber"));
}

// The class settings change the daily scale while the matrix is open: from five symbols to the
// numbers 1 to 6 the digit "1" stores a 1 in a day cell, and back to symbols it stores nothing.
TEST_F(MatrixModelTest, ADigitFollowsTheClassesScalesChangedWhileTheMatrixIsOpen)
{
    fillClass();
    setFilter(1);
    GradeMatrixTableModel& matrix = openMatrix();
    waitForGrid(matrix, 9);
    const std::shared_ptr<ClassCommands> classes = session->read(classCommandsProvider);
    const auto dailyScale = [&](const char* id) {
        const QString scale = QString::fromLatin1(id);
        // As stored: the fixture's copy takes numbers for the daily scale.
        const SchoolClassEntity stored = test::waitFor(this->classes->getClass(classA));
        expectOk(test::waitFor(classes->updateClass(stored, ClassUpdate{.participationSystem = scale}, true)));
        ASSERT_TRUE(waitUntil([&] {
            const GradingSystemPtr& now = matrix.schoolClass().participationSystem;
            return now && now->id() == scale;
        }));
        for (const QString& student : {ben, clara}) {
            ASSERT_TRUE(waitUntil([&] {
                return session->read(studentGradeSliceProvider({classA, student})).gate.hasValue;
            }));
        }
    };
    const auto typeOne = [&](const QString& student) {
        matrix.typeGrade(MatrixGeometryObject::keyOf(
                             {MatrixRowRef::student(student), MatrixColRef::data(MatrixColumn::day(kNextTuesday))}),
                         QStringLiteral("1"));
        settleWrites();
    };
    ASSERT_NE(matrix.schoolClass().participationSystem->id(), QStringLiteral("noten_1_6"));
    dailyScale("noten_1_6");
    typeOne(ben);
    EXPECT_EQ(storedOf(ben, kNextTuesday).value(), Decimal(1));
    dailyScale("fuenf_stufen");
    typeOne(clara);
    EXPECT_FALSE(storedOf(clara, kNextTuesday).value().has_value());
}

// Today (9 October) lies in the first half-year. Switching to the second shows its start, not
// the offset the first one had; switching back shows today's lesson days again.
TEST_F(MatrixModelTest, SwitchingHalfYearsShowsTheirCurrentOrFirstDays)
{
    fillClass();
    setFilter(1);
    std::unique_ptr<QSignalSpy> spy;
    GradeMatrixTableModel& matrix = openMatrix(400, [&spy](GradeMatrixTableModel& opening) {
        spy = std::make_unique<QSignalSpy>(&opening, &GradeMatrixTableModel::scrollTo);
    });
    QSignalSpy& scrolls = *spy;
    waitForGrid(matrix, 9);
    ASSERT_TRUE(waitUntil([&] { return !scrolls.isEmpty(); }));
    const double current = scrolls.last().at(0).toDouble();
    EXPECT_DOUBLE_EQ(current, matrix.cells()->columns().initialScrollOffset(today, 400 - matrix.nameWidth()));
    ASSERT_GT(current, 0);
    matrix.setContentX(current);

    setFilter(2);
    waitForGrid(matrix, 8);
    ASSERT_TRUE(waitUntil([&] { return scrolls.size() == 2; }));
    EXPECT_EQ(scrolls.last().at(0).toDouble(), 0);
    matrix.setContentX(0);

    setFilter(1);
    waitForGrid(matrix, 9);
    ASSERT_TRUE(waitUntil([&] { return scrolls.size() == 3; }));
    EXPECT_DOUBLE_EQ(scrolls.last().at(0).toDouble(), current);
}

}  // namespace
}  // namespace sorvantik
