// One pointer move of a lifted desk on a canvas of 35 desks, from the new drag preview to the next
// frame drawn ("ours"), next to one bare Rectangle moved to the same place ("raw"). Counter
// "desks_moved" is the desk items whose position changed per move: the lifted one alone. Run it
// in Release under Xvfb, as the app runs without a screen:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/seating_canvas/bench_seating_canvas
#include "app/core/theme/app_fonts.h"
#include "app/features/students/presentation/seating/canvas/seat_drag_preview.h"
#include "app/features/students/presentation/seating/canvas/seating_plan_canvas_model.h"
#include "bench/support/next_frame.h"
#include "bench/support/side_by_side.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include <benchmark/benchmark.h>

void qml_register_types_Sorvantik_Theme();
void qml_register_types_SorvantikStyle();
void qml_register_types_Sorvantik_Seating();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkThemeTypes = &qml_register_types_Sorvantik_Theme;
[[maybe_unused]] const auto linkStyleTypes = &qml_register_types_SorvantikStyle;
[[maybe_unused]] const auto linkSeatingTypes = &qml_register_types_Sorvantik_Seating;

constexpr int desks = 35;

// Seven rows of five desks, as a class fills the "M" room.
QList<CanvasDeskRows::Desk> classDesks()
{
    QList<CanvasDeskRows::Desk> rows;
    for (int d = 0; d < desks; ++d) {
        SeatTileLook look;
        look.name = QStringLiteral("Kind %1").arg(d);
        SeatTileLook lifted = look;
        lifted.liftedShadow = true;
        SeatTileLook colliding = lifted;
        colliding.style = DeskStyle::collision;
        rows.append({QStringLiteral("pupil-%1").arg(d), QPointF(20 + (d % 5) * 140, 20 + (d / 5) * 120), look, lifted,
                     colliding});
    }
    return rows;
}

// The canvas's desks as the canvas lays them out; the canvas model's drag steps are stand-ins, the
// preview is the real one.
class DeskScene
{
public:
    DeskScene()
    {
        m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view.resize(1280, 1024);
        m_rows.setDesks(classDesks());
        m_view.rootContext()->setContextProperty(QStringLiteral("benchDesks"), &m_rows);
        m_view.rootContext()->setContextProperty(QStringLiteral("benchPreview"), &m_preview);
        auto* component = new QQmlComponent(m_view.engine(), &m_view);
        component->setData(R"(
import QtQuick
import Sorvantik.Seating
Item {
    id: room
    property int moved: 0
    readonly property QtObject plan: QtObject {
        readonly property QtObject preview: benchPreview
        readonly property bool editMode: true
        function deskDragStarted(id, point) {}
        function deskDragMoved(point) {}
        function deskDragEnded() {}
        function deskTapped(id, context) {}
        function removeDesk(id) {}
    }
    Repeater {
        model: benchDesks
        delegate: CanvasDesk {
            canvasModel: room.plan
            onXChanged: room.moved += 1
        }
    }
    Rectangle { objectName: "bare"; width: 120; height: 100; color: "steelblue" }
})",
                           QUrl(QStringLiteral("qrc:/bench/SeatingDesks.qml")));
        m_room = qobject_cast<QQuickItem*>(component->create(m_view.rootContext()));
        if (m_room == nullptr) {
            qFatal("%s", qPrintable(component->errorString()));
        }
        m_room->setParentItem(m_view.contentItem());
        m_room->setSize(QSizeF(1280, 1024));
        m_bare = m_room->findChild<QQuickItem*>(QStringLiteral("bare"));
        m_view.show();
        // The first desk is lifted, as after the start of a drag.
        m_preview.set(false, QStringLiteral("pupil-0"), QPointF(20, 20));
        bench::waitForNextFrame(m_view);
    }

    // One move of the lifted desk (or of the bare rectangle) and the frame after it, timed; the
    // desks moved meanwhile are added to `moved`.
    double move(bool raw, double& moved)
    {
        m_step = (m_step + 1) % 40;
        const QPointF to(20 + m_step * 20, 700);
        const int before = m_room->property("moved").toInt();
        QElapsedTimer timer;
        timer.start();
        if (raw) {
            m_bare->setPosition(to);
        } else {
            m_preview.set(false, QStringLiteral("pupil-0"), to);
        }
        bench::waitForNextFrame(m_view);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        moved += raw ? 1 : m_room->property("moved").toInt() - before;
        return seconds;
    }

private:
    // The rows and the preview outlive the view that binds them.
    CanvasDeskRows m_rows;
    SeatDragPreview m_preview;
    QQuickView m_view;
    QQuickItem* m_room = nullptr;
    QQuickItem* m_bare = nullptr;
    int m_step = 0;
};

void moveToFrame(benchmark::State& state, bool raw)
{
    DeskScene scene;
    double moved = 0;
    for (auto _ : state) {
        state.SetIterationTime(scene.move(raw, moved));
    }
    state.counters["desks_moved"] = moved / double(state.iterations());
}

void BM_MoveRaw(benchmark::State& state)
{
    moveToFrame(state, true);
}
BENCHMARK(BM_MoveRaw)->Name("LiftedDeskMove35/raw")->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MoveOurs(benchmark::State& state)
{
    moveToFrame(state, false);
}
BENCHMARK(BM_MoveOurs)->Name("LiftedDeskMove35/ours")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Must precede the first engine that imports Qt Quick Controls.
    QQuickStyle::setStyle(QStringLiteral("SorvantikStyle"));
    sorvantik::loadAppFonts();
    return sorvantik::bench::runSideBySide(argc, argv);
}
