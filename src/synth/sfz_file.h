// The SFZ file of a multisample: one region per rendered key, naming the
// sample files that lie beside it.
#pragma once

#include <string>
#include <vector>

#include "synth/key_zones.h"

// The file's text: a comment with the instrument's name, then a region per
// key with its sample (the file's name without directory), key range and
// pitch_keycenter. Keys ascending.
std::string SfzText(const std::string& instrumentName, const std::vector<RenderedKey>& keys);

// Why a sample file's name (without directory) cannot stand in an SFZ
// file, which has no quoting: "=" would start another opcode, "<" or ">" a
// header, a control character end the line. "" when it can, else the
// reason, e.g. `holds "=", which SFZ cannot hold in a name`.
std::string SfzSampleNameProblem(const std::string& fileName);

// Writes the text to path through a temporary file renamed over it; false
// when it cannot be written (a previous file stays as it was).
bool WriteSfzFile(const std::string& path, const std::string& instrumentName,
                  const std::vector<RenderedKey>& keys);
