#pragma once

#include "app/core/utils/dates/date_picker_model.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QQuickItem;

namespace sorvantik {

struct DatePickerOptions
{
    std::optional<CalendarDay> firstDate;  // default 1 January 2020
    std::optional<CalendarDay> lastDate;   // default 1 January 2100
    QString helpText;
    DatePickerModel::Predicate selectableDayPredicate;
};

// Opens the app's German date picker over the window of `context`. Returns the picked day, or
// none when the teacher cancelled or the window went away.
QCoro::Task<std::optional<CalendarDay>> showAppDatePicker(QQuickItem* context, CalendarDay initialDate,
                                                          DatePickerOptions options = {});
// The same for a span from 1 January 2020 to 1 January 2100; the end is never before the start.
QCoro::Task<std::optional<DaySpan>> showAppDateRangePicker(QQuickItem* context,
                                                           std::optional<DaySpan> initialRange = std::nullopt);

}  // namespace sorvantik
