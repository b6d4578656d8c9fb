#pragma once

#include "app/features/students/seating_plan/seating_plan_providers.h"
#include "app/features/students/seating_plan/student_daily_data.h"
#include "packages/class_register/seating/seating_options.h"
#include "packages/core/text/decimal_separator.h"
#include "packages/core/grading/grading_config.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

namespace sorvantik {

// The four looks of a desk tile, the first that applies.
namespace DeskStyles {
Q_NAMESPACE
QML_NAMED_ELEMENT(DeskStyle)
enum Value { collision, ticked, placed, pool };
Q_ENUM_NS(Value)
}  // namespace DeskStyles
using DeskStyle = DeskStyles::Value;

// The participation grade of the day (the one grade of the day without an assessment) in the
// class's scale; none without one or without a value.
std::optional<QString> todayParticipationText(const QList<GradeEntity>& grades, const GradingConfig& grading,
                                              DecimalSeparator separator);

// What one desk tile or seat cell shows, made from its inputs by the functions below; QML draws it.
struct SeatTileLook
{
    Q_GADGET
    Q_PROPERTY(int style MEMBER style)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString dayGrade MEMBER dayGrade)
    Q_PROPERTY(bool showsMetric MEMBER showsMetric)
    Q_PROPERTY(QString metricGrade MEMBER metricGrade)
    Q_PROPERTY(QString metricSymbol MEMBER metricSymbol)
    Q_PROPERTY(bool showsBadgeRow MEMBER showsBadgeRow)
    Q_PROPERTY(QString absenceLetter MEMBER absenceLetter)
    Q_PROPERTY(bool absenceExcused MEMBER absenceExcused)
    Q_PROPERTY(bool late MEMBER late)
    Q_PROPERTY(bool homework MEMBER homework)
    Q_PROPERTY(bool material MEMBER material)
    Q_PROPERTY(bool note MEMBER note)
    Q_PROPERTY(double opacity MEMBER opacity)
    Q_PROPERTY(bool showsRemove MEMBER showsRemove)
    Q_PROPERTY(bool shadow MEMBER shadow)
    Q_PROPERTY(bool liftedShadow MEMBER liftedShadow)
    Q_PROPERTY(bool ticked MEMBER ticked)
    Q_PROPERTY(QString accessibleLabel MEMBER accessibleLabel)

public:
    int style = DeskStyle::placed;
    QString name;
    QString icon;
    // Empty when no day grade shows.
    QString dayGrade;
    bool showsMetric = false;
    QString metricGrade;
    // Empty without a symbol.
    QString metricSymbol;
    bool showsBadgeRow = false;
    // "E" or "U" for an absent pupil, else empty.
    QString absenceLetter;
    bool absenceExcused = false;
    bool late = false;
    bool homework = false;
    bool material = false;
    bool note = false;
    double opacity = 1;
    bool showsRemove = false;
    bool shadow = true;
    bool liftedShadow = false;
    bool ticked = false;
    QString accessibleLabel;

    friend bool operator==(const SeatTileLook&, const SeatTileLook&) = default;
};

// The inputs of a desk tile on the canvas or in the pool.
struct DeskTileInputs
{
    // The name in the plan's name format.
    QString name;
    std::optional<DeskLabel> metric;
    std::optional<QString> todayText;
    StudentDailyData day;
    bool canRemove = false;
    bool lifted = false;
    bool colliding = false;
    bool editMode = false;
    // Desks on the canvas; false for pool tiles.
    bool placed = true;
    // The canvas is being zoomed or panned.
    bool interacting = false;
    SeatingFocusMode focusMode = SeatingFocusMode::standard;
    bool ticked = false;
    SeatMetric metricShown = SeatMetric::none;
};

SeatTileLook studentDeskLook(const DeskTileInputs& inputs);

// The inputs of a cell of the compact grid.
struct SeatCellInputs
{
    QString name;
    std::optional<QString> todayText;
    std::optional<DeskLabel> metric;
    StudentDailyData day;
    SeatingFocusMode focusMode = SeatingFocusMode::standard;
    bool ticked = false;
};

SeatTileLook seatGridCellLook(const SeatCellInputs& inputs);

}  // namespace sorvantik

Q_DECLARE_METATYPE(sorvantik::SeatTileLook)
