#include "shell/command_line_render.h"

#include "params/note.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/files.h"
#include "shell/key_list.h"
#include "synth/current_build_settings.h"

namespace {

// Explains a failed load when the argument was cut to 50 characters.
std::string LoadFailure(const CommandLine& cl, const std::string& name) {
    std::string line = name + ": cannot load parameter file";
    if (!cl.cut.empty() && cl.cut.front().compare(0, kArgumentLength, cl.arg[0]) == 0) {
        line += " (the argument was cut to 50 characters)";
    }
    return line;
}

// The builds of the parameter set just loaded into gParams: one at `note`
// (0: its own), or one per key.
void AddInstrument(const std::string& base, int note, const std::vector<int>& keys, RenderPlan& plan) {
    const bool wav = gSettings.WavOutput != 0;
    PlannedInstrument instrument{base, InstrumentNameText(gParams), {}};
    const auto loaded = std::make_shared<const InstrumentParams>(gParams);
    const std::vector<int> notes = keys.empty() ? std::vector<int>{note} : keys;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] != 0) gParams.Note = static_cast<std::uint8_t>(notes[i]);
        UpdateNoteFrequency();
        PlannedBuild b;
        b.params = loaded;
        b.settings = CurrentBuildSettings();
        b.output = notes.size() > 1 ? KeyOutputName(base, gParams.Note, wav) : base + SampleExtension(wav);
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

RenderPlan PlanSingle(const CommandLine& cl, int note, const std::vector<int>& keys) {
    RenderPlan plan;
    const std::string& file1 = cl.arg[0];
    if (!LoadParams(file1) && !LoadParams(file1 + ".kvx")) {
        plan.steps.push_back({LoadFailure(cl, file1)});
        return plan;
    }
    AddInstrument(SingleOutputBase(cl.wholeSecond), note, keys, plan);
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
        if (!LoadParams(patternDir + name)) {
            plan.steps.push_back({patternDir + name + ": cannot load parameter file"});
            continue;
        }
        AddInstrument(outDir + DropExtension(name), note, keys, plan);
    }
    return plan;
}
