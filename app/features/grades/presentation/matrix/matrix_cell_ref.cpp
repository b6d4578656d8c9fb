/*
 * Converts row and column references to text keys and parses row keys back, both row directions
 * sharing one prefix.
 */
#include "app/features/grades/presentation/matrix/matrix_cell_ref.h"

namespace sorvantik {

namespace {

const QString kStudentPrefix = QStringLiteral("Schueler(");

}  // namespace

QString MatrixRowRef::toString() const
{
    return m_studentId ? kStudentPrefix + *m_studentId + u')' : QStringLiteral("Kopf");
}

std::optional<MatrixRowRef> MatrixRowRef::fromString(const QString& text)
{
    if (text == QStringLiteral("Kopf")) {
        return header();
    }
    if (text.startsWith(kStudentPrefix) && text.endsWith(u')')) {
        // Only the prefix and the final character are cut, so "Schueler(a)b)" gives the id "a)b".
        return student(text.mid(kStudentPrefix.size(), text.size() - kStudentPrefix.size() - 1));
    }
    return std::nullopt;
}

QString MatrixColRef::toString() const
{
    return m_column ? QStringLiteral("Daten(") + m_column->toString() + u')' : QStringLiteral("Namen");
}

}  // namespace sorvantik
