// The voice editor: the harmonic and phase panels, the waveform, the wave
// shapes, the modulation panels and the edit operations of one voice.
#pragma once

// Edits voice CurrentVoice (set to 1 first when it is not a voice) and
// returns the next code: the previous or next voice, or 0 when left.
int VoiceEditor();
