// The program running in the background for as long as a test needs it
// (the play mode), its stderr collected as it comes.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace program_test {

using namespace std::chrono_literals;

// The program running in the background: its stderr collected, SIGINT to end.
class Background {
public:
    Background(const std::vector<std::string>& args, const std::string& dir,
               const std::vector<std::pair<std::string, std::string>>& env) {
        int err[2];
        if (::pipe(err) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(err[1], 2);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::close(err[0]);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            std::vector<char*> argv = {const_cast<char*>(KAVRILON_EXECUTABLE)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(KAVRILON_EXECUTABLE, argv.data());
            ::_exit(127);
        }
        ::close(err[1]);
        reader_ = std::thread([this, fd = err[0]] {
            char buf[512];
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
                std::lock_guard<std::mutex> lock(mutex_);
                err_.append(buf, static_cast<std::size_t>(n));
            }
            ::close(fd);
        });
    }

    ~Background() {
        if (pid_ > 0 && status_ == kRunning) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (reader_.joinable()) reader_.join();
    }

    std::string Err() {
        std::lock_guard<std::mutex> lock(mutex_);
        return err_;
    }

    // For failure messages: stderr so far and whether the program still runs.
    std::string Describe() {
        const std::string state = Exited() ? "ended with status " + std::to_string(status_) + " signal " + std::to_string(signal_) : "still running";
        return "the program " + state + "; its stderr:\n" + Err();
    }

    // Waits until stderr holds `text` `times` times; false after the timeout.
    bool WaitFor(const std::string& text, int times = 1, std::chrono::milliseconds timeout = 90s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (Count(Err(), text) >= times) return true;
            if (Exited()) return Count(Err(), text) >= times;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Sends the signal and waits (up to 20 s) for the end; the exit status, or
    // -1 when the program did not end by exit.
    int EndWith(int sig) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, sig);
        for (int i = 0; i < 400 && !Exited(); ++i) std::this_thread::sleep_for(50ms);
        if (!Exited()) return -1;
        return status_;
    }

    pid_t Pid() const { return pid_; }

    bool Exited() {
        if (status_ != kRunning) return true;
        int s = 0;
        if (::waitpid(pid_, &s, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        signal_ = WIFSIGNALED(s) ? WTERMSIG(s) : 0;
        return true;
    }

    static int Count(const std::string& s, const std::string& text) {
        int n = 0;
        for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + text.size())) ++n;
        return n;
    }

private:
    static constexpr int kRunning = -1000;
    pid_t pid_ = -1;
    int status_ = kRunning;
    int signal_ = 0;
    std::thread reader_;
    std::mutex mutex_;
    std::string err_;
};

}  // namespace program_test
