#include "app/core/database/connection/db_worker.h"

#include "app/core/database/watch/stuck_wait_watch.h"
#include "packages/core/app_error.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>

namespace sorvantik {

namespace {

std::atomic<qint64> handBackBudgetUs{DbWorker::kHandBackBudget.count()};

// One short pause of a spinning thread: keeps the core's other thread and the memory bus free.
inline void pauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Looks until `done` holds or `budget` passed; false when it never held. Every few dozen looks it reads
// the clock and gives its core to any other thread that wants it, so that on a busy machine the thread
// it waits for is not kept off a core by this one.
template<typename Done>
bool spinUntil(Done done, std::chrono::microseconds budget)
{
    const auto deadline = std::chrono::steady_clock::now() + budget;
    for (unsigned look = 1;; ++look) {
        if (done()) {
            return true;
        }
        if (look % 64 == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::yield();
        } else {
            pauseBriefly();
        }
    }
}

}  // namespace

std::chrono::microseconds DbWorker::handBackBudget()
{
    return std::chrono::microseconds(handBackBudgetUs.load(std::memory_order_relaxed));
}

void DbWorker::setHandBackBudget(std::chrono::microseconds budget)
{
    handBackBudgetUs = budget.count();
}

DbWorker::DbWorker(JobDone jobDone, DeliveriesPending deliveriesPending, Closed closed)
    : m_jobDone(std::move(jobDone))
    , m_deliveriesPending(std::move(deliveriesPending))
    , m_closed(std::move(closed))
    , m_thread([this] { loop(); })
{
}

DbWorker::~DbWorker()
{
    requestClose();
    join();
}

DbWorker::Posted DbWorker::post(std::shared_ptr<DbJob> job, bool mayWait)
{
    std::unique_lock lock(m_mutex);
    if (m_closing) {
        return Posted::refused;
    }
    job->m_queuedAt = std::chrono::steady_clock::now();
    // Only a job that runs at once, with no earlier result still on its way to the owner's thread:
    // results then reach their callers in the order the jobs ran.
    const auto budget = handBackBudget();
    const bool handBack = mayWait && budget.count() > 0 && !m_busy && m_jobs.empty()
                          && (m_openScope == 0 || m_openScope == job->scope())
                          && !(m_deliveriesPending && m_deliveriesPending());
    job->m_handBack = handBack;
    const bool workerAwake = m_awake.load(std::memory_order_relaxed);
    m_jobs.push_back(job);
    m_news.fetch_add(1, std::memory_order_release);
    lock.unlock();
    m_wake.notify_one();
    if (!handBack) {
        return Posted::queued;
    }
    // Spins only while the worker is known to be awake (running or looking for news): a sleeping one
    // must first be woken, and this thread blocks meanwhile instead of burning a core.
    const auto spin = workerAwake ? std::min(budget, kCallerSpin) : std::chrono::microseconds(0);
    if (spin.count() > 0 && spinUntil([&] { return job->m_returned.load(std::memory_order_acquire); }, spin)) {
        return Posted::handedBack;
    }
    lock.lock();
    if (m_handedBack.wait_for(lock, budget - spin, [&] { return job->m_finished; })) {
        return Posted::handedBack;
    }
    // Longer than the budget: the worker hands it over as an event.
    job->m_handBack = false;
    return Posted::queued;
}

void DbWorker::dispose(std::shared_ptr<void> garbage)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closing) {
            return;
        }
        m_garbage.push_back(std::move(garbage));
        m_news.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_one();
}

void DbWorker::requestClose()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_news.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_one();
}

void DbWorker::abandon()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_abandoned = true;
        m_news.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_one();
}

void DbWorker::join()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

std::shared_ptr<DbJob> DbWorker::takeRunnable()
{
    for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it) {
        if (m_openScope == 0 || (*it)->scope() == m_openScope) {
            auto job = std::move(*it);
            m_jobs.erase(it);
            m_busy = true;
            return job;
        }
    }
    return nullptr;
}

