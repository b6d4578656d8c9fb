// The grade matrix of 35 pupils over a semester (60 day columns) and a school year (200), next to
// a bare TableView of the same size with one Text per cell ("raw"):
// - ModelReady: from delivered lists to rows, widths, columns and headers (raw: the cell texts);
// - FirstFrame: a model reset to the frame that shows it;
// - ScrollStep: the data pane one day column further, to the frame;
// - Digit: a pupil's row changed (as a typed grade changes it) to the frame (raw: one cell's text).
// "ours" draws the matrix's own cell delegate over the matrix's cell derivation. Run it in Release
// under Xvfb, as the app runs without a screen:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bench/grade_matrix/bench_grade_matrix
#include "app/core/theme/app_fonts.h"
#include "app/features/grades/presentation/matrix/grade_matrix_table_model.h"
#include "app/features/grades/presentation/matrix/matrix_cells.h"
#include "app/features/grades/presentation/matrix/matrix_columns.h"
#include "app/features/grades/presentation/matrix/matrix_layout_calculator.h"
#include "bench/support/next_frame.h"
#include "bench/support/side_by_side.h"
#include "packages/class_register/grades/matrix_row_model.h"
#include "packages/class_register/students/absence_registry.h"
#include "packages/core/grading/grading_system_registry.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPoint>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <optional>
#include <utility>

// Declared at global scope, outside the namespace, so that the names refer to the QML modules' own
// registration functions.
void qml_register_types_Sorvantik_Theme();
void qml_register_types_SorvantikStyle();
void qml_register_types_Sorvantik_Grades();
void qml_register_types_Sorvantik_Keyboard();

