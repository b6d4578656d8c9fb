#pragma once

#include "packages/class_register/classes/app_setting_entity.h"
#include "packages/class_register/seating/seating_options.h"
#include "packages/core/text/name_format.h"

#include <QList>
#include <QString>

#include <optional>

namespace sorvantik {

// How desks write names and which grade figure they show: one value for every class, kept in the
// synchronised setting "seating_view_prefs" as {"nameFormat": …, "metric": …}.
struct SeatingViewPrefs
{
    NameFormat nameFormat = NameFormat::firstLast;
    SeatMetric metric = SeatMetric::none;

    // Without the row, with a value that is no JSON object (the empty default included), or with
    // a member that names no value, that member reads its default.
    static SeatingViewPrefs fromSettings(const QList<AppSettingEntity>& rows);
    static SeatingViewPrefs fromJson(const QString& text);
    // The stored form, members in this order.
    QString toJson() const;

    friend bool operator==(const SeatingViewPrefs&, const SeatingViewPrefs&) = default;
};

// The value names, as stored.
QString nameOf(NameFormat nameFormat);
QString nameOf(SeatMetric metric);
std::optional<NameFormat> nameFormatNamed(const QString& name);
std::optional<SeatMetric> seatMetricNamed(const QString& name);

}  // namespace sorvantik
