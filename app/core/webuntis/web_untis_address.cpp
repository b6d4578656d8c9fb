/*
 * Turns a typed server name and a school name into the address requests are posted to. fromBuild()
 * and of() fix the domain and an optional loopback origin once; after that the object holds no
 * changing state. url() first passes the server name through hostOf(), then picks between https
 * and the origin, and adds path and query last.
 */
#include "app/core/webuntis/web_untis_address.h"

#include "app/core/network/loopback_host.h"
#include "packages/core/app_error.h"
#include "sorvantik/webuntis_config.h"

#include <QStringList>
#include <QUrlQuery>

namespace sorvantik {

namespace {

constexpr qsizetype kMaxHostLength = 253;
constexpr qsizetype kMaxLabelLength = 63;

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool isLabel(const QString& label)
{
    // The empty check comes first because front() and back() need at least one character. "a-b"
    // passes, while "-a" and "a-" fail.
    if (label.isEmpty() || label.size() > kMaxLabelLength || !isAsciiLetterOrDigit(label.front())
        || !isAsciiLetterOrDigit(label.back())) {
        return false;
    }
    return std::all_of(label.begin(), label.end(), [](QChar c) { return isAsciiLetterOrDigit(c) || c == u'-'; });
}

bool isDnsName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxHostLength) {
        return false;
    }
    // Empty parts are kept by split, so "a..b" yields an empty label and is refused, as is a
    // trailing dot.
    const QStringList labels = name.split(u'.');
    return std::all_of(labels.begin(), labels.end(), isLabel);
}

}  // namespace

WebUntisAddress::WebUntisAddress(QString domain, QUrl origin)
    : m_domain(std::move(domain))
    , m_origin(std::move(origin))
{
}

WebUntisAddress WebUntisAddress::fromBuild()
{
    return of(QString::fromUtf8(webuntisconfig::kDomain), qEnvironmentVariable("SORVANTIK_WEBUNTIS_SERVER"));
}

WebUntisAddress WebUntisAddress::of(const QString& domain, const QString& override)
{
    const QUrl local(override, QUrl::StrictMode);
    if (local.isValid() && local.scheme() == QLatin1String("http") && isLoopbackHost(local.host())
        && local.path().isEmpty() && !local.hasQuery() && !local.hasFragment() && local.userInfo().isEmpty()) {
        return WebUntisAddress(domain, local);
    }
    return WebUntisAddress(domain, QUrl());
}

QString WebUntisAddress::hostOf(const QString& server) const
{
    const QString host = server + u'.' + m_domain;
    return isDnsName(server) && isDnsName(host) ? host.toLower() : QString();
}

QUrl WebUntisAddress::url(const QString& server, const QString& school) const
{
    const QString host = hostOf(server);
    if (host.isEmpty()) {
        throw ArgumentError(QStringLiteral("„%1“ ist kein gültiger WebUntis-Servername: erlaubt sind Buchstaben, "
                                           "Ziffern und Bindestriche, durch Punkte getrennt.")
                                .arg(server),
                            QStringLiteral("server"));
    }
    QUrl url;
    if (m_origin.isEmpty()) {
        url.setScheme(QStringLiteral("https"));
        url.setHost(host);
    } else {
        url.setScheme(m_origin.scheme());
        url.setHost(m_origin.host());
        url.setPort(m_origin.port());
    }
    url.setPath(QStringLiteral("/WebUntis/jsonrpc.do"));
    QString name = school;
    name.replace(u'+', u' ');
    // Encoded here, whole: an "&", "=" or "%" in the name stays part of the one value.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("school"), QString::fromLatin1(QUrl::toPercentEncoding(name)));
    url.setQuery(query);
    return url;
}

}  // namespace sorvantik
