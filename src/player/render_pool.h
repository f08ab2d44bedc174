// The render threads: render the keys of the latest key set, one key per
// job, in the order of key_priority.h; a new key set cancels the old one's
// renders. A key whose render fails (out of memory) is ready and silent, so
// the keyboard always completes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "player/key_priority.h"
#include "player/key_set.h"

class RenderPool {
public:
    RenderPool(int threads, double outputRate, const PlayHints& hints);
    ~RenderPool();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    // Renders `set` (the pool takes a reference of its own) instead of the
    // set before, whose renders are cancelled.
    void Render(KeySet* set);
    // Keys of the latest set that are ready.
    int Ready() const { return ready_.load(std::memory_order_acquire); }
    bool WaitUntilReady(double timeoutSeconds);

private:
    void Work();
    void Finish(KeySet* set, int key, std::unique_ptr<KeyBuffer> buffer);

    const double outputRate_;
    const PlayHints& hints_;
    std::mutex mutex_;
    std::condition_variable work_;   // a key to render, or stop
    std::condition_variable done_;   // a key of the latest set is ready
    KeySet* latest_ = nullptr;
    int homeKey_ = 36;
    bool stop_ = false;
    std::atomic<int> ready_{0};
    std::vector<std::thread> threads_;
};
