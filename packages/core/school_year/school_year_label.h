#pragma once

#include <QString>

#include <optional>

namespace sorvantik {

// The name of a school year: two two-digit years joined by a slash ("24/25").
struct SchoolYearLabel
{
    int startYear = 0;
    int endYear = 0;

    // "NN/NN": two optionally signed decimal integers (blanks around each allowed), each read
    // as 2000 + the number. The second year is not checked against the first.
    static std::optional<SchoolYearLabel> tryParse(const QString& text);
    // twoDigit(y) + "/" + twoDigit(y + 1).
    static QString labelFromStartYear(int startYear);

    // The text form "NN/NN".
    QString label() const;
    SchoolYearLabel next() const { return {startYear + 1, endYear + 1}; }
    SchoolYearLabel previous() const { return {startYear - 1, endYear - 1}; }

    friend bool operator==(const SchoolYearLabel&, const SchoolYearLabel&) = default;
};

}  // namespace sorvantik
