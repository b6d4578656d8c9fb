#include "app/core/database/connection/db_worker.h"

#include "app/core/database/stuck_wait_watch.h"
#include "packages/core/app_error.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace sorvantik {

DbWorker::DbWorker(JobDone jobDone, Closed closed)
    : m_jobDone(std::move(jobDone))
    , m_closed(std::move(closed))
    , m_thread([this] { loop(); })
{
}

DbWorker::~DbWorker()
{
    requestClose();
    join();
}

bool DbWorker::post(std::shared_ptr<DbJob> job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_closing) {
            return false;
        }
        job->m_queuedAt = std::chrono::steady_clock::now();
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void DbWorker::requestClose()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_one();
}

void DbWorker::abandon()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_abandoned = true;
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
            return job;
        }
    }
    return nullptr;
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

void DbWorker::loop()
{
    for (;;) {
        std::shared_ptr<DbJob> job;
        std::deque<std::shared_ptr<DbJob>> abandoned;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [&] {
                job = m_abandoned ? nullptr : takeRunnable();
                return job || m_closing;
            };
            if constexpr (StuckWaitWatch::enabled) {
                while (!m_wake.wait_for(lock, StuckWaitWatch::delay(), ready)) {
                    reportStuckJobs();
                }
            } else {
                m_wake.wait(lock, ready);
            }
            if (!job) {
                abandoned.swap(m_jobs);
            }
        }
        if (!job) {
            const auto closed =
                std::make_exception_ptr(StateError(QStringLiteral("Die Datenbankverbindung ist geschlossen.")));
            for (auto& left : abandoned) {
                left->error = closed;
                m_jobDone(std::move(left));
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
        job->committedTables = m_session.takeCommittedTables();
        {
            std::lock_guard lock(m_mutex);
            m_openScope = m_session.inTransaction() ? job->scope() : 0;
        }
        m_jobDone(std::move(job));
    }
}

}  // namespace sorvantik
