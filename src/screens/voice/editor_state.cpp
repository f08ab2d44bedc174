/*
 * Points the editor state at one voice's harmonics inside the parameters, so edits through the
 * bank change the instrument itself, and clears what the last voice left behind.
 */
#include "screens/voice/editor_state.h"

HarmonicBank CarrierBank(InstrumentParams& p, int voice) {
    const int v = voice - 1;
    return {p.Harmonics[v], p.Phases[v], &p.VoiceShape[v], &p.VoiceShapeParam[v]};
}

HarmonicBank ModulatorBank(InstrumentParams& p, int voice) {
    const int v = voice - 1;
    return {p.ModHarmonics[v], p.ModPhases[v], &p.ModShape[v], &p.ModShapeParam[v]};
}

// The spacing shrinks as the count grows, so the row stays about as wide: 16 x 20 = 320, 48 x 7 =
// 336. Any other count gets the narrowest bars.
BarGeometry BarGeometryFor(int harmonicCount) {
    switch (harmonicCount) {
        case 16: return {20, 8};
        case 32: return {10, 3};
        case 48: return {7, 2};
        default: return {5, 1};
    }
}

void ResetEditorState(VoiceEditorState& state, int voice, EditedBank edited) {
    state.voice = voice;
    state.edited = edited;
    state.bank = edited == EditedBank::Carrier ? CarrierBank(gParams, voice) : ModulatorBank(gParams, voice);
    state.harmonicCount = HarmonicLimit(gParams);
    state.bars = BarGeometryFor(gParams.HarmonicCount);
    state.editorWave.fill(0);
    state.redrawPending = false;
    state.hot.Reset();
    state.filterHover.Reset();
    state.transformHover.Reset();
    state.glissando.Reset();
}
