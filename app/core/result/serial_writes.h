#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace sorvantik {

// One queued write of a SerialWrites chain; tells the next one when it has ended.
class SerialStep : public QObject
{
    Q_OBJECT

public:
    bool isDone() const { return m_done; }
    void finish()
    {
        m_done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
};

// How many writes of every screen's SerialWrites are queued or running. A queue outlives its
// screen, so at quit the writes still waiting finish before the database closes.
class PendingViewWrites : public QObject
{
    Q_OBJECT

public:
    static PendingViewWrites& instance();

    int count() const { return m_count; }
    void add() { ++m_count; }
    void done();
    // Runs the event loop until no write is left or the time is up; true when none is left.
    bool finish(int timeoutMs);

Q_SIGNALS:
    void drained();

private:
    int m_count = 0;
};

// The writes of one screen, strictly one after another. A write starts only when the one queued
// before it has ended (also by an error, which reaches only its own caller), and only while the
// caller still wants it; otherwise its result is none and it never runs.
class SerialWrites
{
public:
    template<typename T>
    QCoro::Task<std::optional<T>> enqueue(std::function<QCoro::Task<T>()> write, std::function<bool()> stillWanted)
    {
        auto previous = std::exchange(m_tail, std::make_shared<SerialStep>());
        PendingViewWrites::instance().add();
        return run<T>(std::move(previous), m_tail, std::move(write), std::move(stillWanted));
    }

private:
    // Ends the step however the write ends.
    struct StepEnd
    {
        std::shared_ptr<SerialStep> step;
        ~StepEnd()
        {
            step->finish();
            PendingViewWrites::instance().done();
        }
    };

    template<typename T>
    static QCoro::Task<std::optional<T>> run(std::shared_ptr<SerialStep> previous, std::shared_ptr<SerialStep> step,
                                             std::function<QCoro::Task<T>()> write, std::function<bool()> stillWanted)
    {
        const StepEnd end{step};
        if (previous && !previous->isDone()) {
            auto previousEnded = qCoro(previous.get(), &SerialStep::finished);
            co_await previousEnded;
        }
        if (!stillWanted()) {
            co_return std::nullopt;
        }
        auto writing = write();
        T result = co_await writing;
        co_return std::optional<T>(std::move(result));
    }

    std::shared_ptr<SerialStep> m_tail;
};

}  // namespace sorvantik
