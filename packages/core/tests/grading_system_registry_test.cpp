/*
 * Checks which grading scales the registry offers, in what order, and which scale it puts in place
 * of one that does not suit a country. Lists of scales are reduced to one line of ids, so a
 * missing, extra or misplaced scale fails a single comparison. The menu and default tests run
 * tables through pointers to registry functions, so exam and participation rules share one loop.
 * The last test goes through GradingSystemPurpose and expects the menus that the registry gives
 * for the same country and current scale.
 */
#include "packages/core/app_error.h"
#include "packages/core/grading/grading_system_purpose.h"
#include "packages/core/grading/grading_system_registry.h"
#include "packages/core/grading/kmk_points_grading_system.h"
#include "packages/core/grading/symbol_grading_system.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace sorvantik {
namespace {

// Joins the ids with single spaces, in list order. The ids expected here contain no space, so the
// text shows both membership and order; an empty list gives an empty text.
QString ids(const QList<GradingSystemPtr>& systems)
{
    QStringList result;
    for (const GradingSystemPtr& system : systems) {
        result.append(system->id());
    }
    return result.join(u' ');
}

TEST(GradingSystemRegistryTest, HoldsTheTenScalesInOrder)
{
    EXPECT_EQ(ids(GradingSystemRegistry::allSystems()),
              QStringLiteral("noten_1_6 noten_tendenz noten_at_1_5 noten_at_1_5_tendenz noten_ch_1_6 "
                             "noten_ch_1_6_viertel punkte_0_15 percent fuenf_stufen drei_stufen"));
    EXPECT_EQ(ids(GradingSystemRegistry::examSystems()),
              QStringLiteral("noten_1_6 noten_tendenz noten_at_1_5 noten_at_1_5_tendenz noten_ch_1_6 "
                             "noten_ch_1_6_viertel punkte_0_15 percent"));
    for (const GradingSystemPtr& system : GradingSystemRegistry::allSystems()) {
        // The pointer form of dynamic_cast gives null for another class, so this is true just for
        // symbol scales. The next check ties that class to participationOnly(), which matches the
        // lists above: fuenf_stufen and drei_stufen are the two ids that the exam list lacks.
        const bool symbols = dynamic_cast<const SymbolGradingSystem*>(system.get()) != nullptr;
        EXPECT_EQ(system->participationOnly(), symbols) << system->id().toStdString();
        EXPECT_EQ(dynamic_cast<const KmkPointsGradingSystem*>(system.get()) != nullptr, system->id() == u"punkte_0_15");
    }
    const auto percent =
        std::dynamic_pointer_cast<const NumericGradingSystem>(GradingSystemRegistry::fromId(QStringLiteral("percent")));
    // The cast gives an empty pointer if the scale is not numeric; ASSERT then ends the test
    // before the pointer is used.
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->defaultValue(), std::optional(Decimal(80)));
    // The expected text has a no-break space (U+00A0) between "z." and "B.", so an ordinary space
    // there fails.
    EXPECT_EQ(GradingSystemRegistry::fromId(QStringLiteral("noten_tendenz"))->description(),
              QStringLiteral("Deutschland – 1–6 mit +/– (z.\u00A0B. 2+ = 1,7)."));
}

TEST(GradingSystemRegistryTest, FindsScalesByExactId)
{
    EXPECT_EQ(GradingSystemRegistry::tryFromId(QStringLiteral("percent"))->name(),
              QStringLiteral("Prozente (0–100 %)"));
    // Lookup neither trims nor folds case: an empty id, a capital letter and a leading space each
    // find nothing, and the result is a null pointer instead of an exception.
    EXPECT_FALSE(GradingSystemRegistry::tryFromId(QString()));
    EXPECT_FALSE(GradingSystemRegistry::tryFromId(QStringLiteral("Percent")));
    EXPECT_FALSE(GradingSystemRegistry::tryFromId(QStringLiteral(" percent")));
    try {
        GradingSystemRegistry::fromId(QStringLiteral("noten_x"));
        // Reached only if fromId did not throw. An exception of another type is not caught below
        // and fails the test as well.
        FAIL() << "no exception";
    } catch (const FormatException& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Unbekanntes GradingSystem: noten_x"));
    }
}

