// The envelope panel: decay, attack and the depth of a double attack, with
// the envelope drawn over 7 s (single attack) or 0.2 s (double attack).
#pragma once

#include <cstdint>

#include "platform/pointer.h"
#include "screens/voice/editor_state.h"

// The envelope at display column a (0..250) of the graph.
double EnvelopeGraphValue(int a, std::uint16_t decay, std::uint16_t attack, std::uint16_t attackDepth);
// The stored word of the decay or attack control for a pointer offset 0..249.
std::uint16_t EnvelopeWordForOffset(int offset);
// The attack depth for a pointer offset 0..124.
std::uint16_t AttackDepthForOffset(int offset);
// The attack depth in percent as the panel shows it.
int AttackDepthPercent(std::uint16_t attackDepth);

void DrawEnvelopePanel(const VoiceEditorState& state);
void DecayControl(const VoiceEditorState& state, const PointerState& p);
void AttackControl(const VoiceEditorState& state, const PointerState& p);
void AttackDepthControl(const VoiceEditorState& state, const PointerState& p);
