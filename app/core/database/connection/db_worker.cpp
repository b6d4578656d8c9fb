#include "app/core/database/connection/db_worker.h"

#include "packages/core/app_error.h"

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

void DbWorker::loop()
{
    for (;;) {
        std::shared_ptr<DbJob> job;
        std::deque<std::shared_ptr<DbJob>> abandoned;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] {
                job = takeRunnable();
                return job || m_closing;
            });
            if (!job) {
                abandoned.swap(m_jobs);
            }
        }
        if (!job) {
            const auto closed = std::make_exception_ptr(
                StateError(QStringLiteral("Die Datenbankverbindung ist geschlossen.")));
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
