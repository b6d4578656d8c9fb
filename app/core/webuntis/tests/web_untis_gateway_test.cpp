#include "app/core/network/failures/timeout_exception.h"
#include "app/core/providers/core_providers.h"
#include "app/core/providers/neighbour_providers.h"
#include "app/core/time/time_providers.h"
#include "app/core/webuntis/tests/web_untis_client_fixture.h"
#include "app/core/webuntis/untis_display_only_gateway.h"
#include "app/core/webuntis/untis_fetch_site.h"
#include "app/core/webuntis/web_untis_gateway_impl.h"
#include "app/core/webuntis/webuntis_providers.h"
#include "packages/injection/container.h"
#include "packages/injection/provider_kinds.h"
#include "packages/webuntis/tests/untis_lesson_json.h"
#include "packages/webuntis/untis_gateway_exception.h"

#include <fstream>

// The gateway against the stand-in: the demo school's reviewed week mapped end to end, the
// translation of refusals, and the display-only gateway. SORVANTIK_UPDATE_GOLDEN=1 rewrites the
// reviewed week instead; review its diff before committing it.
namespace sorvantik {
namespace {

using Json = nlohmann::ordered_json;
using test::WebUntisClientTest;

// The directory comes from the build as a string literal and is joined with the file name by the
// compiler.
const char* const kGoldenWeek = SORVANTIK_WEBUNTIS_CLIENT_TEST_DATA "/demo_week.mapped.json";

// Fixed bytes from 0 to 31, so each run encrypts with the same key and needs no key storage.
QByteArray gatewayTestKey()
{
    QByteArray key;
    for (int i = 0; i < 32; ++i) {
        key.append(static_cast<char>(i));
    }
    return key;
}

class WebUntisGatewayTest : public WebUntisClientTest
{
protected:
    std::shared_ptr<WebUntisGatewayImpl> makeGateway(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        m_client = makeService(timeout);
        return std::make_shared<WebUntisGatewayImpl>(
            m_client, std::make_shared<DataEncryptionService>(gatewayTestKey()), m_clock);
    }

    // Keeps the client alive for the whole test, because the base's m_timer points to a timer that
    // the client owns.
    std::shared_ptr<WebUntisService> m_client;
};

TEST_F(WebUntisGatewayTest, TheDemoSchoolsWeekMapsAsReviewed)
{
    const auto gateway = makeGateway();
    test::waitFor(gateway->authenticate(kServer, kSchool, kUser, kPassword));
    EXPECT_EQ(gateway->personId(), 17);
    const WebUntisMetadata metadata = test::waitFor(gateway->fetchMetadata(kServer, kSchool, 11));
    EXPECT_EQ(metadata.timegridUnits->size(), 8u);
    EXPECT_TRUE(metadata.findings.isEmpty());
    EXPECT_EQ(metadata.classNames.value(12), QStringLiteral("5a"));
    EXPECT_FALSE(metadata.classNames.contains(15));  // of another school year
    EXPECT_EQ(metadata.roomNames.value(11), QStringLiteral("Halle"));
    const MappedUntisTimetable week = test::waitFor(gateway->fetchTimetable(
        kServer, kSchool, CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 19), metadata));

