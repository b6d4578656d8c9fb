/*
 * Joins a first and a last name as the NameFormat asks, and gives each format a text of its own.
 */
#include "packages/core/text/name_format.h"

namespace sorvantik {

QString format(NameFormat nameFormat, const QString& firstName, const QString& lastName)
{
    const QString first = firstName.trimmed();
    const QString last = lastName.trimmed();
    switch (nameFormat) {
    case NameFormat::firstLast:
        // The outer trim removes the blank left by an empty first name: "" and "Muster" give
        // "Muster".
        return last.isEmpty() ? first : (first + u' ' + last).trimmed();
    case NameFormat::lastFirst:
        return last.isEmpty() ? first : last + QStringLiteral(", ") + first;
    case NameFormat::firstOnly:
        return first;
    case NameFormat::lastOnly:
        return last.isEmpty() ? first : last;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return first;
}

QString toString(NameFormat nameFormat)
{
    switch (nameFormat) {
    case NameFormat::firstLast:
        return QStringLiteral("NameFormat.firstLast");
    case NameFormat::lastFirst:
        return QStringLiteral("NameFormat.lastFirst");
    case NameFormat::firstOnly:
        return QStringLiteral("NameFormat.firstOnly");
    case NameFormat::lastOnly:
        return QStringLiteral("NameFormat.lastOnly");
    }
    return {};
}

}  // namespace sorvantik
