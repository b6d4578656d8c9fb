#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvantik::server {

// Runs request handlers off the listener thread on a bounded set of workers. Work handed in under
// one key (an account) runs one at a time, in the order it was handed in; work under different
// keys, or none, runs side by side. Exclusive work (the harness's hooks, which change the clock,
// the configuration and the fault rules) runs on the listener thread once no worker runs, and holds
// back everything handed in after it until it is done. Work that is not quick (a write) never takes
// the last worker: a read does not wait for a worker while writes queue for the store's write lock.
// Used from the listener thread only. A second after the last work of a burst, `afterBurst` runs
// (if given) on the listener thread.
class HandlerPool : public QObject
{
public:
    explicit HandlerPool(int workers, std::function<void()> afterBurst = {}, QObject* parent = nullptr);
    // Waits for the work that runs; work still waiting never runs.
    ~HandlerPool() override;

    // One fewer than the cores, so the listener keeps one: at least 1.
    static int defaultWorkers();

    // Completes on the listener thread once the work has run on a worker; a fault of the work is
    // passed on. False when the pool ended before the work ran. Quick work (a read) goes before
    // waiting work that is not quick, so it never waits behind a queue of writes.
    QCoro::Task<bool> run(std::optional<QString> key, std::function<void()> work, bool quick = false);
    // False when the pool ended before the work ran.
    QCoro::Task<bool> exclusive(std::function<QCoro::Task<void>()> work);

    int workers() const { return m_threads.maxThreadCount(); }

private:
    struct Job
    {
        bool exclusive = false;
        bool quick = false;
        std::optional<QString> key;
        std::function<void()> work;
        QPromise<void> done;
        std::exception_ptr failure;
    };

    // Queues the job; its future finishes when it has run (exclusive: when it may run).
    QFuture<void> enqueue(const std::shared_ptr<Job>& job);
    void pump();
    void start(const std::shared_ptr<Job>& job);
    void finished(const std::shared_ptr<Job>& job);

    QThreadPool m_threads;
    // Runs afterBurst once the pool has been idle for a while after a burst.
    QTimer m_quiet;
    // Handed in, not admitted yet, in arrival order.
    std::deque<std::shared_ptr<Job>> m_queue;
    // Admitted, behind the running work of the same key.
    QHash<QString, std::deque<std::shared_ptr<Job>>> m_waiting;
    QSet<QString> m_busyKeys;
    // Admitted work that is not quick, held back while the other workers run such work.
    std::deque<std::shared_ptr<Job>> m_slowReady;
    int m_slowRunning = 0;
    // Admitted and not finished: running, or waiting behind its key.
    int m_admitted = 0;
    bool m_exclusiveRunning = false;
};

}  // namespace sorvantik::server
