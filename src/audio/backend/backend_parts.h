// The three parts of the live backend module.
#pragma once

#include "audio/live_backend.h"

// Each opener returns null with the reason in error when it fails. The sink, process or source is
// held by reference and must outlive the result.
std::unique_ptr<AlsaMidiInput> OpenRtAlsaMidi(const std::string& clientName, MidiSink& sink, std::string& error);
std::unique_ptr<JackClient> OpenJackClient(const std::string& clientName, JackProcess& process, std::string& error);
std::unique_ptr<AlsaPcmOutput> OpenAlsaPcmOutput(const std::string& device, int rate, std::size_t periodFrames,
                                                 PcmSource& source, std::string& error);
