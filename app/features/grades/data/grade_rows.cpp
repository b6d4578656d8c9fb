/*
 * Builds the SQL that selects grades with their assessments and turns the stepped result rows into
 * pairs of table rows. The select names each column after its table alias, and the codec looks up
 * the same names once per result, so that reading a row works by position. begin has to run before
 * read, because the positions and the followed text columns are set there.
 */
#include "app/features/grades/data/grade_rows.h"

#include <QStringList>

#include <sqlite3.h>

namespace sorvantik {

namespace {

// For alias g and column id this gives g.id AS "g.id". The quotes keep the dot inside the result
// name, and the prefix tells apart columns that both tables have, such as id.
QStringList aliased(const QString& alias, const QStringList& columns)
{
    QStringList parts;
    for (const QString& column : columns) {
        parts.append(alias + QLatin1Char('.') + column + QStringLiteral(" AS \"") + alias + QLatin1Char('.') + column
                     + QLatin1Char('"'));
    }
    return parts;
}

// Where the table's columns stand in the result, named "<alias>.<column>".
template<typename Table>
typename Table::Indices aliasedIndices(const SqlColumns& columns, const QString& alias)
{
    typename Table::Indices indices;
    for (const QString& name : Table::columnNames()) {
        const QString aliasedName = alias + QLatin1Char('.') + name;
        indices.push_back(columns.indexOf(aliasedName));
        // Stops before a row is read: a negative position would otherwise reach SQLite's column
        // calls.
        if (indices.back() < 0) {
            throw StateError(QStringLiteral("Spalte fehlt im Ergebnis: ") + aliasedName);
        }
    }
    return indices;
}

}  // namespace

QString gradePairSelect(const QString& joins, const QString& where, bool keyed)
{
    // Joined once and kept, since the list depends on the table definitions alone and not on the
    // arguments.
    static const QString columns = (aliased(QStringLiteral("g"), db::GradesTable::columnNames())
                                    + aliased(QStringLiteral("a"), db::AssessmentsTable::columnNames()))
                                       .join(QStringLiteral(", "));
    // The row key goes in front and moves the other columns one position along, which does no harm
    // because they are found by name.
    static const QString key =
        QStringLiteral("g.rowid AS ") + QString::fromLatin1(kRowKeyColumn) + QStringLiteral(", ");
    return QStringLiteral("SELECT ") + (keyed ? key : QString()) + columns
           + QStringLiteral(" FROM grades g LEFT OUTER JOIN assessments a ON a.id = g.assessment_id ") + joins
           + QStringLiteral(" WHERE ") + where;
}

void GradeRowCodec::begin(const std::shared_ptr<const SqlColumns>& columns)
{
    m_grade = aliasedIndices<db::GradesTable>(*columns, QStringLiteral("g"));
    m_assessment = aliasedIndices<db::AssessmentsTable>(*columns, QStringLiteral("a"));
    m_assessmentId = columns->indexOf(QStringLiteral("a.id"));
    m_texts.follow({columns->indexOf(QStringLiteral("g.student_id")),
                    columns->indexOf(QStringLiteral("g.assessment_id")),
                    columns->indexOf(QStringLiteral("g.grading_system_id"))});
}

GradeRowPair GradeRowCodec::read(sqlite3_stmt* statement)
{
    const auto at = [this, statement](int index) { return m_texts.value(statement, index); };
    GradeRowPair pair{db::GradesTable::mapAt(at, m_grade), std::nullopt};
    // A grade that joins to no assessment has NULL in the a columns, so a NULL id leaves the pair
    // without one.
    if (sqlite3_column_type(statement, m_assessmentId) != SQLITE_NULL) {
        // The view points into SQLite's own memory and does not outlast the row, so the map gets
        // its own string as key, and only when the assessment is new.
        const std::string_view id(reinterpret_cast<const char*>(sqlite3_column_text(statement, m_assessmentId)),
                                  std::size_t(sqlite3_column_bytes(statement, m_assessmentId)));
        auto found = m_assessments.find(id);
        if (found == m_assessments.end()) {
            found = m_assessments.emplace(std::string(id), db::AssessmentsTable::mapAt(at, m_assessment)).first;
        }
        pair.assessment = found->second;
    }
    return pair;
}

}  // namespace sorvantik
