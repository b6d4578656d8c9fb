#pragma once

#include <QString>
#include <QUrl>

namespace sorvantik {

// Where the requests of one school go: https to the school's server name + "." + the build's
// WebUntis domain, path "/WebUntis/jsonrpc.do", query "school=" + the school name. For a run
// against a local stand-in the origin may be a plain http address on this machine instead.
class WebUntisAddress
{
public:
    // The build's domain, unless the environment variable SORVANTIK_WEBUNTIS_SERVER names a plain
    // http origin on a loopback host; any other override is ignored.
    static WebUntisAddress fromBuild();
    static WebUntisAddress of(const QString& domain, const QString& override);

    // The request address. The server name must be DNS labels (letters, digits, inner hyphens,
    // joined by dots; the whole host at most 253 characters): anything else would let a typed
    // name choose another host, so it throws ArgumentError before any request. A "+" in the school
    // name, as a browser's address carries a space, is sent as a space.
    QUrl url(const QString& server, const QString& school) const;

    // Requests go to a plain http origin on this machine (a stand-in), not to the school's host.
    bool isLoopbackOverride() const { return !m_origin.isEmpty(); }

    // The https host of a server name, or an empty text when the name is not DNS labels.
    QString hostOf(const QString& server) const;

private:
    WebUntisAddress(QString domain, QUrl origin);

    QString m_domain;
    QUrl m_origin;  // empty: https to the school's host
};

}  // namespace sorvantik
