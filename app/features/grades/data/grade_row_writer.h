#pragma once

#include "app/features/grades/data/grade_scale_marker_source.h"
#include "packages/core/time/calendar_day.h"
#include "packages/core/grading/decimal.h"
#include "packages/core/time/instant.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace sorvantik {

class DataEncryptionService;
class SqlExecutor;

// Where a grade row lives: its id and what a new row carries besides value and note. An
// assessment grade names its assessment, a daily participation grade its day.
struct GradeRowTarget
{
    QString id;
    QString studentId;
    std::optional<QString> assessmentId;
    std::optional<CalendarDay> date;
};

// The row as the write's transaction read it. A row that did not decode keeps why in
// `unreadable`; its value and note are unknown and it is written whole (if the reason allows it).
struct StoredGradeRow
{
    std::optional<QString> gradingSystemId;
    std::optional<Decimal> value;
    std::optional<QString> note;
    std::exception_ptr unreadable;
};

// What the writer decides, before it reads the class's scale.
struct GradeRowSave
{
    bool assessment = true;
    bool stored = false;
    bool unreadable = false;
    std::optional<Decimal> value;
    std::optional<QString> note;
    std::optional<Decimal> nextValue;
    std::optional<QString> nextNote;
};

struct GradeRowPlan
{
    enum class Action { nothing, insert, update, remove };
    Action action = Action::nothing;
    // The columns an update writes.
    bool value = false;
    bool note = false;
    // The update also sets the class's current scale where it differs from the stored one.
    bool marker = false;

    friend bool operator==(const GradeRowPlan&, const GradeRowPlan&) = default;
};

// The one writer of grades rows, for assessment grades and the daily participation grade alike.
// It writes only what differs and decides when the row's grading-system marker follows the class:
// - an assessment grade is saved whole from its dialog, so each save carries the current scale
//   (an unchanged value under a changed scale rewrites the marker only); a grade without value and
//   note is left to the store, which refuses it;
// - a participation grade keeps the scale its value was given under: the marker follows only a new
//   value; a grade emptied of value and note is deleted (`participationEmptied`, the rule the
//   grading policy follows too).
class GradeRowWriter
{
public:
    GradeRowWriter(std::shared_ptr<DataEncryptionService> encryption, GradeScaleMarkerSource markers);

    static GradeRowPlan plan(const GradeRowSave& save);

    // Runs inside the caller's write transaction; `stored` is none when the row does not exist.
    // Refuses (StateError) to overwrite a row that may become readable (see allowOverwriteOfUnreadable).
    QCoro::Task<void> write(const SqlExecutor& scope, GradeRowTarget target, std::optional<StoredGradeRow> stored,
                            std::optional<Decimal> value, std::optional<QString> note, Instant now) const;

private:
    std::shared_ptr<DataEncryptionService> m_encryption;
    GradeScaleMarkerSource m_markers;
};

}  // namespace sorvantik
