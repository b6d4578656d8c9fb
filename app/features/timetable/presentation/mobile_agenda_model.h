#pragma once

#include "app/features/timetable/presentation/week_grid/timetable_grid_view_model.h"

#include <QVariantList>
#include <QVariantMap>
#include <qqmlregistration.h>

namespace sorvantik {

// The day chips' measures for the width the strip has: each chip sits in a slot with half the
// gap on either side, its label at least labelWidth wide.
struct ChipStripMeasures
{
    int slot = 54;
    int gap = 8;
    int labelWidth = 28;

    static ChipStripMeasures of(double width);
    friend bool operator==(const ChipStripMeasures&, const ChipStripMeasures&) = default;
};

// A horizontal drag ending faster than this (pixels per second) steps a day.
inline constexpr double agendaSwipeVelocity = 300;

// The day agenda's state: the selected weekday of the navigation state, its chips, and the day's
// periods and tiles on the base scale; the keyboard enters the day only when it is today.
class MobileAgendaModel : public TimetableGridViewModel
{
    Q_OBJECT
    QML_ELEMENT
    // The width the chip strip has.
    Q_PROPERTY(qreal stripWidth READ stripWidth WRITE setStripWidth NOTIFY stripChanged)

    Q_PROPERTY(int chipSlot READ chipSlot NOTIFY stripChanged)
    Q_PROPERTY(int chipGap READ chipGap NOTIFY stripChanged)
    Q_PROPERTY(int chipLabelWidth READ chipLabelWidth NOTIFY stripChanged)
    // Per chip: weekday, label, tooltip, selected, isToday, tint (or undefined), labelColor (or
    // undefined for the default text colour), outlineWidth and primaryOutline.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY layoutChanged)
    Q_PROPERTY(int selectedWeekday READ selectedWeekday NOTIFY layoutChanged)
    // "YYYY-MM-DD" of the selected weekday in the shown week.
    Q_PROPERTY(QString selectedDate READ selectedDate NOTIFY layoutChanged)
    Q_PROPERTY(bool selectedIsToday READ selectedIsToday NOTIFY layoutChanged)
    // The time line is drawn on today unless the day is blocked, as in the week grid.
    Q_PROPERTY(bool showNowLine READ showNowLine NOTIFY layoutChanged)
    // The selected day's look.
    Q_PROPERTY(bool dayBlocked READ dayBlocked NOTIFY layoutChanged)
    Q_PROPERTY(bool dayHoliday READ dayHoliday NOTIFY layoutChanged)
    Q_PROPERTY(QString dayLabel READ dayLabel NOTIFY layoutChanged)
    Q_PROPERTY(QColor dayTint READ dayTint NOTIFY layoutChanged)
    Q_PROPERTY(QColor dayAccent READ dayAccent NOTIFY layoutChanged)
    // UntisDayEntry values of the selected day.
    Q_PROPERTY(QVariantList dayEntries READ dayEntries NOTIFY layoutChanged)
    // The switcher's chevrons.
    Q_PROPERTY(QString previousGlyph READ previousGlyph CONSTANT)
    Q_PROPERTY(QString nextGlyph READ nextGlyph CONSTANT)
    Q_PROPERTY(QString previousDayLabel READ previousDayLabel CONSTANT)
    Q_PROPERTY(QString nextDayLabel READ nextDayLabel CONSTANT)
    Q_PROPERTY(sorvantik::SlotRowsModel* slots READ slots CONSTANT)
    Q_PROPERTY(sorvantik::TileRowsModel* tiles READ tiles CONSTANT)

public:
    explicit MobileAgendaModel(QObject* parent = nullptr);

    qreal stripWidth() const { return m_stripWidth; }
    void setStripWidth(qreal width);
    int chipSlot() const { return m_measures.slot; }
    int chipGap() const { return m_measures.gap; }
    int chipLabelWidth() const { return m_measures.labelWidth; }
    QVariantList chips() const { return m_chips; }
    int selectedWeekday() const { return m_selected; }
    QString selectedDate() const;
    bool selectedIsToday() const;
    bool showNowLine() const;
    bool dayBlocked() const { return m_dayLook.blocked; }
    bool dayHoliday() const { return m_dayLook.holiday; }
    QString dayLabel() const { return m_dayLook.label; }
    QColor dayTint() const { return m_dayLook.tint; }
    QColor dayAccent() const { return m_dayLook.accent; }
    QVariantList dayEntries() const { return m_dayEntries; }
    QString previousGlyph() const;
    QString nextGlyph() const;
    QString previousDayLabel() const { return QStringLiteral("Vorheriger Tag"); }
    QString nextDayLabel() const { return QStringLiteral("Nächster Tag"); }
    SlotRowsModel* slots() const { return m_slots; }
    TileRowsModel* tiles() const { return m_tiles; }

    Q_INVOKABLE void previousDay();
    Q_INVOKABLE void nextDay();
    // Selects that weekday; the selected one changes nothing. True when it changed.
    Q_INVOKABLE bool selectDay(int weekday);
    // A horizontal drag ended at that velocity (pixels per second, positive to the right): a day
    // back or forward when fast enough. True when it stepped.
    Q_INVOKABLE bool swipe(qreal velocityX);

Q_SIGNALS:
    void stripChanged();

protected:
    QList<int> shownDays() const override { return {m_selected}; }
    std::optional<int> preferredDay() const override;
    double scale() const override;
    QString timeSeparator() const override { return QStringLiteral(" - "); }
    const Family<StreamProvider<WeekCoverage>, CalendarDay>& coverageFamily() const override;
    std::optional<CalendarDay> coverageKey() const override { return selectedDay(); }
    void rebuildView() override;

private:
    std::optional<CalendarDay> selectedDay() const;
    QVariantMap chipFor(int weekday, const TimetableDayData& day) const;

    qreal m_stripWidth = 0;
    ChipStripMeasures m_measures;
    int m_selected = 1;
    QVariantList m_chips;
    DayLook m_dayLook;
    QVariantList m_dayEntries;
    SlotRowsModel* m_slots;
    TileRowsModel* m_tiles;
};

}  // namespace sorvantik
