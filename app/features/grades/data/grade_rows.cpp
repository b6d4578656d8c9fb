#include "app/features/grades/data/grade_rows.h"

#include <QStringList>

namespace sorvantik {

namespace {

QStringList aliased(const QString& alias, const QStringList& columns)
{
    QStringList parts;
    for (const QString& column : columns) {
        parts.append(alias + QLatin1Char('.') + column + QStringLiteral(" AS \"") + alias + QLatin1Char('.') + column
                     + QLatin1Char('"'));
    }
    return parts;
}

}  // namespace

QString gradePairSelect(const QString& joins, const QString& where)
{
    static const QString columns = (aliased(QStringLiteral("g"), db::GradesTable::columnNames())
                                    + aliased(QStringLiteral("a"), db::AssessmentsTable::columnNames()))
                                       .join(QStringLiteral(", "));
    return QStringLiteral("SELECT ") + columns
           + QStringLiteral(" FROM grades g LEFT OUTER JOIN assessments a ON a.id = g.assessment_id ") + joins
           + QStringLiteral(" WHERE ") + where;
}

QList<GradeRowPair> gradePairsOf(const SqlRows& rows)
{
    QList<GradeRowPair> pairs;
    if (rows.isEmpty()) {
        return pairs;
    }
    pairs.reserve(rows.size());
    QList<db::Grade> grades = db::GradesTable::mapAll(rows, QStringLiteral("g"));
    const int assessmentId = rows.first().columns()->indexOf(QStringLiteral("a.id"));
    QList<qsizetype> joined;
    SqlRows assessmentRows;
    joined.reserve(rows.size());
    assessmentRows.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        pairs.append(GradeRowPair{std::move(grades[i]), std::nullopt});
        if (!isNull(rows.at(i).at(assessmentId))) {
            joined.append(i);
            assessmentRows.append(rows.at(i));
        }
    }
    QList<db::Assessment> assessments = db::AssessmentsTable::mapAll(assessmentRows, QStringLiteral("a"));
    for (qsizetype k = 0; k < joined.size(); ++k) {
        pairs[joined.at(k)].assessment = std::move(assessments[k]);
    }
    return pairs;
}

}  // namespace sorvantik
