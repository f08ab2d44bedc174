// The desktop device's continuous stream (the live keyboard's output) mixed
// with the card's ring, written by SDL's "disk" driver to a file: the
// stream alone, then stream and card together through the mixer's levels,
// then the stream alone again once the card stops.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound_device.h"
#include "support/scratch_dir.h"

namespace {

struct Constant : SoundStream {
    void Fill(float* out, std::size_t frames) override { std::fill(out, out + frames, 0.25f); }
};

// The card's bytes: 192 is +0.5 of full scale.
struct Loud : SoundRefill {
    void Refill(std::uint8_t* half, std::size_t size) override { std::fill(half, half + size, 192); }
};

int PlayToDisk() {
    auto device = MakeSdlSoundDevice();
    Constant stream;
    Loud card;
    device->SetVolume({15, 5});
    device->SetSpeaker(true);
    if (!device->StartStream(22050, 256, stream)) return 10;
    if (device->StreamRate() != 22050 || device->Playing()) return 11;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    if (!device->Start(22050, card) || !device->Playing()) return 12;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    device->Stop();
    if (device->Playing() || device->StreamRate() != 22050) return 13;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    device->StopStream();
    return 0;
}

// The card started at another rate takes the stream to that rate, and the
// stream's owner following it keeps the card's transfer going.
int FollowTheCardsRate() {
    auto device = MakeSdlSoundDevice();
    Constant stream;
    Loud card;
    if (!device->StartStream(22050, 256, stream)) return 10;
    if (!device->Start(44100, card) || device->StreamRate() != 44100 || !device->Playing()) return 20;
    if (!device->StartStream(44100, 256, stream) || !device->Playing()) return 21;
    if (!device->StartStream(48000, 256, stream) || device->StreamRate() != 48000 || !device->Playing()) return 22;
    device->Stop();
    if (device->Playing() || device->StreamRate() != 48000) return 23;
    device->StopStream();
    return device->StreamRate() == 0 ? 0 : 24;
}

// Runs `child` in a child process whose SDL sound goes to `file` (SDL's disk
// driver); its exit status, or -1 when it did not exit.
int WithDiskAudio(const std::string& file, int (*child)()) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ::_exit(child());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SdlSoundStream, TheCardsRateTakesTheStreamAlongAndANewStreamRateKeepsTheTransfer) {
    ScratchDir dir;
    const std::string file = dir.Path("out.raw");
    const int status = WithDiskAudio(file, FollowTheCardsRate);
    ASSERT_GE(status, 0);
    if (status == 10) GTEST_SKIP() << "SDL's disk audio driver could not be opened";
    EXPECT_EQ(status, 0);
}

TEST(SdlSoundStream, PlaysTheStreamAndMixesTheCardInThroughTheMixerLevels) {
    ScratchDir dir;
    const std::string file = dir.Path("out.raw");
    const int status = WithDiskAudio(file, PlayToDisk);
    ASSERT_GE(status, 0);
    if (status == 10) GTEST_SKIP() << "SDL's disk audio driver could not be opened";
    ASSERT_EQ(status, 0);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> s(bytes.size() / sizeof(float));
    std::memcpy(s.data(), bytes.data(), s.size() * sizeof(float));
    ASSERT_GT(s.size(), 2u * 22050 / 4);
    // Every frame is the stream alone (0.25), or with the card's bytes, the
    // right side at 5/15 of the left.
    std::string kinds;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        const float l = s[i], r = s[i + 1];
        EXPECT_NEAR(r, l * 5.0f / 15.0f, 1e-6f) << i;
        const char kind = std::fabs(l - 0.25f) < 1e-6f    ? 's'
                          : std::fabs(l - 0.75f) < 1e-6f  ? 'c'
                          : std::fabs(l + 0.75f) < 1e-6f  ? 'z'  // the card's bytes 0
                                                          : '?';
        if (kinds.empty() || kinds.back() != kind) kinds += kind;
    }
    // The stream, then the card with it (its ring's first half still zero
    // bytes, as a transfer starts), then the stream again.
    EXPECT_EQ(kinds, "szcs");
}

}  // namespace
