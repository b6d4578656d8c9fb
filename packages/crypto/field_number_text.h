#pragma once

#include <QString>

namespace sorvantik {

// The text a number is stored as inside an encrypted column: the shortest text that reads back
// as the same double, always with a fractional part or an exponent ("2.0", "1.75", "1e+21",
// "1e-7", "NaN", "Infinity").
QString fieldNumberText(double value);

// Reads such a text (and any plain decimal or exponent form); throws FormatException otherwise.
double parseFieldNumber(const QString& text);

}  // namespace sorvantik