namespace sorvantik {
namespace {

// A fixed day keeps the cells independent of the date of the run. It is among the 200 day columns
// and lies after the last of the 60.
const CalendarDay kToday = CalendarDay::of(2025, 3, 3);

// Taking these addresses makes the program refer to the four modules, so the linker keeps their
// registration code even when they are static libraries. Without it the QML imports below could
// fail at run time. Nothing reads the constants, hence the attribute.
[[maybe_unused]] const auto linkThemeTypes = &qml_register_types_Sorvantik_Theme;
[[maybe_unused]] const auto linkStyleTypes = &qml_register_types_SorvantikStyle;
[[maybe_unused]] const auto linkGradeTypes = &qml_register_types_Sorvantik_Grades;
[[maybe_unused]] const auto linkKeyboardTypes = &qml_register_types_Sorvantik_Keyboard;

constexpr int kPupils = 35;
constexpr int kAssessments = 8;

SchoolClassEntity benchClass()
{
    SchoolClassEntity schoolClass;
    schoolClass.id = QStringLiteral("class-1");
    schoolClass.name = QStringLiteral("7b");
    schoolClass.schoolYear = QStringLiteral("24/25");
    schoolClass.examGradingSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    schoolClass.participationSystem = GradingSystemRegistry::fromId(QStringLiteral("noten_1_6"));
    return schoolClass;
}

// What the providers deliver for the class: pupils, assessments, lesson days, grades and statuses.
struct Delivered
{
    QList<StudentUIModel> pupils;
    QList<AssessmentUIModel> assessments;
    QList<CalendarDay> days;
    // Entry p of this list and of the next belongs to pupil p.
    QList<QList<GradeUIModel>> grades;
    QList<QList<DailyStudentStatusEntity>> statuses;
};

Delivered deliver(int dayCount)
{
    Delivered data;
    // Walks the calendar and keeps Monday to Friday, without regard to holidays. From Monday 5
    // August 2024, 60 days reach 25 October 2024 and 200 reach 9 May 2025. At least one day is
    // needed, as later code takes the last one and divides by the count.
    for (CalendarDay day = CalendarDay::of(2024, 8, 5); data.days.size() < dayCount; day = day.next()) {
        if (day.weekday() <= 5) {
            data.days.append(day);
        }
    }
    for (int a = 0; a < kAssessments; ++a) {
        AssessmentEntity assessment;
        assessment.id = QStringLiteral("assessment-%1").arg(a);
        assessment.classId = QStringLiteral("class-1");
        assessment.name = QStringLiteral("Klassenarbeit %1").arg(a + 1);
        // Assessments lie seven columns apart, the last on day 49, so with 60 or 200 days each has
        // a day of its own; the remainder matters only for shorter lists.
        assessment.date = data.days[(a * 7) % data.days.size()];
        data.assessments.append(AssessmentUIModel(assessment));
    }
    for (int p = 0; p < kPupils; ++p) {
        StudentEntity student;
        student.id = QStringLiteral("pupil-%1").arg(p);
        student.firstName = QStringLiteral("Kind %1").arg(p);
        student.lastName = QStringLiteral("Muster");
        data.pupils.append(StudentUIModel(student));
        QList<GradeUIModel> grades;
        QList<DailyStudentStatusEntity> statuses;
        // A grade on every second day makes 30 per pupil for 60 days and 100 for 200. Having no
        // assessment id marks them as day grades.
        for (int d = 0; d < data.days.size(); d += 2) {
            GradeEntity grade;
            grade.id = QStringLiteral("g-%1-%2").arg(p).arg(d);
            grade.studentId = student.id;
            grade.date = data.days[d];
            // Stays within 1 to 6: pupil 2 on day 4 gets 1 + 6 % 6 = 1.
            grade.value = Decimal(1 + (p + d) % 6);
            grades.append(GradeUIModel(grade));
        }
        for (int a = 0; a < kAssessments; ++a) {
            GradeEntity grade;
            grade.id = QStringLiteral("a-%1-%2").arg(p).arg(a);
            grade.studentId = student.id;
            grade.assessmentId = data.assessments[a].entity().id;
            grade.date = data.assessments[a].entity().date;
            grade.value = Decimal(1 + (p + a) % 6);
            grades.append(GradeUIModel(grade));
        }
        // Days 1, 10, 19 and so on: 7 statuses per pupil for 60 days, 23 for 200. The even ones
        // fall on days that have a grade too, so some cells carry both.
        for (int d = 1; d < data.days.size(); d += 9) {
            statuses.append(DailyStudentStatusEntity{QString(), student.id, data.days[d], AbsenceRegistry::unexcused(),
                                                     std::nullopt, Instant()});
        }
        data.grades.append(grades);
        data.statuses.append(statuses);
    }
    return data;
}

// The matrix's cells over rows derived from delivered data, with the roles its cell delegate takes.
class BenchMatrixModel final : public QAbstractTableModel
{
public:
    // Replaces the rows, names, columns and headers within one model reset, so a view never sees
    // new rows with old columns. The widths are worked out before the reset begins, but still
    // inside the time that modelReady measures.
    void build(const Delivered& data)
    {
        const SchoolClassEntity schoolClass = benchClass();
        const SchoolYearConfig year = SchoolYearConfig::defaultFor(schoolClass.schoolYear, QStringLiteral("DE"));
        QFont title(QStringLiteral("Roboto"));
        title.setPixelSize(16);
        const MatrixColumnWidths widths =
            MatrixLayoutCalculator::calculate({title, 1.0, 0}, {}, data.pupils, data.assessments);
        beginResetModel();
        // Positions are reused after a rebuild, so a kept cell would otherwise be served with its
        // old content.
        m_last.reset();
        m_rows.clear();
        for (int p = 0; p < data.pupils.size(); ++p) {
            // Grades and statuses are taken by the pupil's position, the identity by id, so the
            // delivered lists must be in the same order.
            m_rows.append(MatrixRowModel::derive({}, data.grades[p], {}, std::nullopt, schoolClass, 0,
                                                 DecimalSeparator::comma, data.statuses[p], data.pupils[p].student().id,
                                                 year));
        }
        m_names.clear();
        for (const StudentUIModel& pupil : data.pupils) {
            m_names.append(pupil.displayName());
        }
        m_columns = MatrixColumns::build({}, data.days, data.assessments, widths);
        m_headers.clear();
        for (const MatrixColumn& column : m_columns.columns()) {
            m_headers.append(MatrixCells::header(column, data.days.last(), DecimalSeparator::comma));
        }
        endResetModel();
    }
    // Keeps the rows and columns and merely announces a reset, so the frame that follows pays for
    // rebuilding the visible cells but not for deriving rows.
    void reset()
    {
        beginResetModel();
        m_last.reset();
        endResetModel();
    }
    // The row's content stays the same. Dropping the kept cell and announcing the whole row makes
    // the view ask again, so the visible cells of the row are derived anew.
    void rowChanged(int row)
    {
        m_last.reset();
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    double widthOf(int column) const { return m_columns.widthAt(column); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // As the matrix's own model: the cell is worked out once for all its roles.
        if (!m_last || m_last->first != QPoint(index.column(), index.row())) {
            // Needs a valid index, as the row and column go into the lists unchecked. The key is
            // column first, then row, and must be written the same way in the test above.
            m_last.emplace(
                QPoint(index.column(), index.row()),
                MatrixCells::body(m_columns[index.column()], m_rows[index.row()], m_names[index.row()], kToday, false));
        }
        // Refers into the kept cell, so it is valid only until the next emplace or reset; the
        // switch returns values from it at once.
        const MatrixCell& cell = m_last->second;
        switch (role) {
        case Qt::UserRole + 1:
            return cell.kind;
        case Qt::UserRole + 2:
            return cell.text;
        case Qt::UserRole + 3:
            return cell.secondText;
        case Qt::UserRole + 4:
            return cell.spoken;
        case Qt::UserRole + 5:
            return cell.tone;
        case Qt::UserRole + 6:
            return cell.ground;
        case Qt::UserRole + 7:
            return cell.late;
        case Qt::UserRole + 8:
            return cell.homework;
        case Qt::UserRole + 9:
            return cell.material;
        case Qt::UserRole + 10:
            return cell.note;
        case Qt::UserRole + 11:
            return cell.checked;
        case Qt::UserRole + 12:
            return cell.focusable;
        case Qt::UserRole + 13:
            return QStringLiteral("r%1").arg(index.row());
        case Qt::UserRole + 14:
            return QStringLiteral("c%1").arg(index.column());
        default:
            return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        // Position i stands for role Qt::UserRole + 1 + i, so this order must match the switch in
        // data: "late" at position 6 is Qt::UserRole + 7. A new role needs an entry here, a case
        // there and a higher loop limit.
        const char* roles[] = {"kind",     "text",     "secondText", "spoken",  "tone",      "ground", "late",
                               "homework", "material", "note",       "checked", "focusable", "rowRef", "colRef"};
        for (int i = 0; i < 14; ++i) {
            names.insert(Qt::UserRole + 1 + i, roles[i]);
        }
        return names;
    }

private:
    QList<MatrixRowModel> m_rows;
    QStringList m_names;
    MatrixColumns m_columns;
    QList<MatrixHeader> m_headers;
    // The most recently derived cell with its column and row. It is mutable because data is const,
    // and whatever changes what a cell shows must reset it.
    mutable std::optional<std::pair<QPoint, MatrixCell>> m_last;
};

// The raw side: one text per cell.
class RawTextModel final : public QAbstractTableModel
{
public:
    void build(const Delivered& data)
    {
        beginResetModel();
        // The day columns follow kAssessments + 5 = 13 others, which gives 73 columns for 60 days
        // and 213 for 200.
        m_columns = kAssessments + 5 + int(data.days.size());
        // One flat list, row after row, with a dash wherever no day grade is filled in below.
        m_texts = QStringList(kPupils * m_columns, QStringLiteral("-"));
        for (int p = 0; p < kPupils; ++p) {
            for (const GradeUIModel& grade : data.grades[p]) {
                // Gives -1 for a date outside the columns. Assessment grades are left out too, so
                // they don't overwrite the day grade of the same date.
                const qsizetype day = data.days.indexOf(grade.entity().date);
                if (!grade.entity().assessmentId && day >= 0) {
                    // With 73 columns, pupil 2 on day 4 goes to entry 2 * 73 + 13 + 4 = 163.
                    m_texts[p * m_columns + kAssessments + 5 + int(day)] = grade.value()->toString();
                }
            }
        }
        endResetModel();
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Announces a single cell, in contrast to the whole row that the matrix model reports.
    void setText(int row, int column, const QString& text)
    {
        m_texts[row * m_columns + column] = text;
        Q_EMIT dataChanged(index(row, column), index(row, column));
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kPupils; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::UserRole + 1 ? QVariant(m_texts[index.row() * m_columns + index.column()]) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole + 1, "text"}}; }

private:
    int m_columns = 0;
    QStringList m_texts;
};

// Lets the QML width provider call the matrix model's widths. It doesn't own the model, which must
// outlive it. Being a Q_OBJECT class in a .cpp file, it needs the .moc include at the end of the
// file.
class BenchWidths final : public QObject
{
    Q_OBJECT

public:
    explicit BenchWidths(const BenchMatrixModel* model)
        : m_model(model)
    {
    }
    // Without a model the answer is 60, the width that the raw table's provider returns itself.
    Q_INVOKABLE double of(int column) const { return m_model ? m_model->widthOf(column) : 60; }

private:
    const BenchMatrixModel* m_model;
};

// One TableView of the whole size in a desktop window, over the raw or the matrix model.
class MatrixScene
{
public:
    // The width object stores the matrix model's address, and the initialisers run in the order
    // the members are declared, so the delivered data and the models stand before it.
    MatrixScene(bool ours, int days)
        : m_ours(ours)
        , m_data(deliver(days))
        , m_widths(ours ? &m_matrix : nullptr)
    {
        m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view.resize(900, 700);
        // The model is filled before the table exists, so the table's first layout already has all
        // rows and columns.
        if (ours) {
            m_matrix.build(m_data);
        } else {
            m_raw.build(m_data);
        }
        // The context properties have to be set before the component is created, because its
        // bindings look them up then.
        m_view.rootContext()->setContextProperty(QStringLiteral("benchModel"),
                                                 ours ? static_cast<QObject*>(&m_matrix) : &m_raw);
        m_view.rootContext()->setContextProperty(QStringLiteral("benchWidths"), &m_widths);
        m_view.rootContext()->setContextProperty(QStringLiteral("benchTable"), &m_table);
        auto* component = new QQmlComponent(m_view.engine(), &m_view);
        // Both tables use the same clipping and a row height of 50, so a view 700 high shows 14 of
        // the 35 rows. They differ in the delegate, in the column widths and in the focus scope
        // around the matrix table.
        component->setData(ours ? R"(
import QtQuick
import Sorvantik.Grades
import Sorvantik.Keyboard
GridFocusScope {
    property alias table: table
    TableView {
        id: table
        anchors.fill: parent
        clip: true
        model: benchModel
        columnWidthProvider: (column) => benchWidths.of(column)
        rowHeightProvider: () => 50
        delegate: MatrixGradeCell { table: benchTable }
    }
})"
                                : R"(
import QtQuick
Item {
    property alias table: table
    TableView {
        id: table
        anchors.fill: parent
        clip: true
        model: benchModel
        columnWidthProvider: () => 60
        rowHeightProvider: () => 50
        delegate: Text { required property string text; text: text }
    }
})",
                           QUrl(QStringLiteral("qrc:/bench/GradeMatrix.qml")));
        // Null if the QML has an error or its root isn't an item; either way the program stops
        // with the component's message, since no step can run without the table.
        m_root = qobject_cast<QQuickItem*>(component->create(m_view.rootContext()));
        if (m_root == nullptr) {
            qFatal("%s", qPrintable(component->errorString()));
        }
        // Creating the item doesn't put it on screen; it is drawn only once it has a visual parent
        // in the window.
        m_root->setParentItem(m_view.contentItem());
        m_root->setSize(QSizeF(900, 700));
        // Reached through the alias on the root, as the table's id isn't visible from C++.
        m_tableView = m_root->property("table").value<QQuickItem*>();
        m_view.show();
        // Waits out the first frame, so that creating the window and the first cells doesn't count
        // in a measured step.
        nextFrame();
    }

