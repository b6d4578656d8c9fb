#pragma once

#include "app/features/timetable/presentation/timegrid_editor/add_row_verdict.h"
#include "packages/timetable/timegrid/timegrid.h"
#include "packages/timetable/timegrid/timegrid_draft_row.h"
#include "packages/timetable/timegrid/timegrid_unit_entity.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace sorvantik {

// The rows the time-grid editor works on; row i (from 0) is period i + 1. What follows from the
// rows is computed on each read, and every change notifies once.
class TimegridEditorModel : public QObject
{
    Q_OBJECT

public:
    // The stored units' rows; without any, the default grid of 8 periods.
    static QList<TimegridDraftRow> rowsOf(const std::vector<TimegridUnitEntity>& units);

    explicit TimegridEditorModel(QList<TimegridDraftRow> rows, QObject* parent = nullptr)
        : QObject(parent)
        , m_rows(std::move(rows))
    {
    }
    static TimegridEditorModel* fromUnits(const std::vector<TimegridUnitEntity>& units, QObject* parent = nullptr)
    {
        return new TimegridEditorModel(rowsOf(units), parent);
    }

    QList<TimegridDraftRow> rows() const { return m_rows; }
    TimegridValidation validation() const { return Timegrid::validated(m_rows); }
    std::optional<Timegrid> grid() const;
    std::optional<TimegridInvalid> invalid() const;
    AddRowVerdict addRowVerdict() const;
    // The minutes between the previous row's end and this row's start; none for the first row,
    // a row with a missing time on either side, or an overlap.
    std::optional<int> breakBefore(int index) const;

    void replaceWith(const std::vector<TimegridUnitEntity>& units);
    // The row's start becomes the text's time, none when it does not read as one.
    void setRowStart(int index, const QString& text);
    void setRowEnd(int index, const QString& text);
    void removeRow(int index);
    // Appends the verdict's row; nothing (and no notification) once the day has ended.
    void addRow();

Q_SIGNALS:
    void changed();

private:
    QList<TimegridDraftRow> m_rows;
};

}  // namespace sorvantik