TEST(GradingSystemRegistryTest, MenusPerCountry)
{
    using Menu = QList<GradingSystemPtr> (*)(const QString&, const QString&);
    const Menu exam = &GradingSystemRegistry::examOptionsFor;
    const Menu participation = &GradingSystemRegistry::participationOptionsFor;
    const struct
    {
        Menu menu;
        const char* country;
        // Id of the scale already in use; an empty text stands for none.
        const char* currentId;
        const char* expected;
    } cases[] = {
        {exam, "DE", "", "noten_1_6 noten_tendenz punkte_0_15 percent"},
        {exam, "AT", "", "noten_at_1_5 noten_at_1_5_tendenz punkte_0_15 percent"},
        {exam, "CH", "", "noten_ch_1_6 noten_ch_1_6_viertel punkte_0_15 percent"},
        {exam, "FR", "", "punkte_0_15 percent"},
        {exam, "de", "", "punkte_0_15 percent"},
        {participation, "DE", "", "noten_1_6 noten_tendenz punkte_0_15 percent fuenf_stufen drei_stufen"},
        {participation, "AT", "", "noten_at_1_5 noten_at_1_5_tendenz punkte_0_15 percent fuenf_stufen drei_stufen"},
        {participation, "CH", "", "noten_ch_1_6 noten_ch_1_6_viertel punkte_0_15 percent fuenf_stufen drei_stufen"},
        {participation, "FR", "", "punkte_0_15 percent fuenf_stufen drei_stufen"},
        // A scale the country does not offer stays selectable, last.
        {exam, "AT", "noten_1_6", "noten_at_1_5 noten_at_1_5_tendenz punkte_0_15 percent noten_1_6"},
        {exam, "AT", "noten_at_1_5", "noten_at_1_5 noten_at_1_5_tendenz punkte_0_15 percent"},
        {exam, "AT", "unbekannt", "noten_at_1_5 noten_at_1_5_tendenz punkte_0_15 percent"},
        {exam, "DE", "fuenf_stufen", "noten_1_6 noten_tendenz punkte_0_15 percent fuenf_stufen"},
        {participation, "CH", "noten_tendenz",
         "noten_ch_1_6 noten_ch_1_6_viertel punkte_0_15 percent fuenf_stufen drei_stufen noten_tendenz"},
        {participation, "FR", "drei_stufen", "punkte_0_15 percent fuenf_stufen drei_stufen"},
    };
    for (const auto& c : cases) {
        // Country codes match by exact case: "de" gets the same menu as FR, without national
        // scales. The current scale adds an entry just when it is known and not yet listed. For
        // exams in AT, noten_1_6 becomes a fifth entry, noten_at_1_5 is not doubled and unbekannt
        // adds nothing. In DE even fuenf_stufen, a participation scale, is kept in the exam menu.
        EXPECT_EQ(ids(c.menu(QString::fromLatin1(c.country), QString::fromLatin1(c.currentId))),
                  QString::fromLatin1(c.expected))
            << c.country << " " << c.currentId;
    }
    EXPECT_EQ(ids(GradingSystemRegistry::allSystemsFor(QStringLiteral("AT"))),
              QStringLiteral("noten_at_1_5 noten_at_1_5_tendenz punkte_0_15 percent fuenf_stufen drei_stufen"));
    EXPECT_EQ(ids(GradingSystemRegistry::examSystemsFor(QStringLiteral("CH"))),
              QStringLiteral("noten_ch_1_6 noten_ch_1_6_viertel punkte_0_15 percent"));
}

TEST(GradingSystemRegistryTest, NormalisesDefaultsPerCountry)
{
    using Normalize = QString (*)(const QString&, const QString&);
    const Normalize exam = &GradingSystemRegistry::normalizeExamSystem;
    const Normalize participation = &GradingSystemRegistry::normalizeParticipationSystem;
    const struct
    {
        Normalize normalize;
        const char* country;
        const char* id;
        // An id that suits the country stays, while another country's scale or an unknown id gives
        // way. Exams in DE, AT and CH fall back to the first scale of the country's menu,
        // participation to fuenf_stufen: noten_at_1_5 in DE becomes noten_1_6 for exams, but
        // noten_ch_1_6 in DE becomes fuenf_stufen for participation.
        const char* expected;
    } cases[] = {
        {exam, "CH", "noten_1_6", "noten_ch_1_6"},
        {exam, "DE", "percent", "percent"},
        {exam, "DE", "fuenf_stufen", "fuenf_stufen"},
        {exam, "DE", "noten_at_1_5", "noten_1_6"},
        {exam, "AT", "noten_1_6", "noten_at_1_5"},
        {exam, "AT", "", "noten_at_1_5"},
        {exam, "CH", "noten_ch_1_6_viertel", "noten_ch_1_6_viertel"},
        {exam, "FR", "noten_1_6", "noten_1_6"},
        {exam, "FR", "punkte_0_15", "punkte_0_15"},
        {exam, "DE", "unbekannt", "noten_1_6"},
        {participation, "DE", "noten_ch_1_6", "fuenf_stufen"},
        {participation, "DE", "drei_stufen", "drei_stufen"},
        {participation, "AT", "noten_at_1_5_tendenz", "noten_at_1_5_tendenz"},
        {participation, "CH", "noten_tendenz", "fuenf_stufen"},
        {participation, "FR", "noten_1_6", "fuenf_stufen"},
        {participation, "FR", "percent", "percent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.normalize(QString::fromLatin1(c.country), QString::fromLatin1(c.id)),
                  QString::fromLatin1(c.expected))
            << c.country << " " << c.id;
    }
}

TEST(GradingSystemRegistryTest, PurposeLabelsAndMenus)
{
    const GradingSystemPurpose exam = GradingSystemPurpose::exam;
    const GradingSystemPurpose participation = GradingSystemPurpose::participation;
    // Pins the numbers, so swapping the two purposes fails here.
    EXPECT_EQ(exam.index(), 0);
    EXPECT_EQ(participation.index(), 1);
    EXPECT_EQ(exam.label(), QStringLiteral("System für Leistungen"));
    EXPECT_EQ(participation.label(), QStringLiteral("System für Mitarbeit"));
    EXPECT_EQ(ids(exam.options(QStringLiteral("AT"), QStringLiteral("noten_1_6"))),
              QStringLiteral("noten_at_1_5 noten_at_1_5_tendenz punkte_0_15 percent noten_1_6"));
    EXPECT_EQ(ids(participation.options(QStringLiteral("DE"), QString())),
              QStringLiteral("noten_1_6 noten_tendenz punkte_0_15 percent fuenf_stufen drei_stufen"));
}

}  // namespace
}  // namespace sorvantik
