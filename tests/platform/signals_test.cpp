// Ending signals as cancel requests, and the standard descriptors.
#include "platform/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display.h"

#include "platform/files.h"
#include "support/scratch_dir.h"

namespace {

TEST(CancelOnSignals, EachEndingSignalCancelsAndIsRemembered) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        CancelOnSignals cancel;
        EXPECT_FALSE(CancelOnSignals::Requested());
        ASSERT_EQ(::raise(sig), 0);
        EXPECT_TRUE(CancelOnSignals::Requested()) << sig;
        EXPECT_EQ(CancelOnSignals::Signal(), sig);
        CancelOnSignals::Clear();
        EXPECT_FALSE(CancelOnSignals::Requested());
        EXPECT_EQ(CancelOnSignals::Signal(), sig);  // kept for the exit status
    }
}

// A child with an open temporary file receives two signals: it ends with
// 128 + the second's number, and the temporary file is gone.
TEST(CancelOnSignals, ASecondSignalEndsAtOnceAndRemovesTheTemporaryFile) {
    ScratchDir dir;
    const pid_t pid = ::fork();
    if (pid == 0) {
        CancelOnSignals cancel;
        ReplacingFile file;
        if (!file.Open(dir.Path("out.wav"))) ::_exit(2);
        ::raise(SIGINT);
        ::raise(SIGHUP);
        ::_exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Runs body in a child process; its exit status (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The display's handler for SIGTERM and SIGHUP (a close request) is installed
// when the graphics start; during a render that comes after the render's own
// handling, which must stay, so that the signal cancels the render and gives
// its status instead of ending it as a finished one.
TEST(CancelOnSignals, OpeningTheDisplayLeavesARendersHandlingInPlace) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        const int status = InChild([sig] {
            CancelOnSignals cancel;
            OpenDisplay();
            InstallCloseSignalHandler();
            ::raise(sig);
            if (TerminationRequested()) return 1;
            return CancelOnSignals::Requested() && CancelOnSignals::Signal() == sig ? 0 : 2;
        });
        EXPECT_EQ(status, 0) << sig << (status == 1 ? ": the signal became a close request" : "");
    }
}

// Far more temporary files than builds of a usual run are open when the
// second signal comes: every one of them is removed.
TEST(CancelOnSignals, ASecondSignalRemovesEveryOpenTemporaryFile) {
    ScratchDir dir;
    constexpr int kFiles = 300;
    const int status = InChild([&] {
        CancelOnSignals cancel;
        std::vector<std::unique_ptr<ReplacingFile>> files;
        for (int i = 0; i < kFiles; ++i) {
            files.push_back(std::make_unique<ReplacingFile>());
            if (!files.back()->Open(dir.Path("out" + std::to_string(i) + ".wav"))) return 2;
        }
        ::raise(SIGINT);
        ::raise(SIGTERM);
        return 3;  // not reached
    });
    EXPECT_EQ(status, 128 + SIGTERM);
    int left = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) left += e.is_regular_file();
    EXPECT_EQ(left, 0) << "temporary files left of " << kFiles;
}

// A write past the file-size limit fails with EFBIG instead of killing the
// program, and the temporary file can be removed like after a full disk.
TEST(IgnoreFileSizeLimitSignal, AWritePastTheLimitFailsWithItsReason) {
    ScratchDir dir;
    const int status = InChild([&] {
        IgnoreFileSizeLimitSignal();
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        ReplacingFile file;
        if (!file.Open(dir.Path("big.wav"))) return 3;
        const std::vector<char> block(8192, 1);
        if (file.Append(block.data(), block.size())) return 4;
        return LastFileError() == std::strerror(EFBIG) ? 0 : 5;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(StandardDescriptors, ClosedOnesAreOpenedOnDevNull) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(1);
        ::close(2);
        EnsureStandardDescriptors();
        if (::fcntl(1, F_GETFD) == -1 || ::fcntl(2, F_GETFD) == -1) ::_exit(1);
        const int fd = ::open("/dev/zero", O_RDONLY);
        char link[64] = {};
        const ssize_t n = ::readlink("/proc/self/fd/1", link, sizeof link - 1);
        ::_exit(fd > 2 && n > 0 && std::string(link) == "/dev/null" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
