#pragma once

#include "app/features/grades/presentation/matrix/matrix_column.h"

#include <QString>

#include <optional>

namespace sorvantik {

// A row of the grid: the pinned header row or a pupil's row, compared by the pupil's id.
class MatrixRowRef
{
public:
    // The header row.
    MatrixRowRef() = default;
    static MatrixRowRef header() { return MatrixRowRef(std::nullopt); }
    static MatrixRowRef student(QString studentId) { return MatrixRowRef(std::move(studentId)); }

    bool isHeader() const { return !m_studentId; }
    // Empty for the header row.
    QString studentId() const { return m_studentId.value_or(QString()); }
    // "Kopf" or "Schueler(<id>)": also the key the focus cells carry.
    QString toString() const;
    static std::optional<MatrixRowRef> fromString(const QString& text);

    friend bool operator==(const MatrixRowRef&, const MatrixRowRef&) = default;

private:
    explicit MatrixRowRef(std::optional<QString> studentId)
        : m_studentId(std::move(studentId))
    {
    }

    std::optional<QString> m_studentId;
};

// A column of the grid: the pinned name column or a data column, compared by its column.
class MatrixColRef
{
public:
    // The name column.
    MatrixColRef() = default;
    static MatrixColRef name() { return MatrixColRef(std::nullopt); }
    static MatrixColRef data(MatrixColumn column) { return MatrixColRef(std::move(column)); }

    bool isName() const { return !m_column; }
    // Only for a data column.
    const MatrixColumn& column() const { return *m_column; }
    // "Namen" or "Daten(<column>)": also the key the focus cells carry.
    QString toString() const;

    friend bool operator==(const MatrixColRef&, const MatrixColRef&) = default;

private:
    explicit MatrixColRef(std::optional<MatrixColumn> column)
        : m_column(std::move(column))
    {
    }

    std::optional<MatrixColumn> m_column;
};

}  // namespace sorvantik
