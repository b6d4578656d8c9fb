#pragma once

#include "packages/sync/connectivity/sync_connectivity_manager.h"

#include <QStringList>

#include <memory>

namespace sorvantik::test {

inline QCoro::Task<SyncTicketAnswer> scriptedTicket()
{
    SyncTicketAnswer answer = SyncTicket{QStringLiteral("t")};
    co_return answer;
}

// A real connectivity manager over a stand-in server that always hands out a ticket and opens a
// channel that is ready at once. The journal gets "ws.ticket" per ticket call, "ws.ping" per PING
// and "ws.closed" when the channel is closed.
inline std::shared_ptr<SyncConnectivityManager> scriptedSyncConnectivity(std::shared_ptr<QStringList> journal)
{
    class ReadyChannel final : public SyncChannel
    {
    public:
        explicit ReadyChannel(std::shared_ptr<QStringList> journal)
            : m_journal(std::move(journal))
        {
        }
        void onHandshake(std::function<void(Handshake)> done) override { done(Handshake::ready); }
        Stream<SyncChannelMessage> messages() const override { return m_frames.stream(); }
        std::optional<int> closeCode() const override { return std::nullopt; }
        void send(const QString&) override { m_journal->append(QStringLiteral("ws.ping")); }
        void close() override { m_journal->append(QStringLiteral("ws.closed")); }

    private:
        std::shared_ptr<QStringList> m_journal;
        StreamController<SyncChannelMessage> m_frames;
    };

    SyncConnectivityParts parts;
    parts.tokenStored = []() -> QCoro::Task<bool> { co_return true; };
    parts.fetchTicket = [journal]() -> QCoro::Task<SyncTicketAnswer> {
        journal->append(QStringLiteral("ws.ticket"));
        return scriptedTicket();
    };
    parts.openChannel = [journal](const QString&) -> std::shared_ptr<SyncChannel> {
        return std::make_shared<ReadyChannel>(journal);
    };
    return std::make_shared<SyncConnectivityManager>(std::move(parts));
}

}  // namespace sorvantik::test
