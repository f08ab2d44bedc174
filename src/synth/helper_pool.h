// Threads kept for the helpers of builds. Starting a thread costs the
// starting thread tens of microseconds here and the new one often far more
// before it runs, so a helper's task runs on a kept thread that is idle (one
// is started when none is), which then waits for the next task instead of
// ending. The threads are never ended: idle, they sleep.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

class HelperPool {
public:
    // A task handed to the pool; its owner keeps it alive until Withdraw.
    class Task {
    public:
        explicit Task(std::function<void()> work) : work_(std::move(work)) {}

    private:
        friend class HelperPool;
        enum class State { kIdle, kQueued, kRunning, kDone };
        std::function<void()> work_;
        State state_ = State::kIdle;  // guarded by the pool's mutex
    };

    // The pool of the process (never destroyed: its threads outlive main).
    static HelperPool& Shared();

    // Queues the task for a kept thread, starting one when none is idle;
    // false when no thread could be started and none is idle, or when there
    // is no memory to queue it (the task is then not queued).
    bool Run(Task& task);
    // Takes the task back: unqueued when no thread has started it yet, else
    // waited for until it has returned. The task may then be destroyed.
    void Withdraw(Task& task);

private:
    HelperPool() = default;
    void Serve();

    std::mutex mutex_;
    std::condition_variable queued_;  // a task was queued
    std::condition_variable done_;    // a task returned
    std::deque<Task*> queue_;
    int waiting_ = 0;  // threads waiting for a task
};
