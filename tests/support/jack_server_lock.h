// One test JACK server at a time on the machine. JACK keeps its servers in
// a registry of eight slots shared by every process, and a server that was
// killed keeps its slot; tests that start servers side by side (ctest -j)
// would run out of slots or collide while registering. The lock is an
// exclusive flock on a file, held while the server lives, released by the
// system when the process ends in any way.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

class JackServerLock {
public:
    JackServerLock() {
        fd_ = ::open("/tmp/kavrilon-test-jack-server.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~JackServerLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    JackServerLock(const JackServerLock&) = delete;
    JackServerLock& operator=(const JackServerLock&) = delete;

private:
    int fd_ = -1;
};
