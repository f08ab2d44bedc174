#include "shell/parallel_builds.h"

#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <algorithm>
#include <map>
#include <new>
#include <mutex>
#include <system_error>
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

// A failed build; with memory too short even for the message, without it
// (the error still counts).
BuildResult Failed(const char* what) noexcept {
    BuildResult r;
    r.error = true;
    try {
        r.message = std::string("the build failed: ") + what;
    } catch (const std::bad_alloc&) {
    }
    return r;
}

PlannedBuild WithThreads(const PlannedBuild& b, int threads, SpareCores* spare);

// The build's result, on `threads` threads when that is given (with cores
// borrowed from `spare`); an exception becomes a failure (outOfMemory, when
// given, says whether it was for lack of memory). The copy of the build that
// carries the threads is made inside too: with memory short it can fail.
BuildResult GuardedBuild(const BuildFunction& build, const PlannedBuild& b, BuildProgress& progress,
                         bool* outOfMemory = nullptr, int threads = 0, SpareCores* spare = nullptr) {
    try {
        if (threads > 0) return build(WithThreads(b, threads, spare), progress);
        return build(b, progress);
    } catch (const std::bad_alloc& e) {
        if (outOfMemory != nullptr) *outOfMemory = true;
        return Failed(e.what());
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
          state_(builds.size(), State::Waiting), results_(builds.size()) {
        work_.reserve(builds.size());
        worthwhile_.reserve(builds.size());
        for (const PlannedBuild& b : builds) {
            const InstrumentParams p = b.ParamsToRender();
            work_.push_back(BuildWorkEstimate(p, b.settings));
            worthwhile_.push_back(WorthwhileVoiceThreads(p));
            totalWork_ += work_.back();
        }
    }

    BuildResults Run(int jobs, RunDisplay& display) {
        RunCounts counts = CountsBefore(builds_);
        const int workers = std::min<int>(jobs, static_cast<int>(builds_.size()));
        jobs_ = jobs;
        // The cores no worker thread uses, and each worker's once it has no
        // build left; a worker that could not be started leaves its core too.
        spare_.Give(jobs - workers);
        std::vector<std::thread> threads = StartWorkers(workers);
        if (threads.empty()) return NoThreads();
        spare_.Give(workers - static_cast<int>(threads.size()));
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                // Ends at once when a file is done or the last worker has
                // ended, even if that was told before this thread came to wait.
                changed_.wait_for(lock, std::chrono::milliseconds(50),
                                  [&] { return running_ == 0 || filesDone_ != counts.filesDone; });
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

    // The cores lent to each running long build that wants more than its own.
    struct Lent {
        Lent(long b, int w) : build(b), wanted(w) {}
        long build;
        int wanted;  // cores it still wants
        int fromEnded = 0;  // of those lent, the cores of workers with no build left
        SpareCores cores;
    };

    // Passes a build's blocks to the run's count and the run's cancel to the build.
    class Share : public BuildProgress {
    public:
        explicit Share(ParallelRun& run) : run_(run) {}
        // Told the run every 64 blocks and at the last: the run's count is
        // shared by every worker, and the display reads it only now and then.
        void Block(long b, long total) override {
            last_ = b;
            if (b - told_ >= 64 || b >= total) Flush();
        }
        // Tells the blocks not told yet (a build can end before its last).
        void Flush() {
            run_.blocksDone_ += last_ - told_;
            told_ = last_;
        }
        bool CancelRequested() override { return run_.cancel_.load(); }
        // The build starts again later: its blocks so far are taken back.
        void Forget() {
            run_.blocksDone_ -= told_;
            told_ = last_ = 0;
        }

    private:
        ParallelRun& run_;
        long last_ = 0;  // blocks rendered
        long told_ = 0;  // of those, told the run
    };

    void Cancel() {
        cancel_ = true;
        changed_.notify_all();
    }

    // Up to `workers` threads; fewer when the system makes no more (a limit
    // on memory or threads): the run goes on with those it made.
    std::vector<std::thread> StartWorkers(int workers) {
        std::vector<std::thread> threads;
        threads.reserve(static_cast<std::size_t>(workers));
        {
            std::lock_guard lock(mutex_);
            running_ = workers;
        }
        for (int i = 0; i < workers; ++i) {
            try {
                threads.emplace_back([this] { Work(); });
            } catch (const std::exception& e) {  // no thread (system_error), or no memory for one (bad_alloc)
                std::lock_guard lock(mutex_);
                running_ -= workers - i;
                threadError_ = e.what();
                break;
            }
        }
        return threads;
    }

    // Not one thread could be made: every build fails with the reason.
    BuildResults NoThreads() {
        for (std::optional<BuildResult>& r : results_) r = Failed(("no thread could be started: " + threadError_).c_str());
        return std::move(results_);
    }

    // The next build that may start, or -1 when none will: of those free to
    // start, the longest (the first of equals), so that the run does not end
    // on a long build started late.
    long Next(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            if (cancel_) return -1;
            bool waiting = false;
            long next = -1;
            for (std::size_t i = 0; i < builds_.size(); ++i) {
                if (state_[i] != State::Waiting) continue;
                waiting = true;
                const bool free = earlier_[i] < 0 || state_[static_cast<std::size_t>(earlier_[i])] == State::Finished;
                if (free && (next < 0 || work_[i] > work_[static_cast<std::size_t>(next)])) next = static_cast<long>(i);
            }
            if (next >= 0) {
                state_[static_cast<std::size_t>(next)] = State::Running;
                return next;
            }
            if (!waiting) return -1;
            changed_.wait(lock);
        }
    }

    // The cores that build i's voice threads want besides its own: a build
    // at least one and a half times each core's share of the run wants
    // enough of them to end within about that share (rounded), as far as its
    // voices are worth threads. Builds of equal length want none.
    int CoresWanted(std::size_t i) const {
        const double share = totalWork_ / jobs_;
        const auto shares = static_cast<int>(std::lround(work_[i] / share));
        return std::max(0, std::min(worthwhile_[i], shares) - 1);
    }

    // A running long build that still wants cores, or null.
    Lent* Owed() {
        for (const std::unique_ptr<Lent>& l : lent_) {
            if (l->wanted > 0 && state_[static_cast<std::size_t>(l->build)] == State::Running) return l.get();
        }
        return nullptr;
    }

    // Lends this worker's core to a long build that wants one: the worker
    // starts no build of its own until that one has ended.
    bool LendCore(std::unique_lock<std::mutex>& lock) {
        Lent* l = Owed();
        if (l == nullptr) return false;
        --l->wanted;
        l->cores.Give();
        const auto build = static_cast<std::size_t>(l->build);
        changed_.wait(lock, [&] { return state_[build] != State::Running; });
        return true;
    }

    // The threads a build may run: while other builds wait to start, one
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
        for (;;) {
            if (LendCore(lock)) continue;
            const long i = Next(lock);
            if (i < 0) break;
            const bool alone = running_ == 1;
            // A long build borrows the cores that other workers lend it; the
            // others the cores no worker uses.
            Lent* lent = nullptr;
            if (const int wanted = CoresWanted(static_cast<std::size_t>(i)); wanted > 0) {
                lent_.push_back(std::make_unique<Lent>(i, wanted));
                lent = lent_.back().get();
            }
            const int threads = lent != nullptr ? 1 + lent->wanted : ThreadsFor();
            SpareCores* cores = lent != nullptr ? &lent->cores : &spare_;
            lock.unlock();
            Share share(*this);
            bool outOfMemory = false;
            BuildResult r = GuardedBuild(build_, builds_[static_cast<std::size_t>(i)], share, &outOfMemory, threads, cores);
            share.Flush();
            lock.lock();
            if (lent != nullptr) {
                // The workers that lent it their cores go on; the cores of
                // those that had ended are spare for any build.
                spare_.Give(lent->fromEnded);
                std::erase_if(lent_, [lent](const std::unique_ptr<Lent>& l) { return l.get() == lent; });
                changed_.notify_all();
            }
            if (outOfMemory && !alone) {
                // Too many at once for the memory there is: the build starts
                // again later, and this worker stops while others go on (or
                // tries it again alone). Only a build alone fails for memory.
                share.Forget();
                state_[static_cast<std::size_t>(i)] = State::Waiting;
                if (running_ > 1) break;
                continue;
            }
            if (r.cancelled) cancel_ = true;
            results_[static_cast<std::size_t>(i)] = std::move(r);
            state_[static_cast<std::size_t>(i)] = State::Finished;
            ++filesDone_;
            changed_.notify_all();
        }
        // No build left: the core goes to a long build that wants one, or to any.
        if (Lent* l = Owed()) {
            --l->wanted;
            ++l->fromEnded;
            l->cores.Give();
        } else {
            spare_.Give();
        }
        --running_;
        changed_.notify_all();
    }

    const std::vector<PlannedBuild>& builds_;
    const BuildFunction& build_;
    const std::vector<long> earlier_;
    std::vector<double> work_;  // each build's estimated time, to start the longest first
    std::vector<int> worthwhile_;  // the voice threads each build is worth
    double totalWork_ = 0;
    std::vector<std::unique_ptr<Lent>> lent_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> state_;
    BuildResults results_;
    int filesDone_ = 0;
    int running_ = 0;
    std::string threadError_;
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
        results[i] = GuardedBuild(build, builds[i], none, nullptr, threads, nullptr);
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
