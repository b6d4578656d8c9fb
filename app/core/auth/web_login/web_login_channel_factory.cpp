/*
 * Creates receiver channels through a function passed at construction, so a caller can substitute
 * another kind of channel for the socket one.
 */
#include "app/core/auth/web_login/web_login_channel_factory.h"

#include "app/core/auth/web_login/web_login_socket_channel.h"

namespace sorvantik {

WebLoginChannelFactory::WebLoginChannelFactory(Connect connect)
    : m_connect(std::move(connect))
{
}

std::unique_ptr<WebLoginChannel> WebLoginChannelFactory::socketChannel(const QUrl& address)
{
    return std::make_unique<WebLoginSocketChannel>(address);
}

}  // namespace sorvantik
