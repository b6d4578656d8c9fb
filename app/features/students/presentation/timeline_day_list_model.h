#pragma once

#include "app/core/utils/keyed_list_model.h"
#include "app/features/students/presentation/timeline_row_texts.h"

#include <QList>
#include <QString>
#include <qqmlregistration.h>

namespace sorvantik {

// One day of the history as the screen shows it.
struct TimelineDayRow
{
    QString date;
    QString dateText;
    QList<TimelineRowTexts> entries;

    friend bool operator==(const TimelineDayRow&, const TimelineDayRow&) = default;
};

// The history's days, newest first; a change on one day changes that day's row only. The
// entries role holds per row the maps key, text, note (empty without one) and tone ("plain",
// "unexcused", "excused", "late").
class TimelineDayListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { DateRole = Qt::UserRole + 1, DateTextRole, EntriesRole };
    Q_ENUM(Role)

    explicit TimelineDayListModel(QObject* parent = nullptr);

    void setRows(QList<TimelineDayRow> rows);
    const QList<TimelineDayRow>& rows() const { return m_rows; }

    static QString toneName(TimelineTone tone);

private:
    QList<TimelineDayRow> m_rows;
};

}  // namespace sorvantik
