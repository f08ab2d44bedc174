// Which MIDI sources the program connects to: every source there is (the
// through port and the system's own ports excepted), or with --midi-in PORT
// those whose name contains PORT (letter case aside); "none" opens no MIDI.
// The names are RtMidi's for the ALSA sequencer, "client:port 20:0".
#pragma once

#include <string>
#include <vector>

struct MidiPortName {
    std::string client;   // "Midi Through"
    std::string port;     // "Midi Through Port-0"
    std::string address;  // "14:0"; "" when the name carries none
};

MidiPortName ParseMidiPortName(const std::string& name);

// True when the --midi-in value switches MIDI off.
bool MidiSwitchedOff(const std::string& filter);

// Whether the source is connected on its own: filter "" takes every source
// but the through port and the system's, a filter takes the sources whose
// name contains it (the through port too). The program's own ports
// (ownClient) are never taken.
bool MidiSourceWanted(const std::string& source, const std::string& filter, const std::string& ownClient);

struct MidiConnectionPlan {
    std::vector<std::string> connect;  // wanted sources not yet connected
    std::vector<std::string> drop;     // connected sources that are gone
};

// One look at the source list: what to connect and what to forget.
MidiConnectionPlan PlanMidiConnections(const std::vector<std::string>& sources,
                                       const std::vector<std::string>& connected, const std::string& filter,
                                       const std::string& ownClient);
