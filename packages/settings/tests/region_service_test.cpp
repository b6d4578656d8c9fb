/*
 * Checks the region tables against the domain's default regions, and the region service against
 * two fakes. One fake supplies the stored country, the other says whether classes exist and counts
 * how often it was asked. The tasks are run to their end with waitFor, so each case can compare
 * plain values.
 */
#include "packages/settings/region_service.h"
#include "packages/settings/region_tables.h"

#include "packages/core/app_error.h"
#include "packages/core/domain_constants.h"
#include "tests/support/wait_for.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(RegionTablesTest, ListEveryCountrysRegionsWithTheDefaultAmongThemAndNameUnknownCodesAsThemselves)
{
    // The order matters as well as the sizes: the codes collected from here are later compared
    // with countries() position by position.
    const std::pair<const char*, qsizetype> sizes[] = {{"DE", 16}, {"AT", 9}, {"CH", 26}};
    QStringList countries;
    for (const auto& [country, size] : sizes) {
        const QString code = QString::fromLatin1(country);
        countries.append(code);
        EXPECT_EQ(RegionTables::regionsOf(code).size(), size) << country;
        const QString fallback = DomainConstants::defaultRegionFor(code);
        // An unknown code comes back as its own name, so a differing result proves that the
        // default region is in the table. For AT, "1" gives "Burgenland"; were it missing, the
        // result would be "1" again.
        EXPECT_NE(RegionTables::regionName(code, fallback), fallback) << country;
    }
    QStringList listed;
    for (const RegionName& country : RegionTables::countries()) {
        listed.append(country.code);
    }
    EXPECT_EQ(listed, countries);
    EXPECT_EQ(RegionTables::countryName(QStringLiteral("AT")), QStringLiteral("Österreich"));
    EXPECT_EQ(RegionTables::regionName(QStringLiteral("AT"), QStringLiteral("9")), QStringLiteral("Wien"));
    // BE is Berlin in Germany and Bern in Switzerland.
    EXPECT_EQ(RegionTables::regionName(QStringLiteral("CH"), QStringLiteral("BE")), QStringLiteral("Bern"));
    // Both lookups fall back to the code: here the country is known and the region is not, below
    // the country itself is unknown.
    EXPECT_EQ(RegionTables::regionName(QStringLiteral("DE"), QStringLiteral("XX")), QStringLiteral("XX"));
    EXPECT_EQ(RegionTables::countryName(QStringLiteral("FR")), QStringLiteral("FR"));
}

// A repository with a single country row. The members the service does not need throw, so a check
// that started to write or watch would fail the test instead of passing unnoticed.
class StoredCountry final : public ISettingsRepository
{
public:
    QString country;
    QCoro::Task<QList<AppSettingEntity>> getSettings() override
    {
        co_return QList<AppSettingEntity>{AppSettingEntity{QStringLiteral("country"), country, Instant()}};
    }
    // The scoped read gives the same row as the plain one; the scope plays no part.
    QCoro::Task<QList<AppSettingEntity>> getSettings(WriteScope&) override { return getSettings(); }
    Stream<QList<AppSettingEntity>> watchSettings() override { throw StateError(QStringLiteral("nicht gebraucht")); }
    QCoro::Task<void> saveSetting(QString, QString) override { throw StateError(QStringLiteral("nicht gebraucht")); }
    QCoro::Task<void> saveSetting(WriteScope&, QString, QString) override
    {
        throw StateError(QStringLiteral("nicht gebraucht"));
    }
    QCoro::Task<void> setRegion(QString, QString) override { throw StateError(QStringLiteral("nicht gebraucht")); }
};

// Answers with a preset value and counts the calls, which shows whether the service asked at all
// and not just what it returned.
class ClassCount final : public IRegionDataProbe
{
public:
    bool any = false;
    int asked = 0;
    QCoro::Task<bool> hasAnyClasses() override
    {
        ++asked;
        co_return any;
    }
};

TEST(RegionServiceTest, OnlyAChangeToOrFromAustriaWithClassesNeedsConfirmation)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool classes;
        RegionChangeImpact impact;
        bool asksProbe;
    };
    // DE to CH leaves the boundary alone, so the probe stays unasked although classes exist. DE to
    // AT moves it: with classes the impact is BoundaryShift{true}, without them
    // BoundaryShift{false}, and the probe is asked in both cases.
    const Case cases[] = {
        {"DE", "CH", true, NoBoundaryShift{}, false},    {"CH", "DE", true, NoBoundaryShift{}, false},
        {"DE", "AT", true, BoundaryShift{true}, true},   {"AT", "CH", true, BoundaryShift{true}, true},
        {"DE", "AT", false, BoundaryShift{false}, true},
    };
    for (const Case& c : cases) {
        auto settings = std::make_shared<StoredCountry>();
        settings->country = QString::fromLatin1(c.from);
        // A new probe for each case starts its count at 0, so the expected 1 or 0 belongs to that
        // case alone.
        auto probe = std::make_shared<ClassCount>();
        probe->any = c.classes;
        // The test keeps its own pointer to the probe that the lambda hands out, so it can read
        // the count afterwards.
        RegionService service(settings, [probe] { return probe; });
        const RegionChangeImpact impact = test::waitFor(service.checkRegionChange(QString::fromLatin1(c.to)));
        EXPECT_EQ(impact, c.impact) << c.from << "->" << c.to;
        EXPECT_EQ(probe->asked, c.asksProbe ? 1 : 0) << c.from << "->" << c.to;
        // Confirmation needs both a moved boundary and existing classes. DE to CH has classes but
        // no shift, and DE to AT without classes has only the shift; neither asks the teacher.
        EXPECT_EQ(needsConfirmation(impact), c.classes && c.asksProbe) << c.from << "->" << c.to;
    }
}

}  // namespace
}  // namespace sorvantik
