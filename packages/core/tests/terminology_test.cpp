/*
 * Checks the two lookups that depend on the country code: the school vocabulary and the default
 * region. They treat an unknown code differently, as the first falls back to the German words and
 * the second throws.
 */
#include "packages/core/app_error.h"
#include "packages/core/domain_constants.h"
#include "packages/core/text/terminology.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(TerminologyTest, WordsPerCountry)
{
    const Terminology& de = Terminology::forCountry(QStringLiteral("DE"));
    const Terminology& at = Terminology::forCountry(QStringLiteral("AT"));
    const Terminology& ch = Terminology::forCountry(QStringLiteral("CH"));
    // All eight words are compared as one list, so both sides must keep the same field order.
    EXPECT_EQ(QStringList({de.exam, de.exams, de.period, de.periods, de.periodShort, de.periodChange, de.periodEnd,
                           de.periodCutoff}),
              QStringList({"Klausur", "Klausuren", "Halbjahr", "Halbjahre", "HJ", "Halbjahreswechsel", "Halbjahresende",
                           "Halbjahres-Stichtag"}));
    // "Semester" appears twice because singular and plural are the same word; the Swiss set below
    // differs from this one just in its exam words.
    EXPECT_EQ(QStringList({at.exam, at.exams, at.period, at.periods, at.periodShort, at.periodChange, at.periodEnd,
                           at.periodCutoff}),
              QStringList({"Schularbeit", "Schularbeiten", "Semester", "Semester", "Sem.", "Semesterwechsel",
                           "Semesterende", "Semester-Stichtag"}));
    EXPECT_EQ(QStringList({ch.exam, ch.exams, ch.period, ch.periods, ch.periodShort, ch.periodChange, ch.periodEnd,
                           ch.periodCutoff}),
              QStringList({"Prüfung", "Prüfungen", "Semester", "Semester", "Sem.", "Semesterwechsel", "Semesterende",
                           "Semester-Stichtag"}));
    EXPECT_EQ(Terminology::forCountry(QStringLiteral("FR")), de);
    // A null string, as when no country is set, takes the same fallback as "FR".
    EXPECT_EQ(Terminology::forCountry(QString()), de);
}

TEST(DomainConstantsTest, DefaultRegionPerCountry)
{
    EXPECT_EQ(DomainConstants::defaultRegionFor(QStringLiteral("DE")), QStringLiteral("NI"));
    // Regions are plain strings, and the Austrian one is a digit, so callers cannot rely on letter
    // codes.
    EXPECT_EQ(DomainConstants::defaultRegionFor(QStringLiteral("AT")), QStringLiteral("1"));
    EXPECT_EQ(DomainConstants::defaultRegionFor(QStringLiteral("CH")), QStringLiteral("AG"));
    try {
        DomainConstants::defaultRegionFor(QStringLiteral("FR"));
        FAIL();
    } catch (const ArgumentError& error) {
        // The rejected code is not in the message; argumentName() tells which parameter was wrong.
        EXPECT_EQ(error.message(), QStringLiteral("Unbekanntes Land"));
        EXPECT_EQ(error.argumentName(), QStringLiteral("country"));
    }
}

}  // namespace
}  // namespace sorvantik
