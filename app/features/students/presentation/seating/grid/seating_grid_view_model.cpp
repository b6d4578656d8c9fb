/*
 * Turns a class's seating plan into the cells and measurements of a compact grid for QML. Setting
 * the class id starts the watches; new values land in m_inputs or m_sources and lead to rebuild(),
 * which snaps the plan into rows and columns, measures the cell parts, makes a look for each
 * seated pupil and ends in relayout(). A new width or height goes to relayout() alone, as it
 * affects only the cell sizes. A tap gathers one pupil's current data and hands it to
 * handleSeatTap().
 */
#include "app/features/students/presentation/seating/grid/seating_grid_view_model.h"

#include "app/core/settings/settings_providers.h"
#include "app/core/theme/material_icon.h"
#include "app/core/theme/text_styles.h"
#include "app/features/classes/providers.h"
#include "app/features/students/presentation/seating/grid/seat_tap_handler.h"
#include "app/features/students/providers.h"
#include "packages/observability/fire_in_session.h"

#include <QFont>

#include <cmath>
#include <limits>

namespace sorvantik {

namespace {

// A text style of the theme at the given text scale, as the theme hands it to QML.
QFont themeFont(std::string_view name, double textScale)
{
    // The first style of that name wins. The scaled size is rounded to whole pixels, so 11 at
    // scale 1.3 gives 14.3 and is set as 14; the floor of 1 is there because QFont rejects pixel
    // sizes of zero or less.
    for (const TextStyle& style : appTextStyles) {
        if (style.name == name) {
            QFont font(QString::fromLatin1(appFontFamily.data(), qsizetype(appFontFamily.size())));
            font.setPixelSize(std::max(1, int(std::lround(style.pixelSize * textScale))));
            font.setWeight(QFont::Weight(style.weight));
            font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
            return font;
        }
    }
    // An unknown name yields the default font, without the text scale.
    return QFont();
}

}  // namespace

// These names, the Role enum and the values that setCells() puts in a row share one order; a
// change to one must be made in all three.
SeatGridCells::SeatGridCells(QObject* parent)
    : KeyedListModel({"studentId", "occupied", "look"}, parent)
{
}

void SeatGridCells::setCells(const QList<Cell>& cells)
{
    QList<Row> rows;
    rows.reserve(cells.size());
    for (const Cell& cell : cells) {
        rows.append(
            Row{cell.key,
                {cell.studentId.value_or(QString()), cell.studentId.has_value(), QVariant::fromValue(cell.look)}});
    }
    setKeyedRows(std::move(rows));
}

SeatingGridViewModel::SeatingGridViewModel(QObject* parent)
    : ViewModel(parent)
    , m_sources([this] { rebuild(); })
{
}

void SeatingGridViewModel::setClassId(const QString& classId)
{
    // The id can be set only once: with a class in place a different id is ignored, and an empty
    // id at the start changes nothing.
    if (classId == m_classId || !m_classId.isEmpty()) {
        return;
    }
    m_classId = classId;
    Q_EMIT classIdChanged();
    m_inputs.follow([this](const auto& provider, auto onValue) { watch(provider, std::move(onValue)); }, m_classId,
                    [this] { rebuild(); });
    watch(studentsForClassProvider(m_classId), [this](const AsyncValue<QList<StudentUIModel>>& value) {
        // Without a value the list is cleared, and the rebuild then draws every slot as an empty
        // tile.
        const QList<StudentUIModel>* students = value.valueOrNull();
        m_inputs.students = students != nullptr ? *students : QList<StudentUIModel>();
        rebuild();
    });
    watch(seatingPlanControllerProvider(m_classId), [this](const SeatingPlanState& state) {
        // Stored before the sources follow, because a value heard from them runs rebuild(), which
        // reads this state.
        m_inputs.state = state;
        if (Container* current = container()) {
            m_sources.follow(*current, m_classId, state.selectedDate, state.metricToShow);
        }
        rebuild();
    });
}

void SeatingGridViewModel::setAvailableWidth(double width)
{
    if (width == m_width) {
        return;
    }
    m_width = width;
    relayout();
}

void SeatingGridViewModel::setAvailableHeight(double height)
{
    // Infinity equals itself, so setting an unbounded height twice does not lay out again.
    if (height == m_height) {
        return;
    }
    m_height = height;
    relayout();
}

void SeatingGridViewModel::setTextScale(double scale)
{
    // A scale of zero or less is ignored. A new one needs the full rebuild, since the fonts change
    // and the cell parts must be measured again; before a plan has arrived it is just stored for
    // the first rebuild.
    if (scale == m_textScale || scale <= 0) {
        return;
    }
    m_textScale = scale;
    rebuild();
}

QString SeatingGridViewModel::boardSide() const
{
    if (!m_grid.boardSide) {
        return QString();
    }
    switch (*m_grid.boardSide) {
    case WallSide::top:
        return QStringLiteral("top");
    case WallSide::bottom:
        return QStringLiteral("bottom");
    case WallSide::left:
        return QStringLiteral("left");
    case WallSide::right:
        return QStringLiteral("right");
    }
    return QString();
}

double SeatingGridViewModel::contentWidth() const
{
    const int columns = m_grid.columnCount;
    const bool side = m_grid.boardSide == WallSide::left || m_grid.boardSide == WallSide::right;
    // With 4 columns this is 4 cell widths and 3 gaps; a board at the left or right adds its band
    // and one more gap. The max keeps a grid without columns from counting a negative gap.
    return columns * m_layout.cellWidth + std::max(0, columns - 1) * seatGridGap
           + (side ? seatGridBoardBand + seatGridGap : 0);
}

double SeatingGridViewModel::rowsHeight() const
{
    // The cell rows alone, so 3 rows give 3 cell heights and 2 gaps; a board above or below is not
    // counted.
    const int rows = rowCount();
    return rows * m_layout.cellHeight + std::max(0, rows - 1) * seatGridGap;
}

QString SeatingGridViewModel::emptyIcon() const
{
    return iconText(materialIcon<"event_seat">());
}

void SeatingGridViewModel::rebuild()
{
    // The class, the ticks or the pupils may arrive before the plan; they wait in m_inputs until
    // it is there.
    if (!m_inputs.state) {
        return;
    }
    const SeatingPlanState& state = *m_inputs.state;
    m_grid = buildSeatGrid(state.elementPositions, state.elementShapes, state.localPositions, state.room);
    const bool withMetric = state.metricToShow != SeatMetric::none;
    QList<SeatMetricRecord> records;
    if (withMetric) {
        // The labels of the whole map are measured, not just those of seated pupils, so moving a
        // pupil to or from a seat does not alter this input.
        for (const auto& [id, label] : m_sources.labels()) {
            records.append(SeatMetricRecord{label.grade, label.symbol});
        }
    }
    m_anatomy = SeatCellAnatomy::measure(themeFont("labelSmall", m_textScale), records,
                                         themeFont("labelMedium", m_textScale), m_textScale);

    QList<SeatGridCells::Cell> cells;
    for (qsizetype row = 0; row < m_grid.rows.size(); ++row) {
        const QList<std::optional<QString>>& slots = m_grid.rows.at(row);
        for (qsizetype column = 0; column < slots.size(); ++column) {
            // A slot whose pupil is not in the list is treated like a free one.
            const StudentUIModel* student = slots.at(column) ? m_inputs.student(*slots.at(column)) : nullptr;
            if (student == nullptr) {
                // The key of an empty tile is its position, counted from zero: the third slot of
                // the second row is "leer:1:2". A pupil's cell uses the pupil's id instead, so its
                // key follows the pupil to another slot.
                cells.append(SeatGridCells::Cell{QStringLiteral("leer:%1:%2").arg(row).arg(column), std::nullopt, {}});
                continue;
            }
            const QString& id = student->student().id;
            SeatCellInputs inputs;
            inputs.name = student->name(state.nameFormat);
            inputs.day = m_sources.dayOf(id);
            inputs.todayText = m_inputs.todayText(inputs.day);
            inputs.metric = withMetric ? m_sources.labelOf(id) : std::nullopt;
            inputs.focusMode = state.focusMode;
            inputs.ticked = m_inputs.ticked(id);
            cells.append(SeatGridCells::Cell{id, id, seatGridCellLook(inputs)});
        }
    }
    // The cells are replaced before the signals go out, so a handler of gridChanged already reads
    // the new rows.
    m_cells.setCells(cells);
    Q_EMIT gridChanged();
    relayout();
}

void SeatingGridViewModel::relayout()
{
    const bool aboveOrBelow = m_grid.boardSide == WallSide::top || m_grid.boardSide == WallSide::bottom;
    const bool side = m_grid.boardSide == WallSide::left || m_grid.boardSide == WallSide::right;
    // Any negative height becomes infinity, so -1 means unbounded, while 0 stays a real limit.
    const double height = m_height < 0 || std::isinf(m_height) ? std::numeric_limits<double>::infinity() : m_height;
    m_layout = computeSeatGridLayout(m_anatomy, m_grid.columnCount, aboveOrBelow, rowCount(), side, height, m_width);
    Q_EMIT layoutChanged();
}

void SeatingGridViewModel::tap(const QString& studentId, QObject* context)
{
    Container* current = container();
    const StudentUIModel* student = m_inputs.student(studentId);
    // A tap that comes before the plan, the class or the pupil has loaded is dropped silently.
    if (current == nullptr || student == nullptr || !m_inputs.state || !m_inputs.schoolClass) {
        return;
    }
    // The state, class, pupil and day are taken by value, so the running task keeps the data of
    // the moment of the tap even when a reload replaces m_inputs meanwhile.
    detach(handleSeatTap(context, *m_inputs.state, m_inputs.ticked(studentId), *current, *m_inputs.schoolClass,
                         *student, m_sources.dayOf(studentId)),
           LogArea::seating, QStringLiteral("Sitzplatz antippen"));
}

}  // namespace sorvantik
