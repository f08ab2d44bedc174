/*
 * Asks for names and confirmation, then saves, loads or clears the global parameter set gParams.
 * Saving and loading paint a fresh screen, read their text fields in turn and give up on an empty
 * file name or a refused question before a parameter file is written or read. Clearing only puts
 * up its question.
 */
#include "screens/setup/file_dialogs.h"

#include <algorithm>
#include <cctype>

#include "params/instrument_params.h"
#include "params/param_file.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/message_box.h"
#include "ui/mouse.h"
#include "ui/text_field.h"

namespace {

const std::string kExtension = ".kvx";

void DrawDialogFrame(const std::string& title) {
    HideMouse();
    ClearScreen();
    DrawScreenFrame(9);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetColor(11);
    OutTextXY(260, 8, title);
    DrawFrame(0, 20, 639, 20, 9);
    ShowMouse();
}

// The prompts take the colour in use: the title's 11 for the first, the 10 a
// text field leaves set for the one after a field.
constexpr int kFirstPromptColour = 11;
constexpr int kPromptAfterFieldColour = 10;

void DrawPrompt(int x, int y, const std::string& prompt, int colour) {
    HideMouse();
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(colour);
    OutTextXY(x, y, prompt);
    ShowMouse();
}

bool EndsWithExtension(const std::string& name) {
    // The length test keeps the iterator below from starting before the beginning of a short name.
    if (name.size() < kExtension.size()) return false;
    return std::equal(kExtension.begin(), kExtension.end(), name.end() - static_cast<long>(kExtension.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

// The name typed into a field, as a path (either separator).
std::string TypedPath(const std::string& typed) { return NormalizeSeparators(typed); }

void ReportSaveError() {
    HideMouse();
    SetTextStyle(DefaultFont, HorizDir, 2);
    SetColor(14);
    OutTextXY(5, 205, "Error saving params. - Try again");
    ShowMouse();
    FlushKeyboard();
    if (CloseRequested()) return;  // the queued Esc is gone; nobody would answer
    // A special key arrives as 0 followed by its code, so the second read keeps that code from
    // reaching the next reader.
    if (ReadKey() == 0) ReadKey();
}

}  // namespace

// "song" gives "song.kvx", then "song"; "song.KVX" gives only itself. The list is never empty.
std::vector<std::string> SaveNameCandidates(const std::string& typed) {
    if (EndsWithExtension(typed)) return {typed};
    return {typed + kExtension, typed};
}

void SaveParamsDialog() {
    DrawDialogFrame("Save Params.");
    DrawPrompt(10, 47, "Enter Instr. Name", kFirstPromptColour);
    const std::string name = TextField(120, 50, InstrumentNameText(gParams));
    if (CloseRequested()) return;
    DrawPrompt(10, 97, "Enter File Name", kPromptAfterFieldColour);
    const std::string file = TypedPath(TextField(120, 100, ""));
    if (CloseRequested()) return;

    // Both names are checked because the save loop may write to either.
    if (FileExists(file) || FileExists(file + kExtension)) {
        if (!ConfirmBox(120, "Overwrite File ?")) return;
    }
    if (file.empty()) return;

    // The name is stored only after the last question, so leaving the dialog earlier keeps the old
    // one.
    SetInstrumentName(gParams, name);
    for (const std::string& candidate : SaveNameCandidates(file)) {
        // The first success ends the dialog; the error appears only when every candidate has
        // failed.
        if (SaveParams(candidate)) return;
    }
    ReportSaveError();
}

void LoadParamsDialog() {
    DrawDialogFrame("Load Params.");
    DrawPrompt(10, 47, "Enter File Name", kFirstPromptColour);
    const std::string file = TypedPath(TextField(120, 50, ""));
    if (file.empty()) return;
    if (!ConfirmBox(100, "Load params.?")) return;
    // The extension is added even to a name that already has it: "song.kvx" is tried as
    // "song.kvx.kvx" first, then as typed.
    if (!LoadParams(file + kExtension)) LoadParams(file);
}

void ClearParamsDialog() {
    if (ConfirmBox(180, "Clear all params. ?")) ClearAllParams();
}