bool DbWorker::finish(DbJob& job, std::unique_lock<std::mutex>& lock)
{
    job.m_finished = true;
    if (!job.m_handBack) {
        return true;
    }
    // Free before the caller goes on: the next statement it sends may be handed back as well.
    m_busy = false;
    m_callerResumed = true;
    job.m_returned.store(true, std::memory_order_release);
    lock.unlock();
    m_handedBack.notify_one();
    lock.lock();
    return false;
}

void DbWorker::reportStuckJobs()
{
    const auto now = std::chrono::steady_clock::now();
    for (const auto& job : m_jobs) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - job->m_queuedAt);
        if (!job->m_reportedStuck && waited >= StuckWaitWatch::delay()) {
            job->m_reportedStuck = true;
            // Logged on the main thread, like everything the app logs.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [waited, origin = job->origin] {
                    StuckWaitWatch::report(QStringLiteral("Ein Datenbankbefehl"), waited, origin);
                },
                Qt::QueuedConnection);
        }
    }
}

void DbWorker::spinForNews(std::unique_lock<std::mutex>& lock, std::chrono::microseconds budget)
{
    const quint64 seen = m_news.load(std::memory_order_relaxed);
    lock.unlock();
    spinUntil([&] { return m_news.load(std::memory_order_acquire) != seen; }, budget);
    lock.lock();
}

void DbWorker::loop()
{
    for (;;) {
        std::shared_ptr<DbJob> job;
        std::deque<std::shared_ptr<DbJob>> abandoned;
        std::vector<std::shared_ptr<void>> garbage;
        bool closing = false;
        {
            std::unique_lock lock(m_mutex);
            // Jobs before garbage: a caller may be waiting for its result.
            const auto ready = [&] {
                job = m_abandoned ? nullptr : takeRunnable();
                return job || m_closing || !m_garbage.empty();
            };
            if (!ready()) {
                // Looks for a while only when a caller just resumed with a job handed back: it is running
                // and often sends its next statement (or lets go of the rows) at once. Otherwise sleeps.
                // Rows let go of do not end the look: the rest of it waits for the caller's next statement.
                const auto now = std::chrono::steady_clock::now();
                if (std::exchange(m_callerResumed, false)) {
                    m_lookUntil = now + kIdleSpin;
                }
                if (now < m_lookUntil) {
                    spinForNews(lock, std::chrono::duration_cast<std::chrono::microseconds>(m_lookUntil - now));
                }
                m_awake.store(false, std::memory_order_relaxed);
                if constexpr (StuckWaitWatch::enabled) {
                    while (!m_wake.wait_for(lock, StuckWaitWatch::delay(), ready)) {
                        reportStuckJobs();
                    }
                } else {
                    m_wake.wait(lock, ready);
                }
                m_awake.store(true, std::memory_order_relaxed);
            }
            if (!job) {
                garbage.swap(m_garbage);
                closing = m_closing;
                if (closing) {
                    abandoned.swap(m_jobs);
                }
            }
        }
        if (!job) {
            garbage.clear();
            if (!closing) {
                continue;
            }
            const auto closed =
                std::make_exception_ptr(StateError(QStringLiteral("Die Datenbankverbindung ist geschlossen.")));
            for (auto& left : abandoned) {
                left->error = closed;
                std::unique_lock lock(m_mutex);
                if (finish(*left, lock)) {
                    lock.unlock();
                    m_jobDone(std::move(left));
                }
            }
            m_session.close();
            m_closed();
            return;
        }
        try {
            job->run(m_session);
        } catch (...) {
            job->error = std::current_exception();
        }
        job->committedTables = m_session.takeCommittedTables(&job->committedRows);
        std::unique_lock lock(m_mutex);
        m_openScope = m_session.inTransaction() ? job->scope() : 0;
        if (finish(*job, lock)) {
            // Busy until the result is on its way, so that no later job is handed back before it.
            lock.unlock();
            m_jobDone(std::move(job));
            lock.lock();
        }
        m_busy = false;
    }
}

}  // namespace sorvantik
