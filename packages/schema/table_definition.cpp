/*
 * Holds the parts of the table declarations that need no template: the message for refused writes
 * and the hash of a single SQL value. The exception keeps the problem list beside its text, so
 * callers can inspect the fields.
 */
#include "packages/schema/table_definition.h"

#include <QHashFunctions>

namespace sorvantik {

namespace {

QString problemText(const IntegrityProblem& problem)
{
    switch (problem.kind) {
    case IntegrityProblem::Kind::missing:
        return problem.field + QStringLiteral(" fehlt");
    case IntegrityProblem::Kind::nullNotAllowed:
        return problem.field + QStringLiteral(" darf nicht NULL sein");
    case IntegrityProblem::Kind::tooShort:
        // A field name with minLength 3 reads: name: Must at least be 3 characters long.
        return problem.field + QStringLiteral(": Must at least be %1 characters long.").arg(problem.minLength);
    }
    return problem.field;
}

QString problemsText(const QList<IntegrityProblem>& problems)
{
    QStringList texts;
    for (const IntegrityProblem& problem : problems) {
        texts.append(problemText(problem));
    }
    return texts.join(QStringLiteral(", "));
}

}  // namespace

// The base class is initialised first, so the message is built before the list is moved into the
// member.
InvalidDataException::InvalidDataException(const QString& table, QList<IntegrityProblem> problems)
    : ArgumentError(QStringLiteral("Ungültige Daten für %1: %2").arg(table, problemsText(problems)))
    , m_problems(std::move(problems))
{
}

// TableDefinition::hash passes each result on as the next seed, which makes the column order
// count.
size_t sqlValueHash(const SqlValue& value, size_t seed)
{
    return std::visit(
        [seed](const auto& v) -> size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                // The altered seed keeps NULL from hashing simply like an integer 0.
                return qHash(0, seed ^ 0x9e37u);
            } else {
                return qHash(v, seed);
            }
        },
        value);
}

}  // namespace sorvantik
