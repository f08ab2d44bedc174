// The voice editor: the harmonic and phase panels, the waveform, the wave
// shapes, the modulation panels and the edit operations of one voice.
#pragma once

#include "screens/voice/editor_state.h"
#include "ui/preview_toggle.h"

// What differs between the editor of a voice's own harmonics and the editor
// of its modulator bank: the bank, the title, the help topic, the Exit
// button's and the "Preview" toggle's places. The carrier editor has the
// push buttons, the modulation panels, the "Filter"/"Setup" and "Transf. "
// buttons, voice stepping and the full-screen view; the modulator editor
// has none of them. The carrier editor's "Transf. " button opens the screen
// given here (the transform screen, which opens the modulator editor in
// turn; so this file does not know it).
struct VoiceEditorConfig {
    EditedBank bank;
    const char* title;
    int helpTopic;
    int exitX, exitY;
    PreviewToggleSpec preview;
    void (*openTransform)(int voice) = nullptr;
};
extern const VoiceEditorConfig kModulatorEditor;

// Edits the bank of voice CurrentVoice (set to 1 first when it is not a
// voice; MarkedVoice cleared) and returns the next code: the previous or
// next voice, or 0 when left.
int RunVoiceEditor(const VoiceEditorConfig& config);
