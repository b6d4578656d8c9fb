/*
 * Queues a write behind the earlier ones of its class and hands its error back to the caller.
 */
#include "app/features/grades/data/class_write_lock.h"

namespace sorvantik {

QCoro::Task<void> ClassWriteLock::run(std::shared_ptr<ClassWriteLock> lock, QString classId,
                                      std::function<QCoro::Task<void>()> write)
{
    std::shared_ptr<Entry> entry = lock->m_classes.value(classId);
    if (!entry) {
        entry = std::make_shared<Entry>();
        lock->m_classes.insert(classId, entry);
    }
    // Counted before the first co_await, so a second write (count 2) finds the entry and joins its
    // queue.
    ++entry->writes;
    std::exception_ptr failure;
    try {
        auto running = entry->queue.run<void>(std::move(write));
        co_await running;
    } catch (...) {
        failure = std::current_exception();
    }
    if (--entry->writes == 0) {
        lock->m_classes.remove(classId);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace sorvantik
