/*
 * Checks over real loopback sockets that OneWayTransport opens a new connection per request and
 * closes it afterwards, both after an answer and after a missed deadline. CountingPeer plays the
 * server and counts connections opened and closed, and the tests compare those counts once the
 * request has ended.
 */
#include "app/core/network/one_way_transport.h"
#include "app/core/network/failures/timeout_exception.h"
#include "tests/support/wait_for.h"
#include "tests/support/wait_until.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace sorvantik {
namespace {

// Counts connections and answers each request at once, or never.
class CountingPeer : public QObject
{
public:
    explicit CountingPeer(bool answer)
    {
        // Port 0 takes any free port; url() reads the chosen one back.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, answer] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                // The peer never hangs up by itself while a test runs, so this counts closings
                // made by the client.
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++closed; });
                connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                    socket->readAll();
                    if (answer) {
                        // The length matches the two bytes of "{}", so the client can tell the
                        // answer is complete while the connection stays open.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(m_server.serverPort())); }

    int connections = 0;
    int closed = 0;

private:
    QTcpServer m_server;
};

TEST(OneWayTransportTest, EveryRequestHasAConnectionOfItsOwnThatClosesAfterwards)
{
    CountingPeer peer(true);
    OneWayTransport transport;
    for (int i = 0; i < 2; ++i) {
        const ApiResponse response =
            test::waitFor(transport.send(ApiRequest{"GET", peer.url(), {}, {}}, std::chrono::milliseconds(3000)));
        EXPECT_EQ(response.statusCode, 200);
        EXPECT_EQ(response.body, "{}");
    }
    EXPECT_EQ(peer.connections, 2);
    // The closing reaches the peer through the event loop, possibly after the response, so the
    // count is awaited.
    EXPECT_TRUE(test::waitUntil([&] { return peer.closed == 2; }));
}

TEST(OneWayTransportTest, ASilentPeerEndsAtTheDeadlineAndItsConnectionCloses)
{
    CountingPeer peer(false);
    OneWayTransport transport;
    EXPECT_THROW(
        test::waitFor(transport.send(ApiRequest{"POST", peer.url(), {}, "{}"}, std::chrono::milliseconds(200))),
        TimeoutException);
    EXPECT_EQ(peer.connections, 1);
    EXPECT_TRUE(test::waitUntil([&] { return peer.closed == 1; }));
}

}  // namespace
}  // namespace sorvantik
