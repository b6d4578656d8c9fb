#pragma once

#include "app/features/grades/presentation/matrix/matrix_column.h"
#include "packages/class_register/grades/matrix_row_model.h"
#include "packages/core/text/decimal_separator.h"

#include <QString>

#include <exception>

namespace sorvantik {

// What one body cell of the grade matrix shows and says. Colours are named by role; the view
// maps them to the theme.
struct MatrixCell
{
    // "value", "check", "filler" or "warning" (the result could not be computed).
    QString kind;
    QString text;
    QString secondText;
    // The spoken label; for a warning also its tooltip.
    QString spoken;
    // "primary", "normal", "dim", "error", "excused".
    QString tone;
    // "none", "surface", "override", "today", "low".
    QString ground;
    bool late = false;
    bool homework = false;
    bool material = false;
    bool note = false;
    bool checked = false;
    bool focusable = false;

    friend bool operator==(const MatrixCell&, const MatrixCell&) = default;
};

// What one column header shows.
struct MatrixHeader
{
    // "plain", "assessment", "add" or "day".
    QString kind;
    QString text;
    QString tooltip;
    QString spoken;
    // "primary" or "normal".
    QString tone;
    // The weight badge ("x1,5"), empty at weight 1.
    QString badge;
    bool today = false;
    bool focusable = false;

    friend bool operator==(const MatrixHeader&, const MatrixHeader&) = default;
};

// The cells of the grade matrix from a pupil's row model.
class MatrixCells
{
public:
    MatrixCells() = delete;

    // `resultError` set: the averages show the warning with the error's text.
    static MatrixCell body(const MatrixColumn& column, const MatrixRowModel& row, const QString& studentName,
                           CalendarDay today, bool ticked, const std::exception_ptr& resultError = nullptr);
    static MatrixHeader header(const MatrixColumn& column, CalendarDay today, DecimalSeparator separator);
    // Prefix, value ("keine Note" for none or "-"), then late, homework, material and note.
    static QString spokenLabel(const QString& prefix, const QString& text, const QString& secondText, bool late,
                               bool homework, bool material, bool note);
    // The same with the value as it stands: "keine Note" only for the empty text.
    static QString spokenWith(const QString& prefix, const QString& value, bool late, bool homework, bool material,
                              bool note);
};

}  // namespace sorvantik
