// Ticking one checklist chip on the student list of a class of 35 pupils (three checklists), from
// the new rows to the next frame drawn: the list's tiles over the screen's keyed model, where the
// tick changes one row ("ours"), next to the same tiles handed a new model on every tick, as the
// list's one list property did before ("rebuilt": every tile made anew). Counter "tiles_made" is
// the tiles made per tick. Run it in Release under Xvfb, as the app runs without a screen:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build-rel/bench/student_tiles/bench_student_tiles
#include "app/core/theme/app_fonts.h"
#include "app/features/students/presentation/student_tile_list_model.h"
#include "bench/support/next_frame.h"
#include "bench/support/side_by_side.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <array>

void qml_register_types_Sorvantik_Theme();
void qml_register_types_SorvantikStyle();
void qml_register_types_Sorvantik_Students();

namespace sorvantik {
namespace {

[[maybe_unused]] const auto linkThemeTypes = &qml_register_types_Sorvantik_Theme;
[[maybe_unused]] const auto linkStyleTypes = &qml_register_types_SorvantikStyle;
[[maybe_unused]] const auto linkStudentTypes = &qml_register_types_Sorvantik_Students;

constexpr int pupils = 35;
constexpr int checklists = 3;

// The rows of the class with the first pupil's first chip ticked or not.
QList<StudentTileRow> classRows(bool firstTicked)
{
    QList<StudentTileRow> rows;
    for (int p = 0; p < pupils; ++p) {
        StudentTileRow row{
            QStringLiteral("pupil-%1").arg(p), QStringLiteral("Muster, Kind %1").arg(p), QStringLiteral("K"), {}};
        for (int c = 0; c < checklists; ++c) {
            row.chips.append(
                {QStringLiteral("list-%1").arg(c), QStringLiteral("Liste %1").arg(c), p == 0 && c == 0 && firstTicked});
        }
        rows.append(row);
    }
    return rows;
}

// The student list's ListView and tiles as the screen lays them out, in a window of a phone's
// width; the screen's glyphs and actions come from a stand-in object.
class TileScene
{
public:
    TileScene()
    {
        m_view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_view.resize(500, 800);
        m_models[0].setRows(classRows(false));
        m_view.rootContext()->setContextProperty(QStringLiteral("benchRows"), &m_models[0]);
        auto* component = new QQmlComponent(m_view.engine(), &m_view);
        component->setData(R"(
import QtQuick
import Sorvantik.Students
ListView {
    id: list
    property int made: 0
    readonly property QtObject screen: QtObject {
        readonly property string deleteGlyph: "x"
        readonly property string checkGlyph: "v"
        signal swipeReturned(string studentId)
        function swipeDelete(id) {}
        function confirmDelete(id) {}
        function toggleTick(id, checklist) {}
    }
    spacing: 8
    model: benchRows
    delegate: StudentListTile {
        x: 16
        width: list.width - 32
        screen: list.screen
        Component.onCompleted: list.made += 1
    }
})",
                           QUrl(QStringLiteral("qrc:/bench/StudentTiles.qml")));
        m_list = qobject_cast<QQuickItem*>(component->create(m_view.rootContext()));
        if (m_list == nullptr) {
            qFatal("%s", qPrintable(component->errorString()));
        }
        m_list->setParentItem(m_view.contentItem());
        m_list->setSize(QSizeF(500, 800));
        m_view.show();
        nextFrame();
    }

    // One tick and the frame after it, timed; the tile count made meanwhile is added to `made`.
    double tick(bool newModel, double& made)
    {
        m_ticked = !m_ticked;
        const int before = m_list->property("made").toInt();
        QElapsedTimer timer;
        timer.start();
        if (newModel) {
            // A new list object, as a reassigned list property was: the view drops every tile.
            m_shown = 1 - m_shown;
            m_models[m_shown].setRows(classRows(m_ticked));
            m_list->setProperty("model", QVariant::fromValue<QObject*>(&m_models[m_shown]));
        } else {
            m_models[m_shown].setRows(classRows(m_ticked));
        }
        nextFrame();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        made += m_list->property("made").toInt() - before;
        return seconds;
    }

private:
    void nextFrame() { bench::waitForNextFrame(m_view); }

    QQuickView m_view;
    std::array<StudentTileListModel, 2> m_models;
    int m_shown = 0;
    bool m_ticked = false;
    QQuickItem* m_list = nullptr;
};

void tickToFrame(benchmark::State& state, bool newModel)
{
    TileScene scene;
    double made = 0;
    for (auto _ : state) {
        state.SetIterationTime(scene.tick(newModel, made));
    }
    state.counters["tiles_made"] = made / double(state.iterations());
}

void BM_TickRebuilt(benchmark::State& state)
{
    tickToFrame(state, true);
}
BENCHMARK(BM_TickRebuilt)->Name("Tick35/rebuilt")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TickOurs(benchmark::State& state)
{
    tickToFrame(state, false);
}
BENCHMARK(BM_TickOurs)->Name("Tick35/ours")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sorvantik

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Must precede the first engine that imports Qt Quick Controls.
    QQuickStyle::setStyle(QStringLiteral("SorvantikStyle"));
    sorvantik::loadAppFonts();
    return sorvantik::bench::runSideBySide(argc, argv, {{"rebuilt", "ours"}});
}
