// Ending signals as cancel requests, and the standard descriptors.
#include "platform/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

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
