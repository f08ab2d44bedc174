// The desktop's audio as a machine without a sound card sees it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/sound_device.h"

namespace {

struct Silence : SoundRefill {
    void Refill(std::uint8_t* half, std::size_t size) override { std::fill(half, half + size, 128); }
};

struct ChildRun {
    std::string err;  // what the child wrote on stderr
    int status = -1;  // its exit status
};

// Runs body in a child process with SDL choosing its own audio driver; the
// child's status is body's result.
ChildRun RunInChild(int (*body)()) {
    int err[2];
    if (::pipe(err) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(err[1], 2);
        ::close(err[0]);
        ::unsetenv("SDL_AUDIODRIVER");
        ::_exit(body());
    }
    ::close(err[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Asked three times for an output that is not there (no sound card, no sound
// server), the device says one line, that sound is off, and the sound
// libraries' own messages stay out; with an output there, nothing.
TEST(SdlSoundDevice, WithoutAnOutputSaysAtMostOneLine) {
    const ChildRun run = RunInChild([] {
        auto device = MakeSdlSoundDevice();
        Silence refill;
        const bool available = device->Available();
        device->Available();
        if (device->Start(22050, refill)) device->Stop();
        return available ? 0 : 3;
    });
    const long lines = std::count(run.err.begin(), run.err.end(), '\n');
    ASSERT_TRUE(run.status == 0 || run.status == 3) << run.err;
    if (run.status == 0) {
        EXPECT_EQ(lines, 0) << run.err;
    } else {
        EXPECT_EQ(lines, 1) << run.err;
        EXPECT_NE(run.err.find("kavrilon: sound is off"), std::string::npos) << run.err;
    }
}

}  // namespace
