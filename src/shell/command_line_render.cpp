#include "shell/command_line_render.h"

#include "params/note.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/files.h"
#include "shell/key_list.h"
#include "synth/sfz_file.h"

namespace {

// The line for a failed load: the name and the reason.
std::string LoadFailure(const std::string& name, const std::string& reason) {
    return name + ": cannot load parameter file: " + reason;
}

// The same for file1, saying so when the argument was cut to 50 characters.
std::string FirstFileFailure(const CommandLine& cl, const std::string& name, const std::string& reason) {
    std::string line = LoadFailure(name, reason);
    if (!cl.cut.empty() && cl.cut.front().compare(0, kArgumentLength, cl.arg[0]) == 0) {
        line += " (the argument was cut to 50 characters)";
    }
    return line;
}

// Loads file1, else file1 + ".kvx"; the name loaded, or "" after a failure
// line that gives the reason of the name that exists (of file1 when neither does).
std::string LoadFirstFile(const CommandLine& cl, RenderPlan& plan) {
    const std::string& file1 = cl.arg[0];
    if (LoadParams(file1)) return file1;
    const std::string firstReason = LastFileError();
    const std::string withExtension = file1 + ".kvx";
    if (LoadParams(withExtension)) return withExtension;
    if (!FileExists(file1) && FileExists(withExtension)) {
        plan.steps.push_back({FirstFileFailure(cl, withExtension, LastFileError())});
    } else {
        plan.steps.push_back({FirstFileFailure(cl, file1, firstReason)});
    }
    return "";
}

// The builds of the parameter set just loaded into gParams from input: one
// at `note` (0: its own), or one per key. An output that is the input file
// itself is a failure line instead of a build.
void AddInstrument(const std::string& input, const std::string& base, int note, const std::vector<int>& keys,
                   RenderPlan& plan) {
    const bool wav = gSettings.WavOutput != 0;
    PlannedInstrument instrument{base, InstrumentNameText(gParams), {}};
    const auto loaded = std::make_shared<const InstrumentParams>(gParams);
    const std::vector<int> notes = keys.empty() ? std::vector<int>{note} : keys;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] != 0) gParams.Note = static_cast<std::uint8_t>(notes[i]);
        UpdateNoteFrequency();
        PlannedBuild b;
        b.params = loaded;
        b.settings = BuildSettingsFrom(gSettings, gNoteFrequency);
        b.output = notes.size() > 1 ? KeyOutputName(base, gParams.Note, wav) : base + SampleExtension(wav);
        if (SameFile(input, b.output)) {
            plan.steps.push_back({b.output + ": is the input file itself; nothing rendered"});
            continue;
        }
        b.sample = notes.size() > 1 ? static_cast<int>(notes.size() - i) : 1;
        b.note = gParams.Note;
        b.instrument = plan.instruments.size();
        instrument.builds.push_back(plan.builds.size());
        plan.steps.push_back({"", plan.builds.size()});
        plan.builds.push_back(std::move(b));
    }
    plan.instruments.push_back(std::move(instrument));
}

}  // namespace

InstrumentParams PlannedBuild::ParamsToRender() const {
    InstrumentParams p = *params;
    p.Note = static_cast<std::uint8_t>(note);
    return p;
}

std::string KeyOutputName(const std::string& base, int note, bool wav) {
    return base + std::to_string(KeyNumber(note)) + SampleExtension(wav);
}

std::string SfzNameFailure(const RenderPlan& plan) {
    for (const PlannedBuild& b : plan.builds) {
        const std::string name = NamePart(b.output);
        if (const std::string problem = SfzSampleNameProblem(name); !problem.empty()) {
            return "--sfz: the sample name \"" + name + "\" " + problem + "; nothing rendered";
        }
    }
    return "";
}

void MakeKeyOutputDirectories(const RenderPlan& plan) {
    for (const PlannedInstrument& instrument : plan.instruments) {
        const std::string dir = DirectoryPart(instrument.base);
        if (!dir.empty() && !IsDirectory(dir)) MakeDirectory(dir);
    }
}

RenderPlan PlanSingle(const CommandLine& cl, int note, const std::vector<int>& keys) {
    RenderPlan plan;
    if (NamePart(NormalizeSeparators(cl.wholeSecond)).empty()) {
        plan.steps.push_back({"\"" + cl.wholeSecond + "\": the output name is empty; nothing rendered"});
        return plan;
    }
    const std::string loaded = LoadFirstFile(cl, plan);
    if (loaded.empty()) return plan;
    AddInstrument(loaded, SingleOutputBase(cl.wholeSecond), note, keys, plan);
    return plan;
}

RenderPlan PlanBatch(const CommandLine& cl, int note, const std::vector<int>& keys) {
    RenderPlan plan;
    if (cl.count >= 2) MakeDirectory(cl.arg[1]);  // failure (it exists, say) is ignored
    const std::string outDir = BatchOutputDirectory(cl.count >= 2 ? cl.arg[1] : "");
    const std::string pattern = NormalizeSeparators(cl.arg[0]);
    const std::string patternDir = DirectoryPart(pattern);
    const std::vector<std::string> matches = FindMatches(pattern);
    if (matches.empty()) plan.steps.push_back({cl.arg[0] + ": no files match"});
    for (const std::string& name : matches) {
        const std::string input = patternDir + name;
        if (IsDirectory(input)) continue;  // the output directory among them, say
        if (!LoadParams(input)) {
            plan.steps.push_back({LoadFailure(input, LastFileError())});
            continue;
        }
        AddInstrument(input, outDir + DropExtension(name), note, keys, plan);
    }
    return plan;
}
