/*
 * Fans one call out to the glissando, envelope, tremolo and vibrato panels: drawing goes panel by
 * panel, while one pointer reading is offered to nine controls in turn, without stopping when one
 * of them uses it.
 */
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

void ModulationPanels(VoiceEditorState& state, const PointerState& p) {
    GlissandoTimeControl(state, p);
    GlissandoDepthControl(state, p);
    DecayControl(state, p);
    AttackControl(state, p);
    AttackDepthControl(state, p);
    TremoloRateControl(state, p);
    TremoloDepthControl(state, p);
    TremoloPhaseControl(state, p);
    VibratoControl(state, p);
}
