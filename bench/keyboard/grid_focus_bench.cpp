/*
 * Measures what one arrow key costs in a focus grid of 35 by 200 cells, in time and in cells told
 * that their current state changed. GridScene builds the grid from inline QML in a QQuickView and
 * turns a key into a handled move by sending the event and then ending a frame on a fake
 * scheduler. arrowMoves drives it to and fro along a row or a column and reports both figures. The
 * program's own main creates the Qt application before the benchmarks run, since the view needs
 * one.
 */
#include "app/core/presentation/keyboard/grid_focus_scope.h"
#include "app/core/presentation/keyboard/grid_geometry_object.h"
#include "app/core/providers/provider_scope.h"
#include "app/core/router/router_providers.h"
#include "app/core/router/tests/fake_frame_scheduler.h"
#include "packages/injection/container.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

void qml_register_types_Sorvantik_Keyboard();
void qml_register_types_Sorvantik_Providers();

namespace sorvantik {
namespace {

// Taking the addresses makes the program refer to the registration functions, so the linker keeps
// them even when the QML modules come from static libraries.
[[maybe_unused]] const auto linkKeyboardTypes = &qml_register_types_Sorvantik_Keyboard;
[[maybe_unused]] const auto linkProviderTypes = &qml_register_types_Sorvantik_Providers;

// The QML text in GridScene repeats these sizes as the literals 35 and 200, so both places have to
// change together.
constexpr int rowCount = 35;
constexpr int colCount = 200;

// The grade matrix's size: 35 students, 200 columns; every cell takes the focus.
class MatrixSizedGeometry final : public GridGeometryObject
{
public:
    // The keys are plain indices, 0 to 34 and 0 to 199, and must equal the ones the QML cells
    // compute: index 201 gives row 1 and column 1, the last index 6999 gives row 34 and column
    // 199.
    MatrixSizedGeometry()
    {
        for (int i = 0; i < rowCount; ++i) {
            m_rows.append(i);
        }
        for (int i = 0; i < colCount; ++i) {
            m_cols.append(i);
        }
    }
    QList<QVariant> rows() const override { return m_rows; }
    QList<QVariant> cols() const override { return m_cols; }
    bool activates(const GridCellKey&) const override { return true; }

private:
    QList<QVariant> m_rows;
    QList<QVariant> m_cols;
};

// Every cell built (the worst case for a grid that notified them all) inside a flickable that the
// reveal scrolls; frames end when a move has been handled.
class GridScene
{
public:
    GridScene()
        : m_container({frameSchedulerProvider.overrideWithValue(std::shared_ptr<IFrameScheduler>(m_frames))})
    {
        m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Set before the component is created, because its geometry binding looks the name up. The
        // scene keeps ownership of the object.
        m_view.rootContext()->setContextProperty(QStringLiteral("benchGeometry"), &m_geometry);
        m_view.resize(1200, 800);
        auto* component = new QQmlComponent(m_view.engine(), &m_view);
        component->setData(R"(
import QtQuick
import Sorvantik.Providers
import Sorvantik.Keyboard
ProviderScope {
    GridFocusScope {
        id: grid
        objectName: "grid"
        property int notified: 0
        anchors.fill: parent
        geometry: benchGeometry
        entryCell: ({ row: 0, col: 0 })
        Flickable {
            anchors.fill: parent
            contentWidth: cells.width
            contentHeight: cells.height
            Grid {
                id: cells
                columns: 200
                Repeater {
                    model: 35 * 200
                    GridFocusCell {
                        required property int index
                        width: 60
                        height: 32
                        rowKey: Math.floor(index / 200)
                        colKey: index % 200
                        onIsCurrentChanged: grid.notified += 1
                    }
                }
            }
        }
    }
})",
                           QUrl(QStringLiteral("qrc:/bench/Grid.qml")));
        // Creation is split in two: beginCreate returns the root while completion is still
        // pending, which leaves room to hand over the container before completeCreate.
        auto* root = qobject_cast<ProviderScope*>(component->beginCreate(m_view.rootContext()));
        if (root == nullptr) {
            qFatal("%s", qPrintable(component->errorString()));
        }
        // The container is there before any cell completes, as for a page of the app.
        root->setContainer(&m_container);
        component->completeCreate();
        m_view.setContent(component->url(), component, root);
        m_grid = root->findChild<GridFocusScope*>(QStringLiteral("grid"));
        m_view.show();
        m_grid->forceActiveFocus();
        // One move before any measured one, so that a cell is current: currentCol and currentRow
        // dereference current() without a check.
        move(Qt::Key_Home);
    }

    // sendEvent returns only after the key has been handled, so the event can live on the stack
    // and endFrame runs with the move already made.
    void move(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_view, &press);
        m_frames->endFrame();
    }
    // Counts every change of isCurrent in any cell. A move that touches only the cell left and the
    // cell entered adds 2.
    int notified() const { return m_grid->property("notified").toInt(); }
    int currentCol() const { return m_grid->current()->col.toInt(); }
    int currentRow() const { return m_grid->current()->row.toInt(); }
    bool cellFocused() const { return m_view.activeFocusItem() != m_grid; }

private:
    // Has to stay declared above m_container: members are initialised in this order, and the
    // container's override reads m_frames.
    std::shared_ptr<test::FakeFrameScheduler> m_frames = std::make_shared<test::FakeFrameScheduler>();
    Container m_container;
    MatrixSizedGeometry m_geometry;
    // Declared after the container and the geometry, so the view and its items are destroyed while
    // both still exist.
    QQuickView m_view;
    GridFocusScope* m_grid = nullptr;
};

// Arrow moves back and forth along a row or a column, each handled and revealed.
void arrowMoves(benchmark::State& state, bool alongRow)
{
    GridScene scene;
    const Qt::Key forward = alongRow ? Qt::Key_Right : Qt::Key_Down;
    const Qt::Key backward = alongRow ? Qt::Key_Left : Qt::Key_Up;
    const int last = alongRow ? colCount - 1 : rowCount - 1;
    bool forwards = true;
    // Taken after the scene is built, which leaves the changes made by the first key press out of
    // the average.
    const int notifiedBefore = scene.notified();
    for (auto _ : state) {
        // The direction turns at the ends and is kept in between: along a row, column 199 switches
        // to Left and column 0 back to Right; along a column the turn comes at row 34. The
        // position is read from the grid itself, so the turn follows where the focus really is.
        const int at = alongRow ? scene.currentCol() : scene.currentRow();
        if (at == last) {
            forwards = false;
        } else if (at == 0) {
            forwards = true;
        }
        scene.move(forwards ? forward : backward);
    }
    if (!scene.cellFocused()) {
        state.SkipWithError("keine Zelle fokussiert");
    }
    // kIsRate divides the number of moves by the elapsed time.
    state.counters["moves/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cells notified/move"] = double(scene.notified() - notifiedBefore) / double(state.iterations());
}

void arrowMovesAlongARow(benchmark::State& state)
{
    arrowMoves(state, true);
}
BENCHMARK(arrowMovesAlongARow);

void arrowMovesAlongAColumn(benchmark::State& state)
{
    arrowMoves(state, false);
}
BENCHMARK(arrowMovesAlongAColumn);

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is constructed, which is when the platform plugin is
    // chosen. A platform named by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
