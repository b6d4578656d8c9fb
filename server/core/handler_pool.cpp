/*
 * Schedules jobs from the listener thread onto worker threads. A job enters the arrival queue, is
 * admitted by pump(), goes to a worker through start(), and comes back to the listener thread in
 * finished(), which passes its key and its slot on and pumps again. Since the queues and counters
 * change on the listener thread alone, they need no lock; a worker touches only its own job.
 */
#include "server/core/handler_pool.h"

#include <QCoroFuture>
#include <QSemaphore>
#include <QThread>

#include <algorithm>

namespace sorvantik::server {

HandlerPool::HandlerPool(int workers, std::function<void()> afterBurst, QObject* parent)
    : QObject(parent)
{
    m_threads.setMaxThreadCount(std::max(1, workers));
    // Every worker starts now and stays: a thread's event loop takes file descriptors as it starts,
    // and GLib ends the process when it finds none, as it would under a flood of connections.
    m_threads.setExpiryTimeout(-1);
    // One at a time: each is held until all are there, so none of them takes a second start. The
    // workers may still be letting go when this returns: they share the semaphores.
    const auto started = std::make_shared<QSemaphore>();
    const auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < m_threads.maxThreadCount(); ++i) {
        m_threads.start([started, go] {
            started->release();
            go->acquire();
        });
        started->acquire();
    }
    go->release(m_threads.maxThreadCount());
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(1000);
    if (afterBurst) {
        connect(&m_quiet, &QTimer::timeout, this, std::move(afterBurst));
    }
}

HandlerPool::~HandlerPool()
{
    m_threads.waitForDone();
}

int HandlerPool::defaultWorkers()
{
    return std::max(1, QThread::idealThreadCount() - 1);
}

QCoro::Task<bool> HandlerPool::run(std::optional<QString> key, std::function<void()> work, bool quick)
{
    auto job = std::make_shared<Job>();
    job->quick = quick;
    job->key = std::move(key);
    job->work = std::move(work);
    const QFuture<void> done = enqueue(job);
    co_await done;
    // A QPromise destroyed before it finished cancels its future, so a job dropped with the pool
    // ends up here.
    if (done.isCanceled()) {
        co_return false;
    }
    if (job->failure) {
        std::rethrow_exception(job->failure);
    }
    co_return true;
}

QCoro::Task<bool> HandlerPool::exclusive(std::function<QCoro::Task<void>()> work)
{
    auto job = std::make_shared<Job>();
    job->exclusive = true;
    const QFuture<void> admitted = enqueue(job);
    co_await admitted;
    if (admitted.isCanceled()) {
        co_return false;
    }
    // The exception is kept until the flag is cleared and the queue pumped; leaving earlier would
    // hold back later work for good.
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    m_exclusiveRunning = false;
    pump();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return true;
}

QFuture<void> HandlerPool::enqueue(const std::shared_ptr<Job>& job)
{
    m_quiet.stop();
    job->done.start();
    QFuture<void> done = job->done.future();
    m_queue.push_back(job);
    pump();
    return done;
}

void HandlerPool::pump()
{
    while (!m_queue.empty() && !m_exclusiveRunning) {
        if (m_queue.front()->exclusive) {
            // The exclusive job stays at the front, so nothing behind it is admitted; finished()
            // pumps again as workers end.
            if (m_admitted > 0) {
                return;
            }
            const std::shared_ptr<Job> job = m_queue.front();
            m_queue.pop_front();
            m_exclusiveRunning = true;
            job->done.finish();
            return;
        }
        const std::shared_ptr<Job> job = m_queue.front();
        m_queue.pop_front();
        // Counted before the key is checked: exclusive work also waits for jobs parked behind a
        // key.
        ++m_admitted;
        if (job->key) {
            // With three jobs under one key, the first marks the key busy and starts, and the
            // other two line up in m_waiting.
            if (m_busyKeys.contains(*job->key)) {
                m_waiting[*job->key].push_back(job);
                continue;
            }
            m_busyKeys.insert(*job->key);
        }
        start(job);
    }
}

void HandlerPool::start(const std::shared_ptr<Job>& job)
{
    if (!job->quick) {
        // One worker stays free for reads, unless there is only one.
        if (m_slowRunning >= std::max(1, m_threads.maxThreadCount() - 1)) {
            // With 4 workers, 3 slow jobs may run and the fourth is parked here; with 1 worker the
            // limit is 1. A parked job keeps its key busy.
            m_slowReady.push_back(job);
            return;
        }
        ++m_slowRunning;
    }
    m_threads.start(
        [this, job] {
            try {
                job->work();
            } catch (...) {
                job->failure = std::current_exception();
            }
            // The bookkeeping stays on the listener thread.
            QMetaObject::invokeMethod(
                this, [this, job] { finished(job); }, Qt::QueuedConnection);
        },
        job->quick ? 1 : 0);
}

void HandlerPool::finished(const std::shared_ptr<Job>& job)
{
    --m_admitted;
    if (!job->quick) {
        --m_slowRunning;
        if (!m_slowReady.empty()) {
            const std::shared_ptr<Job> next = m_slowReady.front();
            m_slowReady.pop_front();
            start(next);
        }
    }
    if (job->key) {
        auto waiting = m_waiting.find(*job->key);
        if (waiting != m_waiting.end() && !waiting->empty()) {
            // The key stays in m_busyKeys while it passes to the next job, so a newcomer cannot
            // overtake the ones waiting.
            const std::shared_ptr<Job> next = waiting->front();
            waiting->pop_front();
            if (waiting->empty()) {
                m_waiting.erase(waiting);
            }
            start(next);
        } else {
            m_busyKeys.remove(*job->key);
        }
    }
    job->done.finish();
    pump();
    if (m_admitted == 0 && m_queue.empty() && !m_exclusiveRunning) {
        m_quiet.start();
    }
}

}  // namespace sorvantik::server