    // Stops when the model is ready and waits for no frame. Like the other steps it returns
    // seconds, the unit SetIterationTime expects.
    double modelReady()
    {
        QElapsedTimer timer;
        timer.start();
        if (m_ours) {
            m_matrix.build(m_data);
        } else {
            m_raw.build(m_data);
        }
        return double(timer.nsecsElapsed()) / 1e9;
    }
    double firstFrame()
    {
        return timed([this] { m_ours ? m_matrix.reset() : m_raw.reset(); });
    }
    double scrollStep()
    {
        return timed([this] {
            // The furthest the pane can scroll. For a raw table of 60 days it is 73 * 60 - 900 =
            // 3480, reached after 58 steps; the next step starts again at 0.
            const double extent = m_tableView->property("contentWidth").toDouble() - m_tableView->width();
            double x = m_tableView->property("contentX").toDouble() + 60;
            if (x > extent) {
                x = 0;
            }
            m_tableView->setProperty("contentX", x);
        });
    }
    double digit()
    {
        // Cycles 2, 3, 4, 5, 6, 1, so the raw cell's text differs from the one before and has to
        // be drawn again.
        m_digit = m_digit % 6 + 1;
        return timed([this] {
            if (m_ours) {
                m_matrix.rowChanged(0);
            } else {
                // Row 0, column 10 starts at x = 600, inside the 900 wide view, so the change can
                // be seen in the next frame.
                m_raw.setText(0, 10, QString::number(m_digit));
            }
        });
    }

private:
    // Starts the clock before the change and stops it after the next frame, so the result includes
    // the view's own update and the wait for that frame.
    template<typename F>
    double timed(F change)
    {
        QElapsedTimer timer;
        timer.start();
        change();
        nextFrame();
        return double(timer.nsecsElapsed()) / 1e9;
    }
    void nextFrame() { bench::waitForNextFrame(m_view); }

