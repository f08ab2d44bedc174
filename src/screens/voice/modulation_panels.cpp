#include "screens/voice/modulation_panels.h"

#include "screens/voice/envelope_panel.h"
#include "screens/voice/glissando_panel.h"
#include "screens/voice/tremolo_panel.h"
#include "screens/voice/vibrato_panel.h"

void DrawModulationPanels(VoiceEditorState& state) {
    DrawGlissandoPanel(state);
    DrawEnvelopePanel(state);
    DrawTremoloPanel(state);
    DrawVibratoPanel(state);
}

void ModulationPanels(VoiceEditorState& state, int x, int y) {
    GlissandoTimeControl(state, x, y);
    GlissandoDepthControl(state, x, y);
    DecayControl(state, x, y);
    AttackControl(state, x, y);
    AttackDepthControl(state, x, y);
    TremoloRateControl(state, x, y);
    TremoloDepthControl(state, x, y);
    TremoloPhaseControl(state, x, y);
    VibratoControl(state, x, y);
}
