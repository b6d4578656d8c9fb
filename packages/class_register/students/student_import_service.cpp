/*
 * Turns pasted text into name pairs, one line at a time. Blank lines are removed first, then a
 * header is skipped if it leads the remaining lines. Each other line is cut into two raw parts, A
 * and B, by separator or by spaces, and the swap flag decides which part is the first name. Lines
 * with both parts become names, lines with one are reported back.
 */
#include "packages/class_register/students/student_import_service.h"

#include <QRegularExpression>
#include <QSet>

#include <utility>

namespace sorvantik {

namespace {

// Lower case only, because isHeaderLine lowers the line before it looks words up here.
const QSet<QString>& headerWords()
{
    static const QSet<QString> words{
        QStringLiteral("name"),         QStringLiteral("vorname"),     QStringLiteral("nachname"),
        QStringLiteral("schüler"),      QStringLiteral("schülername"), QStringLiteral("schueler"),
        QStringLiteral("schuelername"), QStringLiteral("firstname"),   QStringLiteral("lastname"),
        QStringLiteral("surname"),      QStringLiteral("klasse"),
    };
    return words;
}

QStringList trimmedNonEmpty(const QStringList& pieces)
{
    QStringList kept;
    for (const QString& piece : pieces) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty()) {
            kept.append(trimmed);
        }
    }
    return kept;
}

// The two raw parts of a trimmed line: A first, B second (either may be empty).
std::pair<QString, QString> rawParts(const QString& line)
{
    if (line.contains(QLatin1Char('\t')) || line.contains(QLatin1Char(';')) || line.contains(QLatin1Char(','))) {
        // Only one separator splits a line, tab before semicolon before comma: "Muster<tab>Anna,
        // Maria" gives A "Muster" and B "Anna, Maria", the comma staying in the name.
        const QChar separator = line.contains(QLatin1Char('\t'))  ? QLatin1Char('\t')
                                : line.contains(QLatin1Char(';')) ? QLatin1Char(';')
                                                                  : QLatin1Char(',');
        // Empty columns vanish before the parts are picked, so "Muster;;Anna" still gives Muster
        // and Anna; columns after the second are ignored.
        const QStringList columns = trimmedNonEmpty(line.split(separator));
        if (columns.isEmpty()) {
            return {};
        }
        return {columns[0], columns.size() > 1 ? columns[1] : QString()};
    }
    QStringList words = trimmedNonEmpty(line.split(QLatin1Char(' ')));
    if (words.isEmpty()) {
        return {};
    }
    // The last word becomes A and the rest B, so "Anna Maria Muster" gives "Muster" and "Anna
    // Maria"; this matches the last-name-first order of columns.
    const QString last = words.takeLast();
    if (words.isEmpty()) {
        return {last, QString()};
    }
    return {last, words.join(QLatin1Char(' '))};
}

}  // namespace

bool StudentImportService::isHeaderLine(const QString& line)
{
    static const QRegularExpression separators(QStringLiteral("[\\t;, ]+"));
    const QStringList words = trimmedNonEmpty(line.toLower().split(separators));
    if (words.isEmpty()) {
        return false;
    }
    // A single word outside the set makes the line data, so "Name Muster" is kept as a pupil.
    for (const QString& word : words) {
        if (!headerWords().contains(word)) {
            return false;
        }
    }
    return true;
}

StudentImportResult StudentImportService::parse(const QString& text, bool swap)
{
    StudentImportResult result;
    if (text.trimmed().isEmpty()) {
        return result;
    }
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak)) {
        if (!line.trimmed().isEmpty()) {
            lines.append(line);
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Index 0 is the first line that is not blank, so empty lines above a header do no harm.
        if (i == 0 && isHeaderLine(lines[i])) {
            continue;
        }
        const QString line = lines[i].trimmed();
        const auto [a, b] = rawParts(line);
        const QString firstName = (swap ? a : b).trimmed();
        const QString lastName = (swap ? b : a).trimmed();
        if (!firstName.isEmpty() && !lastName.isEmpty()) {
            result.names.append(NamePair{firstName, lastName});
        } else if (!firstName.isEmpty() || !lastName.isEmpty()) {
            // A line with neither part, such as ";", reaches no branch and is dropped.
            result.incompleteLines.append(line);
        }
    }
    return result;
}

}  // namespace sorvantik