    bool m_ours;
    Delivered m_data;
    BenchMatrixModel m_matrix;
    RawTextModel m_raw;
    BenchWidths m_widths;
    GradeMatrixTableModel m_table;
    // Declared after the models, the widths and the table model, so it is destroyed before them;
    // its QML context holds plain pointers to them.
    QQuickView m_view;
    QQuickItem* m_root = nullptr;
    QQuickItem* m_tableView = nullptr;
    int m_digit = 1;
};

enum class Step { modelReady, firstFrame, scroll, digit };

// The argument is the number of day columns. Each call builds a scene of its own outside the loop,
// so scroll position and digit start afresh, while iterations within one call continue from where
// the last one left off.
void run(benchmark::State& state, Step step, bool ours)
{
    MatrixScene scene(ours, int(state.range(0)));
    for (auto _ : state) {
        switch (step) {
        case Step::modelReady:
            state.SetIterationTime(scene.modelReady());
            break;
        case Step::firstFrame:
            state.SetIterationTime(scene.firstFrame());
            break;
        case Step::scroll:
            state.SetIterationTime(scene.scrollStep());
            break;
        case Step::digit:
            state.SetIterationTime(scene.digit());
            break;
        }
    }
}

// Defines and registers a raw and an ours function per step, each for 60 and 200 days; the name is
// used both in the function and, as text, in the label, such as ModelReady/raw. The final
// semicolon is left to the caller. Manual time is required because run reports each step's own
// measurement.
#define MATRIX_CASE(name, step)                                                                                        \
    void BM_##name##Raw(benchmark::State& state)                                                                       \
    {                                                                                                                  \
        run(state, step, false);                                                                                       \
    }                                                                                                                  \
    void BM_##name##Ours(benchmark::State& state)                                                                      \
    {                                                                                                                  \
        run(state, step, true);                                                                                        \
    }                                                                                                                  \
    BENCHMARK(BM_##name##Raw)->Name(#name "/raw")->Arg(60)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond);  \
    BENCHMARK(BM_##name##Ours)->Name(#name "/ours")->Arg(60)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)

MATRIX_CASE(ModelReady, Step::modelReady);
MATRIX_CASE(FirstFrame, Step::firstFrame);
MATRIX_CASE(ScrollStep, Step::scroll);
MATRIX_CASE(Digit, Step::digit);

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Must precede the first engine that imports Qt Quick Controls.
    QQuickStyle::setStyle(QStringLiteral("SorvantikStyle"));
    // Needs the application object and must come before the first scene, which measures and draws
    // text.
    sorvantik::loadAppFonts();
    return sorvantik::bench::runSideBySide(argc, argv);
}

#include "grade_matrix_bench.moc"
