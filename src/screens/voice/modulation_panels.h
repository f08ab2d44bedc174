// The four modulation panels of the voice editor: glissando, envelope,
// tremolo and vibrato. Each control writes its byte or word of the voice at
// once; none changes the editor's waveform.
#pragma once

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

void DrawModulationPanels(VoiceEditorState& state);
// Offers the pointer to every control, in the editor's fixed order.
void ModulationPanels(VoiceEditorState& state, const PointerState& p);
