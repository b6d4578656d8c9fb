#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "packages/holidays/holiday_entity.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// "3.10.2024" for a one-day holiday, "27.10.2025 - 31.10.2025" for a longer one.
QString holidayDateRange(const DaySpan& span);
// Shown ones first, hidden ones after them; within each by first day, earliest first.
QList<HolidayEntity> holidaysInManagerOrder(QList<HolidayEntity> holidays);

// What one row of the holiday calendar shows and what its button does.
struct HolidayRowLook
{
    QString name;
    // Hidden: "Ausgeblendet · " and the dates.
    QString dateText;
    bool hidden = false;
    QString iconGlyph;
    // "primary", "status" or "muted".
    QString iconTone;
    // "Feiertag", "Ferien" or empty.
    QString typeChip;
    // "manuell" or empty.
    QString manualChip;
    // "restore", "delete" or "hide".
    QString action;
    QString actionGlyph;
    QString actionTooltip;

    friend bool operator==(const HolidayRowLook&, const HolidayRowLook&) = default;
};

HolidayRowLook holidayRowLook(const HolidayEntity& holiday);

// The holidays of the calendar in their order (roles as HolidayRowLook's fields).
class HolidayRowsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit HolidayRowsModel(QObject* parent = nullptr);

    // Sorts them into the calendar's order.
    void setHolidays(const QList<HolidayEntity>& holidays);
    const QList<HolidayEntity>& holidays() const { return m_holidays; }

private:
    QList<HolidayEntity> m_holidays;
};

}  // namespace sorvantik
