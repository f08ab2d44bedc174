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
std::string LoadFirstFile(const CommandLine& cl, RenderReport& report) {
    const std::string& file1 = cl.arg[0];
    if (LoadParams(file1)) return file1;
    const std::string firstReason = LastFileError();
    const std::string withExtension = file1 + ".kvx";
    if (LoadParams(withExtension)) return withExtension;
    if (!FileExists(file1) && FileExists(withExtension)) {
        report.failures.push_back(FirstFileFailure(cl, withExtension, LastFileError()));
    } else {
        report.failures.push_back(FirstFileFailure(cl, file1, firstReason));
    }
    return "";
}

void Render(const std::string& input, const std::string& output, const RenderFunction& render, bool& abort,
            RenderReport& report) {
    if (SameFile(input, output)) {
        report.failures.push_back(output + ": is the input file itself; nothing rendered");
        return;
    }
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
    if (NamePart(NormalizeSeparators(cl.wholeSecond)).empty()) {
        report.failures.push_back("\"" + cl.wholeSecond + "\": the output name is empty; nothing rendered");
        return report;
    }
    const std::string loaded = LoadFirstFile(cl, report);
    if (loaded.empty()) return report;
    ApplyNote(note);
    bool abort = false;
    Render(loaded, SingleOutputName(cl.wholeSecond, gSettings.WavOutput != 0), render, abort, report);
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
        const std::string input = patternDir + name;
        if (IsDirectory(input)) continue;  // the output directory among them, say
        bool abort = false;
        if (!LoadParams(input)) {
            report.failures.push_back(LoadFailure(input, LastFileError()));
            continue;
        }
        ApplyNote(note);
        Render(input, outDir + DropExtension(name) + SampleExtension(gSettings.WavOutput != 0), render, abort,
               report);
        if (abort) {
            report.aborted = true;
            break;
        }
    }
    return report;
}
