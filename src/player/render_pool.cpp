/*
 * Worker threads sleep until the latest set has an unclaimed key, claim it under the mutex, render
 * it unlocked and publish the buffer into the set. Replacing the set cancels the old one and wakes
 * both the workers and whoever waits for completion. The mutex guards the latest set's pointer,
 * its claims and the home key, while a reference per job keeps a replaced set alive until its
 * renders end.
 */
#include "player/render_pool.h"

#include <chrono>
#include <exception>

#include "player/key_render.h"

RenderPool::RenderPool(int threads, double outputRate, const PlayHints& hints) : outputRate_(outputRate), hints_(hints) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

RenderPool::~RenderPool() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (latest_) latest_->cancelled.store(true);
    }
    work_.notify_all();
    for (std::thread& t : threads_) t.join();
    if (latest_) latest_->Release();
}

void RenderPool::Render(KeySet* set) {
    set->AddRef();
    KeySet* old = nullptr;
    {
        std::lock_guard lock(mutex_);
        old = latest_;
        if (old) old->cancelled.store(true, std::memory_order_relaxed);
        latest_ = set;
        homeKey_ = KeyOfNote(set->state->params.Note);
        if (homeKey_ < 0) homeKey_ = KeyOfNote(39);  // C-4
        // The new set may already have keys ready, so its own count is taken over rather than
        // zero.
        ready_.store(set->ready.load(), std::memory_order_release);
    }
    work_.notify_all();
    done_.notify_all();
    if (old) old->Release();
}

bool RenderPool::WaitUntilReady(double timeoutSeconds) {
    std::unique_lock lock(mutex_);
    return done_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                          [this] { return latest_ != nullptr && latest_->ready.load() == kPlayerKeys; });
}

void RenderPool::Finish(KeySet* set, int key, std::unique_ptr<KeyBuffer> buffer) {
    if (buffer) {
        // The buffer is stored before it is counted, so a thread that sees the new count also
        // finds the samples.
        set->keys[static_cast<std::size_t>(key)].store(buffer.release(), std::memory_order_release);
        set->ready.fetch_add(1, std::memory_order_acq_rel);
        // The count is read under the lock: two renders finishing at once
        // could otherwise store their counts in the wrong order, and an older
        // count stored last would leave the set short of ready for ever.
        std::lock_guard lock(mutex_);
        // A late render of a replaced set must not overwrite the new set's count.
        if (set == latest_) ready_.store(set->ready.load(std::memory_order_acquire), std::memory_order_release);
    }
    done_.notify_all();
}

void RenderPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        int key = -1;
        work_.wait(lock, [&] {
            if (stop_) return true;
            if (latest_) key = NextKeyToRender(latest_->claimed, hints_, homeKey_);
            return key >= 0;
        });
        if (stop_) return;
        KeySet* set = latest_;
        set->claimed[static_cast<std::size_t>(key)] = true;
        // Taken before unlocking, since Render may drop the pool's reference as soon as the mutex
        // is free.
        set->AddRef();
        lock.unlock();
        std::unique_ptr<KeyBuffer> buffer;
        try {
            buffer = RenderKey(*set->state, key, outputRate_, set->cancelled);
        } catch (const std::exception&) {  // out of memory: the key stays silent rather than missing
            buffer = std::make_unique<KeyBuffer>();
        }
        Finish(set, key, std::move(buffer));
        set->Release();
        lock.lock();
    }
}
