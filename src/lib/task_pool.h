#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumetta {

// The asynchronous task pool: async commands run here, off the main thread.
class TaskPool {
public:
    explicit TaskPool(unsigned threads = 4);
    ~TaskPool();
    TaskPool(TaskPool const&) = delete;
    TaskPool& operator=(TaskPool const&) = delete;

    void post(std::function<void()> task);
    // Runs `task` on the pool once every task posted before it this way has finished: these run
    // one at a time, in the order they were posted.
    void post_in_order(std::function<void()> task);

private:
    void worker();
    void drain_in_order();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::vector<std::thread> m_threads;
    bool m_stopping = false;

    std::mutex m_in_order_mutex;
    std::deque<std::function<void()>> m_in_order;
    bool m_draining = false;
};

}  // namespace lumetta
