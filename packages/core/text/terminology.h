#pragma once

#include <QString>

namespace sorvantik {

// The words that differ between the countries; screens compose their texts from them
// ("Standard-System für " + exams).
struct Terminology
{
    QString exam;
    QString exams;
    QString period;
    QString periods;
    QString periodShort;
    QString periodChange;
    QString periodEnd;
    QString periodCutoff;

    // Austrian wording for "AT", Swiss for "CH", German for every other code.
    static const Terminology& forCountry(const QString& country);

    friend bool operator==(const Terminology&, const Terminology&) = default;
};

}  // namespace sorvantik
