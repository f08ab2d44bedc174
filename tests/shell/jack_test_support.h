// A JACK server of its own for a test (the dummy back end: no sound card)
// and a test client that sends MIDI and records what reaches its audio input.
#pragma once

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/jack_server_lock.h"
#include "background_program.h"

namespace jack_test {

using program_test::Background;

using namespace std::chrono_literals;

inline void QuietJack(const char*) {}

// jackd -d dummy under a name no other test uses; gone when destroyed.
class JackServer {
public:
    static constexpr int kRate = 48000;
    static constexpr int kPeriod = 256;

    JackServer() {
        static std::atomic<int> counter{0};
        name_ = "kvtest" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        jack_set_error_function(&QuietJack);
        jack_set_info_function(&QuietJack);
        if (::access(kJackd, X_OK) != 0) return;
        // Servers starting at the same moment (tests run in parallel) can
        // collide on JACK's shared registry, and the loser exits at once:
        // start again after a pause that differs from test to test.
        for (int attempt = 0; attempt < 5 && !up_; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100 + (::getpid() % 7) * 60 * attempt));
            Start();
        }
    }

    ~JackServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(50ms);
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    // One try: forks jackd and waits until a client can open, or it ends.
    void Start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            // Not real-time: a test may run as root in a container without
            // the rights to real-time scheduling.
            // A long client timeout: the test machine may be busy.
            ::execl(kJackd, kJackd, "--no-realtime", "-t", "10000", "-n", name_.c_str(), "-d", "dummy", "-r",
                    std::to_string(kRate).c_str(), "-p", std::to_string(kPeriod).c_str(), nullptr);
            ::_exit(127);
        }
        // Up when a client can open.
        for (int i = 0; i < 200 && !up_; ++i) {
            std::this_thread::sleep_for(50ms);
            jack_status_t status{};
            jack_client_t* c = jack_client_open("kvprobe", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                                &status, name_.c_str());
            if (c != nullptr) {
                jack_client_close(c);
                up_ = true;
            }
            int ended = 0;
            if (::waitpid(pid_, &ended, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
        }
    }

    bool Up() const { return up_; }
    bool Installed() const { return ::access(kJackd, X_OK) == 0; }
    const std::string& Name() const { return name_; }
    // Ends the server now (the program must go on without it).
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static constexpr const char* kJackd = "/usr/bin/jackd";
    JackServerLock lock_;  // before the server starts, after it ends
    std::string name_;
    pid_t pid_ = -1;
    bool up_ = false;
};

struct SentEvent {
    std::uint8_t bytes[3];
    std::size_t recordedAt = 0;  // the recording's length when the event went out
};

// A client with a MIDI output and an audio input that records every cycle.
class TestClient {
public:
    explicit TestClient(const std::string& server, std::size_t seconds = 60) {
        recording_.resize(seconds * JackServer::kRate);
        for (int i = 0; i < 5 && client_ == nullptr; ++i) {
            jack_status_t status{};
            client_ = jack_client_open("kvtester", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                       &status, server.c_str());
        }
        if (client_ == nullptr) return;
        midi_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &TestClient::Cycle, this);
        jack_set_xrun_callback(client_, &TestClient::Xrun, this);
        jack_activate(client_);
    }

    ~TestClient() {
        if (client_ == nullptr) return;
        jack_deactivate(client_);
        jack_client_close(client_);
    }

    bool Open() const { return client_ != nullptr && midi_ != nullptr && in_ != nullptr; }

    // Connects to the program's ports; waits until they exist.
    bool ConnectTo(const std::string& program) {
        for (int i = 0; i < 200; ++i) {
            if (jack_port_by_name(client_, (program + ":out").c_str()) != nullptr &&
                jack_port_by_name(client_, (program + ":midi_in").c_str()) != nullptr) {
                const int a = jack_connect(client_, (program + ":out").c_str(), jack_port_name(in_));
                const int b = jack_connect(client_, jack_port_name(midi_), (program + ":midi_in").c_str());
                return (a == 0 || a == EEXIST) && (b == 0 || b == EEXIST);
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    bool PortExists(const std::string& name) const { return jack_port_by_name(client_, name.c_str()) != nullptr; }

    // Sends a message in the next cycle; returns its index among those sent.
    std::size_t Send(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back({{a, b, c}, 0});
        return sentCount_ + pending_.size() - 1;
    }

    // Sends these messages together in one cycle (as many as the port's
    // buffer holds), none of them recorded.
    void SendBurst(std::vector<std::vector<std::uint8_t>> burst) {
        std::lock_guard<std::mutex> lock(mutex_);
        bursts_.push_back(std::move(burst));
    }

    // Waits until everything sent has gone out.
    void Flush() {
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (pending_.empty() && bursts_.empty()) return;
            }
            std::this_thread::sleep_for(5ms);
        }
    }

    std::vector<SentEvent> Sent() {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }

    std::size_t Recorded() const { return recorded_.load(std::memory_order_acquire); }
    std::vector<float> Recording() const { return {recording_.begin(), recording_.begin() + Recorded()}; }

    // Cycles the server reported late since the client opened.
    int Xruns() const { return xruns_.load(); }

private:
    static int Xrun(void* self) {
        ++static_cast<TestClient*>(self)->xruns_;
        return 0;
    }

    static int Cycle(jack_nframes_t frames, void* self) {
        static_cast<TestClient*>(self)->Run(frames);
        return 0;
    }

    void Run(jack_nframes_t frames) {
        void* out = jack_port_get_buffer(midi_, frames);
        jack_midi_clear_buffer(out);
        const std::size_t at = recorded_.load(std::memory_order_relaxed);
        if (mutex_.try_lock()) {
            for (SentEvent e : pending_) {
                jack_midi_event_write(out, 0, e.bytes, 3);
                e.recordedAt = at;
                sent_.push_back(e);
            }
            sentCount_ += pending_.size();
            pending_.clear();
            if (!bursts_.empty()) {
                for (const auto& m : bursts_.front()) {
                    if (jack_midi_event_write(out, frames - 1, m.data(), m.size()) != 0) break;
                }
                bursts_.erase(bursts_.begin());
            }
            mutex_.unlock();
        }
        const float* in = static_cast<const float*>(jack_port_get_buffer(in_, frames));
        const std::size_t n = std::min<std::size_t>(frames, recording_.size() - at);
        std::memcpy(recording_.data() + at, in, n * sizeof(float));
        recorded_.store(at + n, std::memory_order_release);
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* midi_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::vector<float> recording_;
    std::atomic<std::size_t> recorded_{0};
    std::atomic<int> xruns_{0};
    std::mutex mutex_;
    std::vector<SentEvent> pending_, sent_;
    std::vector<std::vector<std::vector<std::uint8_t>>> bursts_;
    std::size_t sentCount_ = 0;
};

}  // namespace jack_test
