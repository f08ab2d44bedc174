#include "shell/command_line_render.h"

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "params/settings.h"
#include "platform/files.h"

namespace {

void ApplyNote(int note) {
    if (note != 0) gParams.Note = static_cast<std::uint8_t>(note);
    UpdateNoteFrequency();
}

// Explains a failed load when the argument was cut to 50 characters.
std::string LoadFailure(const CommandLine& cl, const std::string& name) {
    std::string line = name + ": cannot load parameter file";
    if (!cl.cut.empty() && cl.cut.front().compare(0, kArgumentLength, cl.arg[0]) == 0) {
        line += " (the argument was cut to 50 characters)";
    }
    return line;
}

void Render(const std::string& output, const RenderFunction& render, bool& abort,
            RenderReport& report) {
    const std::string error = render(output, abort);
    if (error.empty()) {
        ++report.rendered;
    } else {
        report.failures.push_back(output + ": " + error);
    }
}

}  // namespace

RenderReport RenderSingle(const CommandLine& cl, int note, const RenderFunction& render) {
    RenderReport report;
    const std::string& file1 = cl.arg[0];
    if (!LoadParams(file1) && !LoadParams(file1 + ".kvx")) {
        report.failures.push_back(LoadFailure(cl, file1));
        return report;
    }
    ApplyNote(note);
    bool abort = false;
    Render(SingleOutputName(cl.wholeSecond, gSettings.WavOutput != 0), render, abort, report);
    report.aborted = abort;
    return report;
}

RenderReport RenderBatch(const CommandLine& cl, int note, const RenderFunction& render) {
    RenderReport report;
    if (cl.count >= 2) MakeDirectory(cl.arg[1]);  // failure (it exists, say) is ignored
    const std::string outDir = BatchOutputDirectory(cl.count >= 2 ? cl.arg[1] : "");
    const std::string pattern = NormalizeSeparators(cl.arg[0]);
    const std::string patternDir = DirectoryPart(pattern);
    const std::vector<std::string> matches = FindMatches(pattern);
    if (matches.empty()) report.failures.push_back(cl.arg[0] + ": no files match");
    for (const std::string& name : matches) {
        bool abort = false;
        if (!LoadParams(patternDir + name)) {
            report.failures.push_back(patternDir + name + ": cannot load parameter file");
            continue;
        }
        ApplyNote(note);
        Render(outDir + DropExtension(name) + SampleExtension(gSettings.WavOutput != 0), render, abort, report);
        if (abort) {
            report.aborted = true;
            break;
        }
    }
    return report;
}
