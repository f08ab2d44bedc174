// Which MIDI sources the program connects to, and the connector that keeps
// them connected as sources come and go. The ALSA sequencer itself is used
// only where one exists.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <mutex>
#include <thread>

#include "audio/live_module.h"
#include "audio/midi_connector.h"
#include "audio/midi_ports.h"

namespace {

using namespace std::chrono_literals;

// The first colon ends the client, as the a2j name with its second colon shows. An address needs a
// number after its own colon, so "x:y 1:" keeps "1:" in the port, and a name with no colon is all
// client.
TEST(MidiPortName, SplitsRtMidisAlsaNamesIntoClientPortAndAddress) {
    const struct {
        const char* name;
        const char* client;
        const char* port;
        const char* address;
    } cases[] = {
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through", "Midi Through Port-0", "14:0"},
        {"USB Keystation 61:USB Keystation 61 MIDI 1 24:0", "USB Keystation 61", "USB Keystation 61 MIDI 1", "24:0"},
        {"kavrilon:kavrilon 128:0", "kavrilon", "kavrilon", "128:0"},
        {"system:midi_capture_1", "system", "midi_capture_1", ""},  // a JACK port: no address
        {"a2j:Midi Through [14] (capture): Midi Through Port-0", "a2j", "Midi Through [14] (capture): Midi Through Port-0", ""},
        {"Odd Client", "Odd Client", "", ""},
        {"x:y 1:", "x", "y 1:", ""},  // not an address
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const MidiPortName n = ParseMidiPortName(c.name);
        EXPECT_EQ(n.client, c.client) << c.name;
        EXPECT_EQ(n.port, c.port) << c.name;
        EXPECT_EQ(n.address, c.address) << c.name;
    }
}

// With an empty filter the through port, the System client and the program's own port are left
// out. A filter matches anywhere in the full name, address included, whatever the case. Naming the
// through port lets it in, but the own port stays out even when the filter matches it.
TEST(MidiSourceWanted, EverySourceButTheThroughAndOwnPortsOrThoseTheFilterNames) {
    const char* keyboard = "USB Keystation 61:USB Keystation 61 MIDI 1 24:0";
    const char* through = "Midi Through:Midi Through Port-0 14:0";
    const char* own = "kavrilon:kavrilon 128:0";
    // This one is refused while the JACK name below is wanted, although their client names differ
    // only in case.
    const char* system = "System:Announce 0:1";
    const char* jack = "system:midi_capture_1";
    const struct {
        const char* source;
        const char* filter;
        bool wanted;
    } cases[] = {
        {keyboard, "", true},      {through, "", false},        {own, "", false},
        {system, "", false},       {jack, "", true},            {keyboard, "keystation", true},
        {keyboard, "KEYSTATION 61", true}, {keyboard, "Piano", false}, {through, "Through", true},
        {own, "kavrilon", false},  {keyboard, "24:0", true},    {keyboard, "none", false},
        {keyboard, "None", false}, {jack, "capture_1", true},   {jack, "capture_2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MidiSourceWanted(c.source, c.filter, "kavrilon"), c.wanted) << c.source << " / " << c.filter;
    // The word must be the whole filter: "nonesuch" is an ordinary filter and "" means no filter,
    // so neither switches MIDI off.
    EXPECT_TRUE(MidiSwitchedOff("none"));
    EXPECT_TRUE(MidiSwitchedOff("NONE"));
    EXPECT_FALSE(MidiSwitchedOff(""));
    EXPECT_FALSE(MidiSwitchedOff("nonesuch"));
}

// A source is connected when it is wanted and not yet connected, and dropped when it is connected
// but no longer listed. The filter does not drop anything: with "none", a stays connected while b
// is not picked up.
TEST(PlanMidiConnections, ConnectsNewWantedSourcesAndForgetsTheGoneOnes) {
    using V = std::vector<std::string>;
    const std::string a = "Keys A:Keys A MIDI 1 20:0", b = "Keys B:Keys B MIDI 1 24:0",
                      t = "Midi Through:Midi Through Port-0 14:0";
    const struct {
        V sources, connected;
        const char* filter;
        V connect, drop;
    } cases[] = {
        {{}, {}, "", {}, {}},
        {{a, t}, {}, "", {a}, {}},
        {{a, b, t}, {a}, "", {b}, {}},        // one that appeared later
        {{b}, {a, b}, "", {}, {a}},           // one that went away
        {{a, b}, {}, "Keys B", {b}, {}},      // the filter
        {{a, b}, {a}, "none", {}, {}},        // nothing new with MIDI off
        {{a}, {a}, "", {}, {}},               // nothing to do
        {{b, a}, {}, "keys", {b, a}, {}},     // in the list's order
    };
    for (const auto& c : cases) {
        const MidiConnectionPlan plan = PlanMidiConnections(c.sources, c.connected, c.filter, "kavrilon");
        EXPECT_EQ(plan.connect, c.connect) << ::testing::PrintToString(c.sources) << " " << c.filter;
        EXPECT_EQ(plan.drop, c.drop) << ::testing::PrintToString(c.sources) << " " << c.filter;
    }
}

// A source list that changes while the connector runs.
class ChangingSources {
public:
    // The test thread changes the list while the connector may be reading it, hence the lock here
    // and in the functions Access hands out.
    void Set(std::vector<std::string> s) {
        std::lock_guard<std::mutex> lock(mutex_);
        sources_ = std::move(s);
    }
    // The three functions list the sources, connect one and drop one. They capture this, so the
    // object has to outlive the connector that holds them.
    MidiSourceAccess Access() {
        return {[this] {
                    std::lock_guard<std::mutex> lock(mutex_);
                    return sources_;
                },
                [this](const std::string& s) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // The attempt is recorded before the outcome is decided, so refused connects
                    // are counted too.
                    connects_.push_back(s);
                    return s.find("refuses") == std::string::npos;
                },
                [this](const std::string& s) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    drops_.push_back(s);
                }};
    }
    // Returns a copy made under the lock, which the test can search while the connector goes on
    // recording.
    std::vector<std::string> Connects() {
        std::lock_guard<std::mutex> lock(mutex_);
        return connects_;
    }
    std::vector<std::string> Drops() {
        std::lock_guard<std::mutex> lock(mutex_);
        return drops_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> sources_, connects_, drops_;
};

bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

TEST(MidiConnector, ConnectsAtOnceThenFollowsSourcesThatComeAndGo) {
    ChangingSources sources;
    const std::string a = "Keys A:Keys A MIDI 1 20:0", b = "Keys B:Keys B MIDI 1 24:0",
                      bad = "It refuses:It refuses 30:0";
    sources.Set({a, bad});
    // The list and its mutex are declared before the connector, so they are still alive while its
    // callback can run.
    std::vector<std::string> told;
    std::mutex toldMutex;
    MidiConnector connector(sources.Access(), "", "kavrilon",
                            [&](const std::string& s) {
                                std::lock_guard<std::mutex> lock(toldMutex);
                                told.push_back(s);
                            },
                            10);
    // The first look is made before the constructor returns.
    EXPECT_EQ(connector.Connected(), std::vector<std::string>{a});
    sources.Set({a, b, bad});
    EXPECT_TRUE(WaitUntil([&] { return connector.Connected().size() == 2; }));
    EXPECT_EQ(connector.Connected(), (std::vector<std::string>{a, b}));
    sources.Set({b, bad});
    // Waits for the exact list, not its size, so the test goes on only once a is gone and b is
    // still there.
    EXPECT_TRUE(WaitUntil([&] { return connector.Connected() == std::vector<std::string>{b}; }));
    EXPECT_EQ(sources.Drops(), std::vector<std::string>{a});
    // A source that refuses is tried again on later looks, and never reported.
    EXPECT_TRUE(WaitUntil([&] {
        const auto c = sources.Connects();
        // The first look accounts for one attempt, so three prove that the refused source was
        // tried again at least twice.
        return std::count(c.begin(), c.end(), bad) >= 3;
    }));
    // The callback writes told under this mutex. Being declared after the connector, the lock is
    // released before the connector is destroyed.
    std::lock_guard<std::mutex> lock(toldMutex);
    // Each source is reported once, when it connects; dropping a adds no entry.
    EXPECT_EQ(told, (std::vector<std::string>{a, b}));
}

// The candidates are worked out from the path's text, the one beside the executable first. For the
// build directory only that first entry is checked, so the test leaves any further ones open.
TEST(LiveModule, IsFoundBesideTheExecutableOrInLibAboveItsBin) {
    EXPECT_EQ(LiveModuleCandidates("/usr/local/bin/kavrilon"),
              (std::vector<std::string>{"/usr/local/bin/kavrilon-live.so", "/usr/local/lib/kavrilon/kavrilon-live.so"}));
    EXPECT_EQ(LiveModuleCandidates("/home/u/kv/build/kavrilon")[0], "/home/u/kv/build/kavrilon-live.so");
}

// Opening an input takes a sink, but this test looks only at ports and connections, so incoming
// messages are discarded.
class Silent : public MidiSink {
public:
    void Midi(const std::uint8_t*, std::size_t) override {}
};

// The module's sequencer client, where there is a sequencer.
TEST(AlsaMidiInput, OpensAPortNamedAfterTheProgramWhereASequencerExists) {
    std::string error;
    LiveBackend* backend = OpenLiveBackend(error);
    // Stops the test here, since backend is dereferenced below.
    ASSERT_NE(backend, nullptr) << error;
    Silent sink;
    // Opening is tried before the device is checked, so a machine without a sequencer still tests
    // the failure and its message.
    auto input = backend->OpenAlsaMidi("kavrilon", sink, error);
    // Both read and write access are asked for: a sequencer the user may not open counts as none.
    if (::access("/dev/snd/seq", R_OK | W_OK) != 0) {
        // Without one, opening fails with the program's one line of reason.
        EXPECT_EQ(input, nullptr);
        EXPECT_NE(error.find("no ALSA sequencer"), std::string::npos) << error;
        // Skipping returns from the test, so what follows runs only where the port could be
        // expected to open.
        GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine: the port names and connection rules "
                        "were checked above, opening the port and connecting real sources were not";
    }
    ASSERT_NE(input, nullptr) << error;
    // The list may be empty on a machine with no sources, and then the loop checks nothing.
    for (const std::string& s : input->Sources()) {
        EXPECT_NE(ParseMidiPortName(s).client, "") << s;
        // The program's own port is an input: it is never among the sources.
        EXPECT_FALSE(MidiSourceWanted(s, "", "kavrilon") && ParseMidiPortName(s).client == "kavrilon") << s;
    }
    // A fresh string, so the reason found in it can only come from this Connect. The name is well
    // formed, which leaves the absent client as the cause of the failure.
    std::string why;
    EXPECT_FALSE(input->Connect("No Such Client:No Such Port 99:0", why));
    EXPECT_NE(why, "");
}

}  // namespace
