/*
 * Turns the typed days of the history into keyed rows of plain variants that QML can read, and
 * hands them to KeyedListModel. The typed list is kept beside them for rows() and for the equality
 * check.
 */
#include "app/features/students/presentation/timeline_day_list_model.h"

#include <QVariantList>
#include <QVariantMap>

namespace sorvantik {

// These names, the Role enum and the values built in setRows share one order; a new role has to be
// added at the same place in all three.
TimelineDayListModel::TimelineDayListModel(QObject* parent)
    : KeyedListModel({"date", "dateText", "entries"}, parent)
{
}

QString TimelineDayListModel::toneName(TimelineTone tone)
{
    switch (tone) {
    case TimelineTone::unexcused:
        return QStringLiteral("unexcused");
    case TimelineTone::excused:
        return QStringLiteral("excused");
    case TimelineTone::late:
        return QStringLiteral("late");
    case TimelineTone::plain:
        break;
    }
    return QStringLiteral("plain");
}

void TimelineDayListModel::setRows(QList<TimelineDayRow> rows)
{
    // An equal list returns before any variant is built.
    if (rows == m_rows) {
        return;
    }
    QList<Row> keyed;
    keyed.reserve(rows.size());
    for (const TimelineDayRow& row : rows) {
        QVariantList entries;
        entries.reserve(row.entries.size());
        for (const TimelineRowTexts& entry : row.entries) {
            entries.append(QVariantMap{{QStringLiteral("key"), entry.key},
                                       {QStringLiteral("text"), entry.text},
                                       {QStringLiteral("note"), entry.note.value_or(QString())},
                                       {QStringLiteral("tone"), toneName(entry.tone)}});
        }
        // The date serves both as the row's key and as its first role value.
        keyed.append(Row{row.date, {row.date, row.dateText, entries}});
    }
    // Moved only after the loop has read it, and before setKeyedRows, so that rows() already gives
    // the new list while that call runs.
    m_rows = std::move(rows);
    setKeyedRows(std::move(keyed));
}

}  // namespace sorvantik
