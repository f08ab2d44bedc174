#include "synth/helper_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "support/allocation_hook.h"

namespace {

// More tasks at once than any other test leaves idle threads in the pool, so
// that the pool must start a thread for the next one.
constexpr int kBusy = 64;

// Tasks that wait until released, keeping their threads busy.
class BusyTasks {
public:
    BusyTasks() {
        for (int i = 0; i < kBusy; ++i) {
            tasks_.push_back(std::make_unique<HelperPool::Task>([this] {
                started_.fetch_add(1);
                started_.notify_all();
                while (!released_.load()) released_.wait(false);
            }));
            EXPECT_TRUE(HelperPool::Shared().Run(*tasks_.back()));
        }
        for (int n = started_.load(); n < kBusy; n = started_.load()) started_.wait(n);
    }
    ~BusyTasks() {
        released_.store(true);
        released_.notify_all();
        for (const auto& task : tasks_) HelperPool::Shared().Withdraw(*task);
    }
    BusyTasks(const BusyTasks&) = delete;
    BusyTasks& operator=(const BusyTasks&) = delete;

private:
    std::vector<std::unique_ptr<HelperPool::Task>> tasks_;
    std::atomic<int> started_{0};
    std::atomic<bool> released_{false};
};

}  // namespace

// With memory run out, a task that needs a new thread is refused, not left
// queued behind its owner's back (the owner destroys it, and a thread would
// then run it); the pool goes on serving once memory is there again.
TEST(HelperPool, ATaskWithNoMemoryForItsThreadIsRefusedAndLeftUnqueued) {
    std::atomic<int> runs{0};
    {
        const BusyTasks busy;
        auto refused = std::make_unique<HelperPool::Task>([&runs] { runs.fetch_add(1); });
        bool queued = true;
        bool threw = false;
        {
            const allocation_hook::Failing noMemory;  // nothing else here may allocate
            try {
                queued = HelperPool::Shared().Run(*refused);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        }
        EXPECT_FALSE(threw);
        EXPECT_FALSE(queued);
        HelperPool::Shared().Withdraw(*refused);  // returns at once: nothing holds it
    }
    HelperPool::Task later([&runs] {
        runs.fetch_add(1);
        runs.notify_all();
    });
    ASSERT_TRUE(HelperPool::Shared().Run(later));
    runs.wait(0);  // Withdraw would unqueue it if no thread had started it
    HelperPool::Shared().Withdraw(later);
    EXPECT_EQ(runs.load(), 1);
}
