#include "app/core/services/sync/sync_channel_opener.h"

#include "app/core/services/sync/sync_socket_channel.h"

#include <QUrlQuery>

namespace sorvantik {

namespace {

void replaceFirst(QString& text, QLatin1String from, QLatin1String to)
{
    const qsizetype at = text.indexOf(from);
    if (at >= 0) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

SyncChannelOpener::SyncChannelOpener(QString clientId, const QUrl& serverBase, Connect connect,
                                     std::chrono::milliseconds handshakeLimit)
    : m_clientId(std::move(clientId))
    , m_wsBaseUrl(serverBase.toString(QUrl::StripTrailingSlash))
    , m_connect(std::move(connect))
    , m_handshakeLimit(handshakeLimit)
{
    // Qt keeps the slash of a bare root path ("https://host/"), which would double before "/sync/ws".
    while (m_wsBaseUrl.endsWith(QLatin1Char('/'))) {
        m_wsBaseUrl.chop(1);
    }
    replaceFirst(m_wsBaseUrl, QLatin1String("https://"), QLatin1String("wss://"));
    replaceFirst(m_wsBaseUrl, QLatin1String("http://"), QLatin1String("ws://"));
}

QUrl SyncChannelOpener::uriFor(const QString& ticket) const
{
    QUrl url(m_wsBaseUrl + QStringLiteral("/sync/ws"));
    // QUrlQuery takes '&' and '=' in a value as delimiters; encoded, the values stay whole.
    const auto encoded = [](const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), encoded(m_clientId));
    query.addQueryItem(QStringLiteral("ticket"), encoded(ticket));
    url.setQuery(query);
    return url;
}

std::shared_ptr<SyncChannel> SyncChannelOpener::open(const QString& ticket) const
{
    return m_connect(uriFor(ticket), m_handshakeLimit);
}

std::shared_ptr<SyncChannel> SyncChannelOpener::socketChannel(const QUrl& address,
                                                              std::chrono::milliseconds handshakeLimit)
{
    // The manager lets go of a channel from inside its socket's own signals: the object goes after
    // the event, never under them.
    return std::shared_ptr<SyncSocketChannel>(new SyncSocketChannel(address, handshakeLimit),
                                              [](SyncSocketChannel* channel) {
                                                  channel->close();
                                                  channel->deleteLater();
                                              });
}

}  // namespace sorvantik
