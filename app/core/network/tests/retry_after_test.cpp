/*
 * Table tests for the small parsing and formatting helpers around server answers: the Retry-After
 * header, the waiting times in exception texts, the "detail" field of a body and the choice of the
 * server address. Apart from the formatting checks, input that is unusable falls back to an empty
 * result or to the build's address instead of throwing.
 */
#include "app/core/network/auth_failure.h"
#include "app/core/network/failures/rate_limited_exception.h"
#include "app/core/network/failures/recovery_locked_exception.h"
#include "app/core/network/account_server_address.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

TEST(RetryAfterTest, OnlyWholeSecondsThatFitTheMillisecondRangeCount)
{
    // The limit is a signed 32-bit count of milliseconds, at most 2147483647: 2147483 s is
    // 2147483000 ms and fits, 2147484 s is 2147484000 ms and does not. Spaces around the number
    // are accepted; signs, fractions and HTTP dates are not.
    const struct
    {
        std::optional<QByteArray> header;
        std::optional<qint64> seconds;
    } cases[] = {
        {"30", 30},
        {" 30 ", 30},
        {"0", 0},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
        {"2147483", 2147483},
        {"2147484", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = parseRetryAfter(c.header);
        const std::optional<qint64> seconds =
            parsed ? std::optional(std::chrono::duration_cast<std::chrono::seconds>(*parsed).count()) : std::nullopt;
        EXPECT_EQ(seconds, c.seconds) << c.header.value_or("absent").toStdString();
    }
}

TEST(RetryAfterTest, WaitingTimesAreWrittenWithMicroseconds)
{
    EXPECT_EQ(RecoveryLockedException(std::chrono::seconds(30)).message(),
              QStringLiteral("RecoveryLockedException(0:00:30.000000)"));
    // 3725 s is 1 h (3600) plus 2 min (120) plus 5 s, hence 1:02:05; the hours are not padded.
    EXPECT_EQ(RateLimitedException(std::chrono::seconds(3725)).message(),
              QStringLiteral("RateLimitedException(1:02:05.000000)"));
    EXPECT_EQ(RecoveryLockedException(std::nullopt).message(),
              QStringLiteral("RecoveryLockedException(ohne Wartezeit)"));
}

TEST(RetryAfterTest, DetailsAreReadOnlyFromJsonObjects)
{
    // The value must also be text: the number 3 under "detail" counts as no detail.
    const struct
    {
        QByteArray body;
        std::optional<QString> detail;
    } cases[] = {
        {R"({"detail":"x"})", QStringLiteral("x")},
        {R"({"detail":3})", std::nullopt},
        {R"(["detail"])", std::nullopt},
        {"kein json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        ApiResponse response;
        response.body = c.body;
        EXPECT_EQ(detailOf(response), c.detail) << c.body.toStdString();
    }
}

TEST(RetryAfterTest, OnlyALoopbackHttpAddressOverridesTheBuildsAddress)
{
    const QString build = QStringLiteral("https://konto.sorvantik.app");
    // The scheme and host alone do not suffice: the loopback address with the path "/umweg" is
    // turned down as well.
    const struct
    {
        QString override;
        QString expected;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("http://127.0.0.1:8123")},
        {QStringLiteral("http://localhost:8123"), QStringLiteral("http://localhost:8123")},
        {QStringLiteral("http://example.org:8123"), build},
        {QStringLiteral("https://example.org"), build},
        {QStringLiteral("http://127.0.0.1:8123/umweg"), build},
        {QString(), build},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accountServerBaseUrl(build, c.override).toString(), c.expected) << c.override.toStdString();
    }
}

}  // namespace
}  // namespace sorvantik
