#include "shell/parallel_builds.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <algorithm>
#include <map>
#include <mutex>
#include <thread>

#include "synth/instrument_render.h"

namespace {

// For each build, the index of the last build before it with the same output
// (or -1).
std::vector<long> EarlierSameOutput(const std::vector<PlannedBuild>& builds) {
    std::vector<long> earlier(builds.size(), -1);
    std::map<std::string, long> last;
    for (std::size_t i = 0; i < builds.size(); ++i) {
        auto [it, fresh] = last.try_emplace(builds[i].output, static_cast<long>(i));
        if (!fresh) {
            earlier[i] = it->second;
            it->second = static_cast<long>(i);
        }
    }
    return earlier;
}

BuildResult Failed(const char* what) {
    BuildResult r;
    r.error = true;
    r.message = std::string("the build failed: ") + what;
    return r;
}

BuildResult GuardedBuild(const BuildFunction& build, const PlannedBuild& b, BuildProgress& progress) {
    try {
        return build(b, progress);
    } catch (const std::exception& e) {
        return Failed(e.what());
    }
}

// Files and blocks of the whole run, none done yet.
RunCounts CountsBefore(const std::vector<PlannedBuild>& builds) {
    RunCounts counts;
    counts.filesTotal = static_cast<int>(builds.size());
    for (const PlannedBuild& b : builds) counts.blocksTotal += BuildBlockCount(b.ParamsToRender(), b.settings);
    return counts;
}

// The build with the threads it may render its voices on.
PlannedBuild WithThreads(const PlannedBuild& b, int threads, SpareCores* spare) {
    PlannedBuild copy = b;
    copy.settings.Threads = std::max(1, threads);
    copy.settings.Spare = spare;
    return copy;
}

class ParallelRun {
public:
    ParallelRun(const std::vector<PlannedBuild>& builds, const BuildFunction& build)
        : builds_(builds), build_(build), earlier_(EarlierSameOutput(builds)),
          state_(builds.size(), State::Waiting), results_(builds.size()) {}

    BuildResults Run(int jobs, RunDisplay& display) {
        RunCounts counts = CountsBefore(builds_);
        const int workers = std::min<int>(jobs, static_cast<int>(builds_.size()));
        // The cores no worker thread uses, and each worker's once it has no build left.
        jobs_ = jobs;
        spare_.Give(jobs - workers);
        std::vector<std::thread> threads;
        running_ = workers;
        for (int i = 0; i < workers; ++i) threads.emplace_back([this] { Work(); });
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(50));
                counts.filesDone = filesDone_;
                if (running_ == 0) break;
            }
            counts.blocksDone = blocksDone_.load();
            display.Show(counts);
            if (display.CancelRequested()) Cancel();
        }
        for (std::thread& t : threads) t.join();
        counts.blocksDone = blocksDone_.load();
        display.Show(counts);
        return std::move(results_);
    }

private:
    enum class State { Waiting, Running, Finished };

    // Passes a build's blocks to the run's count and the run's cancel to the build.
    class Share : public BuildProgress {
    public:
        explicit Share(ParallelRun& run) : run_(run) {}
        void Block(long b, long) override {
            run_.blocksDone_ += b - last_;
            last_ = b;
        }
        bool CancelRequested() override { return run_.cancel_.load(); }

    private:
        ParallelRun& run_;
        long last_ = 0;
    };

    void Cancel() {
        cancel_ = true;
        changed_.notify_all();
    }

    // The next build that may start, or -1 when none will.
    long Next(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            if (cancel_) return -1;
            bool waiting = false;
            for (std::size_t i = 0; i < builds_.size(); ++i) {
                if (state_[i] != State::Waiting) continue;
                waiting = true;
                if (earlier_[i] < 0 || state_[static_cast<std::size_t>(earlier_[i])] == State::Finished) {
                    state_[i] = State::Running;
                    return static_cast<long>(i);
                }
            }
            if (!waiting) return -1;
            changed_.wait(lock);
        }
    }

    // The threads build i may run: while other builds wait to start, one
    // for each core spare now; the builds started once none waits (the last
    // of the run) may run one per core, borrowing the cores that the other
    // builds leave as they end.
    int ThreadsFor() const {
        for (State s : state_) {
            if (s == State::Waiting) return 1 + spare_.Count();
        }
        return jobs_;
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (long i; (i = Next(lock)) >= 0;) {
            const PlannedBuild b = WithThreads(builds_[static_cast<std::size_t>(i)], ThreadsFor(), &spare_);
            lock.unlock();
            Share share(*this);
            BuildResult r = GuardedBuild(build_, b, share);
            lock.lock();
            if (r.cancelled) cancel_ = true;
            results_[static_cast<std::size_t>(i)] = std::move(r);
            state_[static_cast<std::size_t>(i)] = State::Finished;
            ++filesDone_;
            changed_.notify_all();
        }
        spare_.Give();
        --running_;
        changed_.notify_all();
    }

    const std::vector<PlannedBuild>& builds_;
    const BuildFunction& build_;
    const std::vector<long> earlier_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> state_;
    BuildResults results_;
    int filesDone_ = 0;
    int running_ = 0;
    std::atomic<bool> cancel_{false};
    std::atomic<long> blocksDone_{0};
    int jobs_ = 1;
    SpareCores spare_;
};

// One build after another, each on up to `threads` threads.
BuildResults RunInOrder(const std::vector<PlannedBuild>& builds, int threads, const BuildFunction& build,
                        RunDisplay& display) {
    BuildResults results(builds.size());
    RunCounts counts = CountsBefore(builds);
    BuildProgress none;
    for (std::size_t i = 0; i < builds.size() && !display.CancelRequested(); ++i) {
        results[i] = GuardedBuild(build, WithThreads(builds[i], threads, nullptr), none);
        ++counts.filesDone;
        counts.blocksDone += results[i]->blocksRendered;
        display.Show(counts);
        if (results[i]->cancelled) break;
    }
    return results;
}

}  // namespace

BuildResults RunBuilds(const std::vector<PlannedBuild>& builds, int jobs, const BuildFunction& build,
                       RunDisplay& display) {
    if (jobs <= 1 || builds.size() <= 1) return RunInOrder(builds, jobs, build, display);
    return ParallelRun(builds, build).Run(jobs, display);
}
