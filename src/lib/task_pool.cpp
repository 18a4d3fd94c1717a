/*
 * Each pool thread loops in worker(), taking tasks from one queue guarded by m_mutex. Ordered
 * tasks wait in a second queue with its own mutex, and a single drain task posted to the first
 * queue runs them one after another. Destruction lets the threads empty the queue before joining
 * them.
 */
#include "task_pool.h"

#include "signal_stack.h"

#include <pthread.h>

namespace lumetta {

TaskPool::TaskPool(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { worker(); });
}

TaskPool::~TaskPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads) thread.join();
}

void TaskPool::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void TaskPool::post_in_order(std::function<void()> task) {
    {
        std::lock_guard lock(m_in_order_mutex);
        m_in_order.push_back(std::move(task));
        // The drain already under way will reach this task; a second one would run ordered tasks
        // side by side.
        if (m_draining) return;
        m_draining = true;
    }
    post([this] { drain_in_order(); });
}

// One pool thread at a time takes the ordered tasks, until none is left.
void TaskPool::drain_in_order() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_in_order_mutex);
            if (m_in_order.empty()) {
                m_draining = false;
                return;
            }
            task = std::move(m_in_order.front());
            m_in_order.pop_front();
        }
        task();
    }
}

void TaskPool::worker() {
    ::pthread_setname_np(::pthread_self(), "task-pool");
    AlternateSignalStack signal_stack;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stopping alone does not end the thread: tasks still queued are run first.
            if (m_queue.empty()) return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Run with the lock released, so a task may itself post.
        task();
    }
}

}  // namespace lumetta
