/*
 * Prepares one weekday as plain values that QML can bind to. The constructor works out everything
 * once from the units and the day data: minutes become pixels by subtracting the start of the span
 * and multiplying by the scale, and the same geometry object that answers keyboard movement also
 * says which periods are free. The properties are CONSTANT because nothing changes after
 * construction; another day needs another scene.
 */
#pragma once

#include "app/features/timetable/presentation/grid_scale.h"
#include "app/features/timetable/presentation/timetable_geometry_object.h"
#include "app/features/timetable/presentation/timetable_qml_values.h"
#include "packages/timetable/day_slots.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace sorvantik::test {

// One day of a fixed week laid out as the views lay it out: the empty periods and the lesson
// tiles with their places on the time axis, the keyboard geometry and what the cells report.
class DayColumnScene : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList slotCells READ slotCells CONSTANT)
    Q_PROPERTY(QVariantList tiles READ tiles CONSTANT)
    Q_PROPERTY(QVariant units READ units CONSTANT)
    Q_PROPERTY(int firstMinute READ firstMinute CONSTANT)
    Q_PROPERTY(qreal pixelsPerMinute READ pixelsPerMinute CONSTANT)
    Q_PROPERTY(qreal bodyHeight READ bodyHeight CONSTANT)
    Q_PROPERTY(QString date READ date CONSTANT)
    Q_PROPERTY(sorvantik::GridGeometryObject* geometry READ geometry CONSTANT)
    Q_PROPERTY(QVariant entryCell READ entryCell CONSTANT)

public:
    // The units parameter is moved into m_units first, and the span and the geometry then read the
    // member. This relies on m_units being declared before both, since members are initialised in
    // declaration order. Span and geometry must get the same 8, or tiles and rows would no longer
    // agree.
    DayColumnScene(int weekday, CalendarDay date, QList<TimetableDayData> days, TimegridUnitList units, double scale)
        : m_weekday(weekday)
        , m_date(date)
        , m_units(std::move(units))
        , m_span(weekSpan(m_units, 8))
        , m_scale(scale)
        , m_geometry(TimetableGridGeometry({weekday}, days, 8, m_units))
    {
        const DaySlots slots = DaySlots::cached(m_units);
        const TimetableGridGeometry& geometry = m_geometry.geometry();
        for (const int period : geometry.rows()) {
            // The slot is dereferenced unchecked: rows and slots come from the same units, so a
            // row's period has to have a slot.
            const LessonSlot slot = *slots.slotFor(period);
            m_slots.append(QVariantMap{
                {QStringLiteral("period"), period},
                {QStringLiteral("y"), (slot.start.minutes() - m_span.start) * m_scale},
                {QStringLiteral("height"), (slot.end.minutes() - slot.start.minutes()) * m_scale},
                {QStringLiteral("free"), geometry.slotFree(TimetableGridCell{period, {weekday, 0}})},
                {QStringLiteral("blocked"), geometry.isBlocked(weekday)},
            });
        }
        const QList<LessonLayoutNode> nodes = geometry.nodesFor(weekday);
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            // The index is kept because keepsCell asks by position in this list. Two lessons side
            // by side have a columnCount of 2 and a share of 0.5 each; the 1.0 avoids integer
            // division.
            const LessonLayoutNode& node = nodes[i];
            m_tiles.append(QVariantMap{
                {QStringLiteral("lesson"), QVariant::fromValue(node.lesson)},
                {QStringLiteral("lane"), node.column},
                {QStringLiteral("share"), 1.0 / node.columnCount},
                {QStringLiteral("y"), (node.start - m_span.start) * m_scale},
                {QStringLiteral("height"), (node.end - node.start) * m_scale},
                {QStringLiteral("keepsCell"), geometry.keepsCell(weekday, i)},
            });
        }
    }

    QVariantList slotCells() const { return m_slots; }
    QVariantList tiles() const { return m_tiles; }
    QVariant units() const { return QVariant::fromValue(m_units); }
    int firstMinute() const { return m_span.start; }
    qreal pixelsPerMinute() const { return m_scale; }
    qreal bodyHeight() const { return m_span.minutes() * m_scale; }
    QString date() const { return m_date.toIso(); }
    // Points into the scene itself, so the scene must outlive the items bound to it.
    GridGeometryObject* geometry() { return &m_geometry; }
    QVariant entryCell() const { return m_geometry.entryCellFor(m_weekday); }

private:
    int m_weekday;
    CalendarDay m_date;
    TimegridUnitList m_units;
    MinuteSpan m_span;
    double m_scale;
    TimetableGeometryObject m_geometry;
    QVariantList m_slots;
    QVariantList m_tiles;
};

}  // namespace sorvantik::test
