// The make-instrument screen's panels of the whole instrument's envelope,
// glissando, vibrato and tremolo: drawing and the sliders of each.
#pragma once

#include <string>

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

// Height (0..30) of the envelope curve at column q (0..250 for 7 s).
int GlobalEnvelopeHeight(int q);

void DrawGlobalEnvelopePanel();
// Redraws the curve alone (the note or the "Depends on freq." flag changed).
void DrawGlobalEnvelopeCurve();
// The attack, attack-depth and decay sliders.
void GlobalEnvelopeControls(const PointerState& p);

void DrawGlobalGlissandoPanel(GlissandoMemory& memory);
// The duration and the amount slider.
void GlobalGlissandoControls(GlissandoMemory& memory, const PointerState& p);

void DrawGlobalVibratoPanel();
void GlobalVibratoControls(const PointerState& p);

// The tremolo's rate text as drawn: " Hz" with the duration 0, else four
// times the rate and "Hz".
std::string GlobalTremoloRateText();

// drawnRateText is the rate text on the screen, erased before a new one.
void DrawGlobalTremoloPanel(std::string& drawnRateText);
// The depth, rate and duration sliders.
void GlobalTremoloControls(std::string& drawnRateText, const PointerState& p);
