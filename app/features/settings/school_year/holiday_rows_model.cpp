/*
 * Turns holidays into sorted, display-ready rows. setHolidays orders them, derives each row's
 * texts, icons and action through holidayRowLook, and passes the result on keyed by holiday id.
 * The sorted entities are kept beside the rows, so a row number from the view finds its holiday in
 * holidays().
 */
#include "app/features/settings/school_year/holiday_rows_model.h"

#include "app/core/theme/material_icon.h"
#include "app/core/utils/dates/date_helper.h"

#include <algorithm>

namespace sorvantik {

QString holidayDateRange(const DaySpan& span)
{
    if (span.start() == span.end()) {
        return DateHelper::formatDayMonthYear(span.start());
    }
    return DateHelper::formatDayMonthYear(span.start()) + QStringLiteral(" - ")
           + DateHelper::formatDayMonthYear(span.end());
}

QList<HolidayEntity> holidaysInManagerOrder(QList<HolidayEntity> holidays)
{
    // Being stable, the sort keeps the incoming order of holidays that share visibility and first
    // day.
    std::stable_sort(holidays.begin(), holidays.end(), [](const HolidayEntity& a, const HolidayEntity& b) {
        const bool aHidden = a.source == HolidaySource::suppressed;
        const bool bHidden = b.source == HolidaySource::suppressed;
        if (aHidden != bHidden) {
            // When just one is hidden, the shown one comes first: for a shown and b hidden this
            // gives true, for the reverse false, whatever their dates.
            return bHidden;
        }
        return a.span.start() < b.span.start();
    });
    return holidays;
}

// A hidden holiday returns early with both chips empty, whatever its type. For the others the type
// picks icon and chip, and the source picks the button: manual ones can be deleted, the rest
// hidden.
HolidayRowLook holidayRowLook(const HolidayEntity& holiday)
{
    HolidayRowLook look;
    look.name = holiday.name;
    const QString dates = holidayDateRange(holiday.span);
    if (holiday.source == HolidaySource::suppressed) {
        look.hidden = true;
        look.dateText = QStringLiteral("Ausgeblendet · ") + dates;
        look.iconGlyph = iconText(materialIcon<"visibility_off">());
        look.iconTone = QStringLiteral("muted");
        look.action = QStringLiteral("restore");
        look.actionGlyph = iconText(materialIcon<"restore">());
        look.actionTooltip = QStringLiteral("Wieder einblenden");
        return look;
    }
    look.dateText = dates;
    const bool oneDay = holiday.span.start() == holiday.span.end();
    // Without a type the length decides: an untyped 3.10.2024 gets the day icon, an untyped 27.10.
    // to 31.10. the beach icon. A typed one-day holiday that is no public holiday also gets the
    // beach icon.
    const bool dayMark = holiday.type == HolidayType::publicHoliday || (!holiday.type && oneDay);
    look.iconGlyph = dayMark ? iconText(materialIcon<"event">()) : iconText(materialIcon<"beach_access">());
    look.iconTone = dayMark ? QStringLiteral("primary") : QStringLiteral("status");
    if (holiday.type) {
        look.typeChip =
            *holiday.type == HolidayType::publicHoliday ? QStringLiteral("Feiertag") : QStringLiteral("Ferien");
    }
    if (holiday.source == HolidaySource::manual) {
        look.manualChip = QStringLiteral("manuell");
        look.action = QStringLiteral("delete");
        look.actionGlyph = iconText(materialIcon<"delete_outline">());
        look.actionTooltip = QStringLiteral("Löschen");
    } else {
        look.action = QStringLiteral("hide");
        look.actionGlyph = iconText(materialIcon<"visibility_off">());
        look.actionTooltip = QStringLiteral("Ausblenden (bleibt beim Sync ausgeblendet)");
    }
    return look;
}

HolidayRowsModel::HolidayRowsModel(QObject* parent)
    : KeyedListModel({"name", "dateText", "hidden", "iconGlyph", "iconTone", "typeChip", "manualChip", "action",
                      "actionGlyph", "actionTooltip"},
                     parent)
{
}

void HolidayRowsModel::setHolidays(const QList<HolidayEntity>& holidays)
{
    // Stored in sorted order before the rows are built from it, so index n means the same holiday
    // in both.
    m_holidays = holidaysInManagerOrder(holidays);
    QList<Row> rows;
    rows.reserve(m_holidays.size());
    for (const HolidayEntity& holiday : m_holidays) {
        const HolidayRowLook look = holidayRowLook(holiday);
        rows.append(Row{holiday.id,
                        {look.name, look.dateText, look.hidden, look.iconGlyph, look.iconTone, look.typeChip,
                         look.manualChip, look.action, look.actionGlyph, look.actionTooltip}});
    }
    setKeyedRows(std::move(rows));
}

}  // namespace sorvantik
