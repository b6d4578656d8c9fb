#pragma once

#include <QString>
#include <QStringList>

namespace sorvantik {

// The value list of a CHECK (... IN (...)) constraint: each text in single quotes, joined by ", ".
// Not escaped: only for the fixed names of enumerations.
inline QString sqlValues(const QStringList& texts)
{
    QStringList quoted;
    quoted.reserve(texts.size());
    for (const QString& text : texts) {
        quoted.append(QLatin1Char('\'') + text + QLatin1Char('\''));
    }
    return quoted.join(QStringLiteral(", "));
}

}  // namespace sorvantik
