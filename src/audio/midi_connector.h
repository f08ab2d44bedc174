// Keeps the program's MIDI input connected: looks at the source list at
// once and then about every second on a thread of its own (never the audio
// thread), connecting the sources that midi_ports.h wants and forgetting
// the ones that went away.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct MidiSourceAccess {
    std::function<std::vector<std::string>()> list;
    std::function<bool(const std::string&)> connect;
    std::function<void(const std::string&)> disconnect;
};

class MidiConnector {
public:
    // report (may be empty) is told of each source connected.
    MidiConnector(MidiSourceAccess access, std::string filter, std::string ownClient,
                  std::function<void(const std::string&)> report, int intervalMs = 1000);
    ~MidiConnector();
    MidiConnector(const MidiConnector&) = delete;
    MidiConnector& operator=(const MidiConnector&) = delete;

    // The sources connected now.
    std::vector<std::string> Connected();

private:
    void Look();
    void Run();

    MidiSourceAccess access_;
    std::string filter_, ownClient_;
    std::function<void(const std::string&)> report_;
    int intervalMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::vector<std::string> connected_;
    std::thread thread_;
};
