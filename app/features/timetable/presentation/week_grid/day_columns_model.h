#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "app/features/timetable/untis_day_entry.h"

#include <QColor>
#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// How a day is drawn: a blocked day's tint, its texts (`label` across the day, `shortLabel` under
// its header) and their colour; an unblocked day is transparent.
struct DayLook
{
    bool blocked = false;
    bool holiday = false;
    QString label;
    QString shortLabel;
    QColor tint = Qt::transparent;
    QColor accent = Qt::transparent;

    friend bool operator==(const DayLook&, const DayLook&) = default;
};

// One weekday column of the week grid.
struct DayColumnRow
{
    int weekday = 1;
    // "Mo".
    QString shortName;
    // "8.1.", or empty without a shown week.
    QString dateLabel;
    // "YYYY-MM-DD", or empty without a shown week.
    QString date;
    bool isToday = false;
    bool showNowLine = false;
    // The imported entries that fit no slot.
    QList<UntisDayEntry> entries;
    DayLook look;

    friend bool operator==(const DayColumnRow&, const DayColumnRow&) = default;
};

// The week grid's five day columns, keyed by weekday (roles weekday, shortName, dateLabel, date,
// isToday, showNowLine, entries (UntisDayEntry values) and the look's blocked, holiday, label,
// shortLabel, tint and accent).
class DayColumnsModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit DayColumnsModel(QObject* parent = nullptr);

    void setRows(const QList<DayColumnRow>& rows);
    const QList<DayColumnRow>& rows() const { return m_rows; }

private:
    QList<DayColumnRow> m_rows;
};

}  // namespace sorvantik
