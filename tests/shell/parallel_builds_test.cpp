#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "params/instrument_params.h"
#include "shell/command_line_builds.h"
#include "shell/parallel_builds.h"

namespace {

// A plan of n builds of one instrument each, outputs "f0" .. "f(n-1)" unless given.
RenderPlan PlanOf(int n, std::vector<std::string> outputs = {}) {
    ClearAllParams();
    RenderPlan plan;
    for (int i = 0; i < n; ++i) {
        PlannedBuild b;
        b.params = std::make_shared<const InstrumentParams>(gParams);
        b.sample = i;
        b.output = outputs.empty() ? "f" + std::to_string(i) : outputs[static_cast<std::size_t>(i)];
        b.instrument = static_cast<std::size_t>(i);
        plan.steps.push_back({"", plan.builds.size()});
        plan.builds.push_back(b);
        plan.instruments.push_back({b.output, "I", {static_cast<std::size_t>(i)}});
    }
    return plan;
}

// Records which builds ran, and how many at once; fails or cancels some.
struct FakeBuilds {
    BuildFunction Function() {
        return [this](const PlannedBuild& b, BuildProgress& progress) {
            const int now = ++running;
            for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            {
                std::lock_guard lock(mutex);
                started.push_back(b.output);
                order.push_back(b.sample);
                overlap = overlap || active.count(b.output) > 0;
                active.insert(b.output);
            }
            BuildResult r;
            // Builds later in the plan finish sooner, so that finishing order
            // differs from plan order.
            for (int i = 0; i < 20 + 5 * (12 - b.sample % 12); ++i) {
                if (progress.CancelRequested()) {
                    r.cancelled = true;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (b.output == cancelAt) r.cancelled = true;
            if (failing.count(b.output)) {
                r.error = true;
                r.message = "disk full";
            }
            {
                std::lock_guard lock(mutex);
                active.erase(active.find(b.output));
            }
            --running;
            return r;
        };
    }
    std::mutex mutex;
    std::vector<std::string> started;
    std::vector<int> order;                // the builds' indices, as they started
    std::multiset<std::string> active;     // outputs being written now
    bool overlap = false;                  // two builds wrote one output at once
    std::atomic<int> running{0}, most{0};
    std::string cancelAt;
    std::set<std::string> failing;
};

// Cancels from the display once the first build has finished.
class CancellingDisplay : public RunDisplay {
public:
    void Show(const RunCounts& counts) override { finished = counts.filesDone; }
    bool CancelRequested() override { return finished > 0; }
    int finished = 0;
};

TEST(RunBuilds, OneJobAsksTheDisplayBeforeEachBuild) {
    const RenderPlan plan = PlanOf(4);
    FakeBuilds fake;
    CancellingDisplay display;
    const BuildResults r = RunBuilds(plan.builds, 1, fake.Function(), display);
    EXPECT_EQ(fake.started, (std::vector<std::string>{"f0"}));
    EXPECT_TRUE(r[0] && !r[0]->cancelled);
    EXPECT_FALSE(r[1]);
}

TEST(RunBuilds, OneJobRunsInPlanOrderAndStopsAfterTheCancelledBuild) {
    const RenderPlan plan = PlanOf(4);
    FakeBuilds fake;
    fake.cancelAt = "f1";
    RunDisplay none;
    const BuildResults r = RunBuilds(plan.builds, 1, fake.Function(), none);
    EXPECT_EQ(fake.started, (std::vector<std::string>{"f0", "f1"}));
    EXPECT_EQ(fake.most, 1);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_TRUE(r[1] && r[1]->cancelled);
    EXPECT_FALSE(r[2] || r[3]);
}

// The threads each build was given for its voices, by the build's sample number.
struct ThreadBudgets {
    BuildFunction Function() {
        return [this](const PlannedBuild& b, BuildProgress&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::lock_guard lock(mutex);
            threads[b.sample] = b.settings.Threads;
            shared[b.sample] = b.settings.Spare != nullptr;
            return BuildResult{};
        };
    }
    std::mutex mutex;
    std::map<int, int> threads;
    std::map<int, bool> shared;
};

TEST(RunBuilds, TheCoresNoOtherBuildUsesGoToTheVoicesOfABuild) {
    RunDisplay none;
    {
        ThreadBudgets alone;  // a single file: every job's core, its own threads
        RunBuilds(PlanOf(1).builds, 6, alone.Function(), none);
        EXPECT_EQ(alone.threads, (std::map<int, int>{{0, 6}}));
        EXPECT_FALSE(alone.shared[0]);
    }
    {
        ThreadBudgets oneJob;  // --jobs 1: one thread for everything
        RunBuilds(PlanOf(3).builds, 1, oneJob.Function(), none);
        EXPECT_EQ(oneJob.threads, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
    }
    {
        // A batch: one thread while other builds wait to start; the last build
        // to start may use every core, borrowing those the others leave.
        ThreadBudgets batch;
        RunBuilds(PlanOf(12).builds, 4, batch.Function(), none);
        ASSERT_EQ(batch.threads.size(), 12u);
        int wide = 0;
        for (const auto& [sample, threads] : batch.threads) {
            EXPECT_TRUE(threads == 1 || threads == 4) << sample << ": " << threads;
            wide += threads == 4;
            EXPECT_TRUE(batch.shared[sample]);
        }
        EXPECT_EQ(wide, 1);
    }
    {
        // Fewer files than jobs (a short --keys run): the spare cores from the start.
        ThreadBudgets keys;
        RunBuilds(PlanOf(3).builds, 8, keys.Function(), none);
        ASSERT_EQ(keys.threads.size(), 3u);
        for (const auto& [sample, threads] : keys.threads) EXPECT_GE(threads, 6) << sample;
    }
}

TEST(RunBuilds, SeveralJobsRunAtOnceAndReportEveryBuild) {
    const RenderPlan plan = PlanOf(12);
    FakeBuilds fake;
    RunDisplay none;
    const BuildResults r = RunBuilds(plan.builds, 4, fake.Function(), none);
    EXPECT_EQ(fake.started.size(), 12u);
    EXPECT_GT(fake.most, 1);
    EXPECT_LE(fake.most, 4);
    for (const auto& result : r) EXPECT_TRUE(result && !result->error && !result->cancelled);
}

TEST(RunBuilds, ACancelStopsTheRunningBuildsAndStartsNoNewOne) {
    const RenderPlan plan = PlanOf(12);
    FakeBuilds fake;
    CancellingDisplay display;
    const BuildResults r = RunBuilds(plan.builds, 3, fake.Function(), display);
    int cancelled = 0, notStarted = 0;
    for (const auto& result : r) {
        if (!result) ++notStarted;
        else if (result->cancelled) ++cancelled;
    }
    EXPECT_GT(cancelled, 0);
    EXPECT_GT(notStarted, 0);
    EXPECT_EQ(fake.started.size(), 12u - static_cast<std::size_t>(notStarted));
}

TEST(RunBuilds, ABuildCancelledByItsOwnProgressCancelsTheRun) {
    const RenderPlan plan = PlanOf(12);
    FakeBuilds fake;
    fake.cancelAt = "f0";
    RunDisplay none;
    const BuildResults r = RunBuilds(plan.builds, 2, fake.Function(), none);
    EXPECT_TRUE(r[0] && r[0]->cancelled);
    EXPECT_FALSE(r[11]);
}

TEST(RunBuilds, BuildsOfTheSameOutputRunOneAfterAnotherInPlanOrder) {
    const RenderPlan plan = PlanOf(6, {"f0", "f1", "f0", "f3", "f0", "f5"});
    FakeBuilds fake;
    RunDisplay none;
    RunBuilds(plan.builds, 6, fake.Function(), none);
    EXPECT_FALSE(fake.overlap);
    std::vector<int> same;
    for (const int i : fake.order) {
        if (plan.builds[static_cast<std::size_t>(i)].output == "f0") same.push_back(i);
    }
    EXPECT_EQ(same, (std::vector<int>{0, 2, 4}));
}

TEST(RunBuilds, TheLongestBuildsStartFirstAndEqualOnesInPlanOrder) {
    RenderPlan plan = PlanOf(7);
    const std::uint16_t lengths[] = {100, 900, 300, 900, 50, 600, 300};
    for (std::size_t i = 0; i < plan.builds.size(); ++i) {
        InstrumentParams p = *plan.builds[i].params;
        p.SoundLength = lengths[i];
        plan.builds[i].params = std::make_shared<const InstrumentParams>(p);
    }
    FakeBuilds fake;
    RunDisplay none;
    RunBuilds(plan.builds, 2, fake.Function(), none);
    ASSERT_EQ(fake.order.size(), 7u);
    // The first two start at once, in either order; the others as a worker comes free.
    EXPECT_EQ(std::set<int>(fake.order.begin(), fake.order.begin() + 2), (std::set<int>{1, 3}));
    EXPECT_EQ(std::vector<int>(fake.order.begin() + 2, fake.order.end()), (std::vector<int>{5, 2, 6, 0, 4}));
}

// A build far longer than the others: the other workers lend it their cores
// (its voices are worth them) and start their own builds once it has ended.
TEST(RunBuilds, ABuildLongerThanEachCoresShareRunsOnCoresTheOthersLend) {
    RenderPlan plan = PlanOf(5);
    InstrumentParams small = *plan.builds[0].params;
    small.SoundLength = 100;
    for (PlannedBuild& b : plan.builds) b.params = std::make_shared<const InstrumentParams>(small);
    InstrumentParams heavy = small;
    heavy.SoundLength = 16000;
    heavy.HarmonicCount = 64;
    heavy.VoiceCount = 32;
    for (int v = 0; v < 16; ++v) {
        for (int k = 0; k < 64; ++k) heavy.Harmonics[v][k] = 200;
        heavy.VoiceFilter[v][0] = 1;
    }
    plan.builds[0].params = std::make_shared<const InstrumentParams>(heavy);
    std::atomic<bool> longDone{false};
    std::atomic<int> lent{0}, threads{0};
    std::atomic<bool> overlapped{false};
    const BuildFunction build = [&](const PlannedBuild& b, BuildProgress&) {
        if (b.sample != 0) {
            overlapped = overlapped || !longDone;
            return BuildResult{};
        }
        threads = b.settings.Threads;
        // The cores come as the other workers lend them.
        for (int i = 0; i < 2000 && b.settings.Spare->Count() < 3; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        lent = b.settings.Spare->Count();
        longDone = true;
        return BuildResult{};
    };
    RunDisplay none;
    const BuildResults r = RunBuilds(plan.builds, 4, build, none);
    EXPECT_EQ(threads.load(), 4);
    EXPECT_EQ(lent.load(), 3);
    EXPECT_FALSE(overlapped);
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_TRUE(r[i] && !r[i]->error) << i;
}

// Memory enough for one build at a time: a build that runs out of it while
// others run is put back and done later, so every build succeeds with fewer
// at once; one that runs out alone fails with the reason.
TEST(RunBuilds, ABuildOutOfMemoryWaitsForAnotherWorkerAndOnlyAloneFails) {
    const RenderPlan plan = PlanOf(8);
    std::atomic<int> running{0};
    std::atomic<int> attempts{0};
    const BuildFunction oneAtATime = [&](const PlannedBuild& b, BuildProgress&) {
        ++attempts;
        const bool crowded = ++running > 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --running;
        if (crowded || b.output == "f5") throw std::bad_alloc();
        return BuildResult{};
    };
    RunDisplay display;
    const BuildResults results = RunBuilds(plan.builds, 4, oneAtATime, display);
    ASSERT_EQ(results.size(), 8u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].has_value()) << i;
        EXPECT_EQ(results[i]->error, i == 5) << i << " " << results[i]->message;
    }
    EXPECT_NE(results[5]->message.find("bad_alloc"), std::string::npos) << results[5]->message;
    EXPECT_GT(attempts.load(), 8) << "some builds ran out of memory and were done again";
}

TEST(RunRenderPlan, FailureLinesComeInNameOrderWhateverOrderTheBuildsFinish) {
    RenderPlan plan = PlanOf(12);
    plan.steps.insert(plan.steps.begin() + 5, {"x.kvx: cannot load parameter file"});
    FakeBuilds fake;
    fake.failing = {"f2", "f9", "f10"};
    RunDisplay none;
    const std::vector<std::string> lines = RunRenderPlan(plan, RenderRequest{4, true, false, false}, fake.Function(), none);
    EXPECT_EQ(lines, (std::vector<std::string>{"f2: disk full", "x.kvx: cannot load parameter file",
                                               "f9: disk full", "f10: disk full"}));
}

TEST(RunRenderPlan, AnInstrumentWithAFailedKeyGetsNoMultisampleFiles) {
    RenderPlan plan = PlanOf(3);
    plan.instruments = {{"multi", "I", {0, 1, 2}}};
    for (PlannedBuild& b : plan.builds) b.instrument = 0;
    FakeBuilds fake;
    fake.failing = {"f1"};
    RunDisplay none;
    const std::vector<std::string> lines =
        RunRenderPlan(plan, RenderRequest{2, true, true, true}, fake.Function(), none);
    EXPECT_EQ(lines, (std::vector<std::string>{"f1: disk full", "multi.sfz: not written, since not every key was rendered",
                                               "multi.sf2: not written, since not every key was rendered"}));
}

}  // namespace
