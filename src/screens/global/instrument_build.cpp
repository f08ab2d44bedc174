/*
 * Builds one sample file per selected key, keeps two generations of the parameter set on disk and
 * maps finished samples in an SFZ file. BuildKeys makes each key the current note, runs the build
 * and collects the keys that finished. WriteKeysSfz takes that list and forms the file names again
 * through KeyFileName, so it needs the same name that BuildKeys was given.
 */
#include "screens/global/instrument_build.h"

#include <cstdio>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "synth/build_types.h"
#include "synth/sfz_file.h"
#include "ui/piano_keyboard.h"

std::string KeyFileName(const std::string& name, int key, bool severalKeys, bool wavOutput) {
    return name + (severalKeys ? std::to_string(key) : "") + (wavOutput ? ".wav" : ".smp");
}

std::string RecoveryCopyPath() { return StateDir() + "$recover.bak"; }

std::string OlderRecoveryCopyPath() { return StateDir() + "$recover.b$$"; }

void KeepRecoveryCopy() {
    // rename() replaces the older copy in one step, or leaves both files.
    if (FileExists(RecoveryCopyPath())) std::rename(RecoveryCopyPath().c_str(), OlderRecoveryCopyPath().c_str());
    SaveParams(RecoveryCopyPath());
}

KeysBuildOutcome BuildKeys(const std::string& name, const std::vector<int>& keys, BuildProgress& progress) {
    KeysBuildOutcome outcome;
    const bool several = keys.size() > 1;
    // A multi-key build makes its directory, as a command-line --keys run does.
    if (const std::string dir = DirectoryPart(name); several && !dir.empty() && !IsDirectory(dir)) MakeDirectory(dir);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int key = keys[i];
        gParams.Note = static_cast<std::uint8_t>(PianoKeyNote(key));
        // Must run before BuildSettingsFrom reads gNoteFrequency, or this key would be built with
        // the previous note's frequency.
        UpdateNoteFrequency();
        const std::string file = KeyFileName(name, key, several, gSettings.WavOutput != 0);
        const int remaining = static_cast<int>(keys.size() - i);
        const BuildResult r = BuildInstrument(gParams, BuildSettingsFrom(gSettings, gNoteFrequency), file, remaining, progress);
        // A failed key does not end the run. The next key overwrites both fields, so an earlier
        // failure shows only as a key absent from rendered.
        outcome.lastFailed = r.error;
        outcome.message = r.message;
        if (!r.error && !r.cancelled) outcome.rendered.push_back(key);
        if (r.cancelled) {
            outcome.cancelled = true;
            break;
        }
    }
    return outcome;
}

std::string WriteKeysSfz(const std::string& name, const std::vector<int>& rendered, bool several, bool wavOutput) {
    // The test uses several, not the count of rendered keys: a run of several keys that finished
    // just one still has the key number in that file's name.
    if (!several || !wavOutput || rendered.empty()) return "";
    std::vector<RenderedKey> keys;
    for (const int key : rendered) keys.push_back({PianoKeyNote(key), KeyFileName(name, key, true, true)});
    if (const std::string problem = SfzSampleNameProblem(NamePart(keys.front().file)); !problem.empty()) {
        return "No SFZ file: the name " + problem;
    }
    if (!WriteSfzFile(name + ".sfz", InstrumentNameText(gParams), keys)) return "cannot write the SFZ file \"" + name + ".sfz\"";
    return "";
}