    // This JSON type keeps keys in the order of insertion, which makes the text compared below
    // reproducible.
    Json actual{{"lessons", Json::array()}, {"findings", Json::array()}};
    for (const UntisLessonEntity& lesson : week.lessons) {
        actual["lessons"].push_back(test::untisLessonJson(lesson));
    }
    for (const UntisImportFinding& finding : week.findings) {
        actual["findings"].push_back(toString(finding).toStdString());
    }
    // Ends as skipped and not as passed, because a run that rewrites the reference has compared
    // nothing.
    if (qEnvironmentVariableIsSet("SORVANTIK_UPDATE_GOLDEN")) {
        std::ofstream(kGoldenWeek) << actual.dump(2) << '\n';
        GTEST_SKIP() << "reference rewritten";
    }
    std::ifstream in(kGoldenWeek);
    ASSERT_TRUE(in.good()) << kGoldenWeek;
    // The reference is parsed and written out again, so its white space does not matter, while the
    // order of keys and lessons does.
    EXPECT_EQ(actual.dump(2), Json::parse(in).dump(2));
}

TEST_F(WebUntisGatewayTest, RefusalsAreTranslatedOtherFailuresPass)
{
    // A short timeout, because a request further down is left hanging until it expires.
    const auto gateway = makeGateway(std::chrono::milliseconds(300));
    test::waitFor(gateway->authenticate(kServer, kSchool, kUser, kPassword));
    const WebUntisMetadata metadata = test::waitFor(gateway->fetchMetadata(kServer, kSchool, std::nullopt));
    struct Case
    {
        const char* name;
        CalendarDay first;
        CalendarDay last;
        std::string type;
        std::optional<int> code;
    };
    const Case cases[] = {
        {"across two school years", CalendarDay::of(2025, 7, 28), CalendarDay::of(2025, 8, 3), "cross-year", -8507},
        {"a day between two school years", CalendarDay::of(2026, 8, 17), CalendarDay::of(2026, 8, 17), "cross-year",
         -8507},
        {"before every school year", CalendarDay::of(2023, 9, 4), CalendarDay::of(2023, 9, 8), "gateway", -7004},
    };
    for (const Case& c : cases) {
        // Reaching the end of the try block is a failure, and each handler compares its own kind
        // with the expected one. The handler for the cross-year type stands first, so that the
        // general one cannot take its exceptions.
        try {
            test::waitFor(gateway->fetchTimetable(kServer, kSchool, c.first, c.last, metadata));
            ADD_FAILURE() << c.name;
        } catch (const UntisCrossYearException& error) {
            EXPECT_EQ(c.type, "cross-year") << c.name;
            EXPECT_EQ(error.code(), c.code) << c.name;
            EXPECT_EQ(error.message(),
                      QStringLiteral("Fehler beim Abruf: startDate and endDate are not within a single school year."));
        } catch (const UntisGatewayException& error) {
            EXPECT_EQ(c.type, "gateway") << c.name;
            EXPECT_EQ(error.code(), c.code) << c.name;
        }
    }
    // A first day after the last is refused before any request.
    const int before = static_cast<int>(standIn().requests().size());
    EXPECT_THROW(test::waitFor(gateway->fetchTimetable(kServer, kSchool, CalendarDay::of(2025, 9, 19),
                                                       CalendarDay::of(2025, 9, 15), metadata)),
                 ArgumentError);
    EXPECT_EQ(static_cast<int>(standIn().requests().size()), before);

    // A refused class list inside the metadata is only logged; a failed time grid fails the call.
    const Json crossYear{
        {"respond",
         {{"status", 200},
          {"body",
           {{"jsonrpc", "2.0"},
            {"id", "4"},
            {"error",
             {{"code", -8507}, {"message", "startDate and endDate are not within a single school year."}}}}}}}};
    standIn().fault(QStringLiteral("getKlassen"), crossYear);
    const WebUntisMetadata withoutClasses = test::waitFor(gateway->fetchMetadata(kServer, kSchool, std::nullopt));
    EXPECT_TRUE(withoutClasses.classNames.isEmpty());
    // Subjects are still there, so the refused class list cost only its own part of the metadata.
    EXPECT_FALSE(withoutClasses.subjectNames.isEmpty());
    standIn().fault(QStringLiteral("getTimegridUnits"), {{"respond", {{"status", 503}}}});
    try {
        test::waitFor(gateway->fetchMetadata(kServer, kSchool, std::nullopt));
        ADD_FAILURE() << "time grid";
    } catch (const UntisGatewayException& error) {
        // Without a WebUntis error in the answer the HTTP status becomes the code, so code() can
        // hold either kind: -8507 above, 503 here.
        EXPECT_EQ(error.code(), 503);
        EXPECT_EQ(error.message(), QStringLiteral("Fehler beim Timegrid-Abruf: HTTP 503"));
    }
    standIn().fault(QStringLiteral("getSchoolyears"), {{"hang", true}});
    EXPECT_THROW(test::waitFor(gateway->getSchoolYearDates(kServer, kSchool, 2025)), TimeoutException);
    standIn().adminOk("POST", QStringLiteral("/admin/faults/release"));
    const UntisSchoolYearDates year = test::waitFor(gateway->getSchoolYearDates(kServer, kSchool, 2026));
    EXPECT_EQ(year.schoolyearId, 12);
    // The argument 2026 names the calendar year in which the school year begins.
    EXPECT_EQ(year.span, DaySpan(CalendarDay::of(2026, 9, 7), CalendarDay::of(2027, 7, 31)));

    try {
        test::waitFor(gateway->authenticate(kServer, kSchool, QStringLiteral("schueler"), QStringLiteral("falsch")));
        ADD_FAILURE() << "wrong password";
    } catch (const UntisGatewayException& error) {
        EXPECT_EQ(error.code(), -8504);
    }
    // Without a session the client's own refusal passes untranslated.
    EXPECT_THROW(test::waitFor(gateway->fetchTimetable(kServer, kSchool, CalendarDay::of(2025, 9, 15),
                                                       CalendarDay::of(2025, 9, 15), metadata)),
                 StateError);
}

TEST_F(WebUntisGatewayTest, TheDisplayOnlyGatewayRefusesEveryFetch)
{
    UntisDisplayOnlyGateway gateway;
    // Generic, because the calls return tasks with different result types. The task is moved on,
    // as waitFor() takes it over.
    const auto expectRefusal = [](auto task) {
        try {
            test::waitFor(std::move(task));
            ADD_FAILURE() << "no refusal";
        } catch (const UntisGatewayException& error) {
            EXPECT_EQ(error.message(), UntisDisplayOnlyGateway::kMessage);
            EXPECT_EQ(error.code(), std::nullopt);
        }
    };
    expectRefusal(gateway.authenticate(kServer, kSchool, kUser, kPassword));
    expectRefusal(gateway.fetchMetadata(kServer, kSchool, std::nullopt));
    expectRefusal(gateway.fetchTimetable(kServer, kSchool, CalendarDay::of(2025, 9, 15), CalendarDay::of(2025, 9, 15),
                                         WebUntisMetadata{}));
    expectRefusal(gateway.getSchoolYearDates(kServer, kSchool, 2025));
    // Not a fetch, so it has to finish without an exception; code that ends a session need not
    // know which gateway it has.
    test::waitFor(gateway.releaseSession(kServer, kSchool));
    EXPECT_EQ(gateway.personId(), std::nullopt);
    EXPECT_TRUE(standIn().requests().empty());
}

TEST_F(WebUntisGatewayTest, TheProviderBuildsTheGatewayOfTheFetchSite)
{
    const auto build = [&](UntisFetchSite::Kind kind) {
        // A session container with just what the gateway on the device needs besides the fetch
        // site: a key and a clock.
        Container session(
            {isSessionContainerProvider.overrideWithValue(true),
             untisFetchSiteProvider.overrideWithValue(std::make_shared<UntisFetchSite>(kind)),
             dataEncryptionServiceProvider.overrideWithValue(std::make_shared<DataEncryptionService>(gatewayTestKey())),
             clockProvider.overrideWithValue(std::shared_ptr<const Clock>(m_clock))});
        // The container ends with this lambda, and the returned pointer alone keeps the gateway;
        // it serves only to check the type.
        return session.read(untisGatewayProvider);
    };
    EXPECT_NE(std::dynamic_pointer_cast<WebUntisGatewayImpl>(build(UntisFetchOnDevice{})), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<UntisDisplayOnlyGateway>(build(UntisFetchDisplayOnly{})), nullptr);
    // Without any override the fetch site defaults to fetching on the device.
    Container root;
    EXPECT_TRUE(root.read(untisFetchSiteProvider)->fetchesOnDevice());
}

}  // namespace
}  // namespace sorvantik
