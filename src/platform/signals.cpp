/*
 * Turns the first of a set of termination signals into a flag that can be polled, and a second one
 * into an immediate exit. The handler and the static queries share atomics, while gSaved keeps the
 * earlier actions for the destructor to restore. The free functions prepare the process so that
 * failed writes and closed standard descriptors do no harm.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/files.h"

namespace {

constexpr std::array<int, 5> kCancelSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

std::atomic<int> gRequests{0};
std::atomic<bool> gActive{false};
std::atomic<int> gFirstSignal{0};
std::array<struct sigaction, kCancelSignals.size()> gSaved{};

extern "C" void OnCancelSignal(int sig) {
    // fetch_add returns the earlier count, so the first signal gets 0 and goes on, and a second
    // gets 1 and exits; SIGINT, number 2, gives status 130.
    if (gRequests.fetch_add(1) >= 1) {
        RemoveTemporariesNow();
        ::_exit(128 + sig);
    }
    int none = 0;
    gFirstSignal.compare_exchange_strong(none, sig);
}

}  // namespace

CancelOnSignals::CancelOnSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnCancelSignal;
    sigemptyset(&sa.sa_mask);
    // Blocks all five while the handler runs, so one cannot interrupt another's handling halfway.
    for (int sig : kCancelSignals) sigaddset(&sa.sa_mask, sig);
    gRequests = 0;
    gFirstSignal = 0;
    gActive = true;
    for (std::size_t i = 0; i < kCancelSignals.size(); ++i) ::sigaction(kCancelSignals[i], &sa, &gSaved[i]);
}

CancelOnSignals::~CancelOnSignals() {
    for (std::size_t i = 0; i < kCancelSignals.size(); ++i) ::sigaction(kCancelSignals[i], &gSaved[i], nullptr);
    gActive = false;
}

bool CancelOnSignals::Requested() { return gRequests.load() > 0; }

int CancelOnSignals::Signal() { return gFirstSignal.load(); }

void CancelOnSignals::Clear() { gRequests = 0; }

bool CancelOnSignals::Active() { return gActive.load(); }

void CancelOnSignals::RendersFinished() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

void IgnoreFileSizeLimitSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

std::array<bool, 3> gWasClosed{};

void EnsureStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        gWasClosed[static_cast<std::size_t>(fd)] = true;
        // open takes the lowest free number, which is normally fd itself because the loop goes
        // upward; the copy below covers the other case.
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

bool StandardDescriptorWasClosed(int fd) { return fd >= 0 && fd <= 2 && gWasClosed[static_cast<std::size_t>(fd)]; }
