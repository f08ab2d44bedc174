/*
 * Decides by name alone which MIDI sources to connect and which to forget. PlanMidiConnections
 * compares the present sources with the connected ones and asks MidiSourceWanted about the new
 * ones.
 */
#include "audio/midi_ports.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// "14:0": digits, a colon, digits.
bool IsAddress(const std::string& s) {
    const std::size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == s.size()) return false;
    // A second colon fails the digit test too, so "1:2:3" is no address.
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != colon && !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

bool Contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

MidiPortName ParseMidiPortName(const std::string& name) {
    MidiPortName n;
    std::string rest = name;
    // Searched from the end, as client and port names may hold spaces: "Midi Through:Midi Through
    // Port-0 14:0" gives "Midi Through", "Midi Through Port-0" and "14:0". Without a colon the
    // whole rest is the client.
    const std::size_t space = rest.rfind(' ');
    if (space != std::string::npos && IsAddress(rest.substr(space + 1))) {
        n.address = rest.substr(space + 1);
        rest.erase(space);
    }
    const std::size_t colon = rest.find(':');
    n.client = rest.substr(0, colon);
    n.port = colon == std::string::npos ? "" : rest.substr(colon + 1);
    return n;
}

bool MidiSwitchedOff(const std::string& filter) { return Lower(filter) == "none"; }

bool MidiSourceWanted(const std::string& source, const std::string& filter, const std::string& ownClient) {
    if (MidiSwitchedOff(filter)) return false;
    const MidiPortName n = ParseMidiPortName(source);
    // Comes before the filter, so even a filter that matches the program's own name cannot connect
    // it to itself.
    if (n.client == ownClient) return false;
    // Matches the full name, address included, so "20:0" works as a filter.
    if (!filter.empty()) return Lower(source).find(Lower(filter)) != std::string::npos;
    return n.client != "Midi Through" && n.client != "System";
}

MidiConnectionPlan PlanMidiConnections(const std::vector<std::string>& sources,
                                       const std::vector<std::string>& connected, const std::string& filter,
                                       const std::string& ownClient) {
    MidiConnectionPlan plan;
    for (const std::string& s : sources)
        if (!Contains(connected, s) && MidiSourceWanted(s, filter, ownClient)) plan.connect.push_back(s);
    // A device that returns at another address has a new name: "X:Y 20:0" is dropped and "X:Y
    // 24:0" is connected if wanted.
    for (const std::string& c : connected)
        if (!Contains(sources, c)) plan.drop.push_back(c);
    return plan;
}
