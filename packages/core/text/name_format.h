#pragma once

#include <QString>

namespace sorvantik {

// How a student's name is written; the index is the enumerator's value. Not stored as text.
enum class NameFormat { firstLast, lastFirst, firstOnly, lastOnly };

// Blanks around both names are removed first; an empty last name falls back to the first name
// (lastFirst then keeps its trailing ", " only when the last name is present).
QString format(NameFormat nameFormat, const QString& firstName, const QString& lastName);
// "NameFormat.firstLast"
QString toString(NameFormat nameFormat);

}  // namespace sorvantik
