#include "synth/helper_pool.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <thread>

HelperPool& HelperPool::Shared() {
    static HelperPool* const pool = new HelperPool;
    return *pool;
}

bool HelperPool::Run(Task& task) {
    const std::lock_guard lock(mutex_);
    try {
        queue_.push_back(&task);
    } catch (const std::bad_alloc&) {
        return false;
    }
    task.state_ = Task::State::kQueued;
    // Every task queued has a waiting thread of its own, or a new one.
    if (static_cast<std::size_t>(waiting_) >= queue_.size()) {
        queued_.notify_one();
        return true;
    }
    try {
        std::thread([this] { Serve(); }).detach();
        return true;
    } catch (const std::system_error&) {  // no thread
    } catch (const std::bad_alloc&) {     // no memory for one
    }
    // Not left queued: its owner, told it was not, may destroy it.
    queue_.pop_back();
    task.state_ = Task::State::kIdle;
    return false;
}

void HelperPool::Withdraw(Task& task) {
    std::unique_lock lock(mutex_);
    if (task.state_ == Task::State::kQueued) {
        queue_.erase(std::find(queue_.begin(), queue_.end(), &task));
    } else {
        done_.wait(lock, [&task] { return task.state_ != Task::State::kRunning; });
    }
    task.state_ = Task::State::kIdle;
}

void HelperPool::Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++waiting_;
        queued_.wait(lock, [this] { return !queue_.empty(); });
        --waiting_;
        Task& task = *queue_.front();
        queue_.pop_front();
        task.state_ = Task::State::kRunning;
        lock.unlock();
        task.work_();
        lock.lock();
        // The owner may destroy the task as soon as the lock is let go.
        task.state_ = Task::State::kDone;
        done_.notify_all();
    }
}
