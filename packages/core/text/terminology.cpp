/*
 * Keeps one set of words per country and picks the set by country code.
 */
#include "packages/core/text/terminology.h"

namespace sorvantik {

// The sets are function-local statics, built on the first call and alive until the program ends,
// so callers may hold on to the reference.
const Terminology& Terminology::forCountry(const QString& country)
{
    static const Terminology germany{
        QStringLiteral("Klausur"),
        QStringLiteral("Klausuren"),
        QStringLiteral("Halbjahr"),
        QStringLiteral("Halbjahre"),
        QStringLiteral("HJ"),
        QStringLiteral("Halbjahreswechsel"),
        QStringLiteral("Halbjahresende"),
        QStringLiteral("Halbjahres-Stichtag"),
    };
    static const Terminology austria{
        QStringLiteral("Schularbeit"),  QStringLiteral("Schularbeiten"),
        QStringLiteral("Semester"),     QStringLiteral("Semester"),
        QStringLiteral("Sem."),         QStringLiteral("Semesterwechsel"),
        QStringLiteral("Semesterende"), QStringLiteral("Semester-Stichtag"),
    };
    // Swiss schools say "Prüfung" but count semesters like Austria.
    static const Terminology switzerland = [] {
        // Starts from a copy of the Austrian set, so austria must be declared first.
        Terminology words = austria;
        words.exam = QStringLiteral("Prüfung");
        words.exams = QStringLiteral("Prüfungen");
        return words;
    }();
    // Codes are compared exactly, so "at" in lower case gets the German words.
    if (country == u"AT") {
        return austria;
    }
    if (country == u"CH") {
        return switzerland;
    }
    return germany;
}

}  // namespace sorvantik
