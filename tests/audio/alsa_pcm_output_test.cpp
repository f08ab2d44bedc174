// The module's ALSA PCM output without a sound card: ALSA's file plug-in
// records what the output's thread writes (through the null PCM, which takes
// every period at once), and a PCM that does not exist is refused by name.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "audio/live_module.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kPeriod = 256;
constexpr std::size_t kPatternPeriods = 8;

float Pattern(std::size_t i) { return static_cast<float>(static_cast<int>(i % 997) - 498) / 1024.0f; }

// A known ramp for the first periods, silence after; the calls are counted.
class PatternSource : public PcmSource {
public:
    void Fill(float* out, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i, ++written_)
            out[i] = written_ < kPatternPeriods * kPeriod ? Pattern(written_) : 0.0f;
        ++calls_;
        lastFrames_.store(frames);
    }
    std::atomic<int> calls_{0};
    std::atomic<std::size_t> lastFrames_{0};

private:
    std::size_t written_ = 0;
};

LiveBackend& Backend() {
    std::string error;
    LiveBackend* backend = OpenLiveBackend(error);
    if (backend == nullptr) ADD_FAILURE() << error;
    static LiveBackend* kept = backend;
    return *kept;
}

TEST(AlsaPcmOutput, WritesTheSourcesSamplesPeriodByPeriodAtTheRateAskedFor) {
    ScratchDir dir;
    const std::string file = dir.Path("out.raw");
    PatternSource source;
    std::string error;
    auto out = Backend().OpenAlsaPcm("file:'" + file + "',raw", 48000, kPeriod, source, error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(out->SampleRate(), 48000);
    EXPECT_EQ(out->PeriodFrames(), kPeriod);
    for (int i = 0; i < 500 && source.calls_.load() < static_cast<int>(kPatternPeriods) + 4; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(out->Failure(), "");
    out.reset();  // stops the thread and closes the file
    EXPECT_GT(source.calls_.load(), static_cast<int>(kPatternPeriods));
    EXPECT_EQ(source.lastFrames_.load(), kPeriod);

    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The null PCM takes mono float: the samples as the source gave them.
    ASSERT_GE(bytes.size(), kPatternPeriods * kPeriod * sizeof(float));
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    int wrong = 0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != (i < kPatternPeriods * kPeriod ? Pattern(i) : 0.0f)) ++wrong;
    EXPECT_EQ(wrong, 0) << "of " << samples.size() << " samples";
}

TEST(AlsaPcmOutput, APcmThatDoesNotExistIsRefusedByName) {
    PatternSource source;
    std::string error;
    auto out = Backend().OpenAlsaPcm("kavrilon_no_such_pcm", 44100, kPeriod, source, error);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(error.find("\"kavrilon_no_such_pcm\""), std::string::npos) << error;
    EXPECT_EQ(source.calls_.load(), 0);
}

}  // namespace
