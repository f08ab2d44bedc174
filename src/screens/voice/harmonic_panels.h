// The two bar panels of the voice editor: amplitudes (rows 39..201) and
// phases (rows 205..300), one column per harmonic.
#pragma once

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

// Value-to-pixel rules of the bar heads.
int AmplitudeHeadOffset(int amplitude);   // 0 (top) for 255 .. 127 for 0
int AmplitudeForHeadOffset(int offset);   // offset 0..127
int PhaseHeadOffset(int phase);           // 1 for 127, 30 for 0, 60 for -128
int PhaseForHeadOffset(int offset);       // offset 0..60; both ends give -128

// Column of harmonic k.
int HarmonicColumn(const BarGeometry& bars, int k);

// Both panels complete: inside, bars, heads, digits, frame and title.
void DrawHarmonicPanel(const VoiceEditorState& state);
void DrawPhasePanel(const VoiceEditorState& state);

// Parts of the panels the edit modes redraw on their own.
void ClearHarmonicPanelInside(const VoiceEditorState& state);
void ClearPhasePanelInside(const VoiceEditorState& state);
void DrawHarmonicDigits(const VoiceEditorState& state);
void DrawPhaseDigits(const VoiceEditorState& state);
void DrawPhaseCentreDots(const VoiceEditorState& state);

// A head of harmonic k at its offset: the old head at oldOffset is erased,
// the bar line redrawn and the new head drawn in the colour.
void MoveAmplitudeHead(const VoiceEditorState& state, int k, int oldOffset, int offset, int colour);
void MovePhaseHead(const VoiceEditorState& state, int k, int oldOffset, int offset, int colour);

// Drags over the panels, offered the pointer while a button is down. They
// store what the pointer sets and redraw the heads; true means the waveform
// has to be recomputed now (REALTIME on, or the drag ended).
bool AmplitudeDrag(VoiceEditorState& state, PointerState pointer);
bool PhaseDrag(VoiceEditorState& state, PointerState pointer);
