/*
 * Checks how WebUntisAddress builds the JSON-RPC URL from a server name, a school and an optional
 * origin that replaces the regular host. Each test walks a table of inputs and expected results. A
 * bad server name shows in two ways: hostOf() returns an empty string, while url() throws
 * ArgumentError.
 */
#include "app/core/webuntis/web_untis_address.h"

#include "packages/core/app_error.h"

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

const QString kDomain = QStringLiteral("webuntis.com");

TEST(WebUntisAddressTest, TheHostIsTheServerNameAndTheDomainAndNothingElse)
{
    struct Case
    {
        QString server;
        QString host;  // empty: refused
    };
    // A label may have 63 characters, as in DNS, and the result is in lower case. The four long
    // labels with their three dots already make 4 * 63 + 3 = 255 characters before the domain is
    // added.
    const Case cases[] = {
        {QStringLiteral("nessa"), QStringLiteral("nessa.webuntis.com")},
        {QStringLiteral("Mese-1"), QStringLiteral("mese-1.webuntis.com")},
        {QStringLiteral("a.b"), QStringLiteral("a.b.webuntis.com")},
        {QString(63, u'x'), QString(63, u'x') + QStringLiteral(".webuntis.com")},
        {QString(64, u'x'), {}},
        // 4 labels of 63 and the domain: more than 253 characters.
        {QStringList(4, QString(63, u'x')).join(u'.'), {}},
        {QStringLiteral("x.example/#"), {}},
        {QStringLiteral("a@b"), {}},
        {QStringLiteral("h:1"), {}},
        {QStringLiteral(""), {}},
        {QStringLiteral("-a"), {}},
        {QStringLiteral("a-"), {}},
        {QStringLiteral("a..b"), {}},
        {QStringLiteral(".a"), {}},
        {QStringLiteral("a b"), {}},
        {QStringLiteral("müller"), {}},
        {QStringLiteral("a%2fb"), {}},
    };
    const WebUntisAddress address = WebUntisAddress::of(kDomain, QString());
    for (const Case& c : cases) {
        EXPECT_EQ(address.hostOf(c.server), c.host) << c.server.toStdString();
        // A refused name must not produce a URL at all, otherwise a request could go to a host
        // outside the domain.
        if (c.host.isEmpty()) {
            EXPECT_THROW(address.url(c.server, QStringLiteral("schule")), ArgumentError) << c.server.toStdString();
        } else {
            EXPECT_EQ(address.url(c.server, QStringLiteral("schule")).host(), c.host);
        }
    }
}

TEST(WebUntisAddressTest, TheSchoolIsOneEncodedValueAndAPlusASpace)
{
    struct Case
    {
        QString school;
        QString query;
    };
    // The school is taken as plain text, not as something already encoded: in 100%41 the percent
    // sign itself becomes %25, so the name is not read as 100A. An ampersand cannot start a second
    // parameter, and ü becomes its two UTF-8 bytes.
    const Case cases[] = {
        {QStringLiteral("Demo Schule"), QStringLiteral("school=Demo%20Schule")},
        {QStringLiteral("demo+schule"), QStringLiteral("school=demo%20schule")},
        {QStringLiteral("a&b=c"), QStringLiteral("school=a%26b%3Dc")},
        {QStringLiteral("100%41"), QStringLiteral("school=100%2541")},
        {QStringLiteral("Gymnasium Süd#1"), QStringLiteral("school=Gymnasium%20S%C3%BCd%231")},
    };
    const WebUntisAddress address = WebUntisAddress::of(kDomain, QString());
    for (const Case& c : cases) {
        const QUrl url = address.url(QStringLiteral("nessa"), c.school);
        // Compared fully encoded, because the default form of QUrl::toString() shows %20 as a
        // space and would hide the difference.
        EXPECT_EQ(url.toString(QUrl::FullyEncoded),
                  QStringLiteral("https://nessa.webuntis.com/WebUntis/jsonrpc.do?") + c.query)
            << c.school.toStdString();
    }
}

TEST(WebUntisAddressTest, OnlyAPlainLoopbackOriginOverridesTheBuild)
{
    struct Case
    {
        QString override;
        QString url;
    };
    const QString build = QStringLiteral("https://nessa.webuntis.com/WebUntis/jsonrpc.do?school=s");
    // With an accepted origin the server name no longer appears in the URL, while path and school
    // stay. Another host, https, a path or a user name makes the override count as absent: the
    // regular URL is used and nothing is thrown.
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:8123"), QStringLiteral("http://127.0.0.1:8123/WebUntis/jsonrpc.do?school=s")},
        {QStringLiteral("http://[::1]:8123"), QStringLiteral("http://[::1]:8123/WebUntis/jsonrpc.do?school=s")},
        {QStringLiteral("http://example.org:8123"), build},
        {QStringLiteral("https://127.0.0.1:8123"), build},
        {QStringLiteral("http://127.0.0.1:8123/pfad"), build},
        {QStringLiteral("http://user@127.0.0.1:8123"), build},
        {QString(), build},
    };
    for (const Case& c : cases) {
        const WebUntisAddress address = WebUntisAddress::of(kDomain, c.override);
        EXPECT_EQ(address.url(QStringLiteral("nessa"), QStringLiteral("s")).toString(QUrl::FullyEncoded), c.url)
            << c.override.toStdString();
        // The server name is checked all the same.
        EXPECT_THROW(address.url(QStringLiteral("a@b"), QStringLiteral("s")), ArgumentError);
    }
}

}  // namespace
}  // namespace sorvantik
