/*
 * Polls the source list and connects or drops sources by the plan from PlanMidiConnections. The
 * constructor takes the first look on the caller's thread, and the connector's own thread takes
 * the later ones, so two looks never overlap.
 */
#include "audio/midi_connector.h"

#include <algorithm>
#include <chrono>

#include "audio/midi_ports.h"

MidiConnector::MidiConnector(MidiSourceAccess access, std::string filter, std::string ownClient,
                             std::function<void(const std::string&)> report, int intervalMs)
    : access_(std::move(access)),
      filter_(std::move(filter)),
      ownClient_(std::move(ownClient)),
      report_(std::move(report)),
      intervalMs_(intervalMs) {
    Look();
    // Started last, when every member it uses is ready.
    thread_ = std::thread([this] { Run(); });
}

MidiConnector::~MidiConnector() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::vector<std::string> MidiConnector::Connected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return connected_;
}

// Must be called without mutex_, which Connected takes. It works on a copy, so slow MIDI calls do
// not hold up Connected.
void MidiConnector::Look() {
    const std::vector<std::string> sources = access_.list();
    std::vector<std::string> connected = Connected();
    const MidiConnectionPlan plan = PlanMidiConnections(sources, connected, filter_, ownClient_);
    for (const std::string& gone : plan.drop) {
        if (access_.disconnect) access_.disconnect(gone);
        connected.erase(std::remove(connected.begin(), connected.end(), gone), connected.end());
    }
    for (const std::string& s : plan.connect) {
        // A source that fails is not recorded, so the next look tries it again.
        if (!access_.connect(s)) continue;
        connected.push_back(s);
        if (report_) report_(s);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    connected_ = std::move(connected);
}

void MidiConnector::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Wakes at once on stop_; a timeout with stop_ unset means another look.
    while (!wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stop_; })) {
        lock.unlock();
        Look();
        lock.lock();
    }
}
