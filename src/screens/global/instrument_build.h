// The build of the make-instrument screen: the recovery copies of the
// parameter set, one sample file per selected key, and the SFZ file that maps
// a multi-key build onto a sampler's keyboard.
#pragma once

#include <string>
#include <vector>

#include "synth/build_instrument.h"

// The file of one key: the name as typed, then the key number when several
// keys are built, then ".wav" or ".smp".
std::string KeyFileName(const std::string& name, int key, bool severalKeys, bool wavOutput);

// "$recover.bak" and "$recover.b$$" in the state directory.
std::string RecoveryCopyPath();
std::string OlderRecoveryCopyPath();
// Moves an existing "$recover.bak" over "$recover.b$$" (a failure keeps both
// as they were), then saves the parameter set as "$recover.bak".
void KeepRecoveryCopy();

struct KeysBuildOutcome {
    std::vector<int> rendered;  // keys whose file was built in full, ascending
    bool cancelled = false;     // the user stopped the run
    bool lastFailed = false;    // the last build reported an error
    std::string message;        // the driver's error of the last build
};

// Builds every key (ascending) into its file (a build of several keys makes
// the name's directory when it is missing), each build told how many keys
// remain from it upwards; stops when the user cancels. The note of the last
// key built stays the current note. progress shows each build.
KeysBuildOutcome BuildKeys(const std::string& name, const std::vector<int>& keys, BuildProgress& progress);

// name + ".sfz" beside the samples of a build of several keys into ".wav"
// files, mapping the keys built in full; nothing for a single key, ".smp"
// output (it has no rate) or no key built. "" when it was written or not
// needed, else why not: it cannot be written, or the samples' names hold
// what an SFZ file cannot (the samples stay).
std::string WriteKeysSfz(const std::string& name, const std::vector<int>& rendered, bool several, bool wavOutput);
