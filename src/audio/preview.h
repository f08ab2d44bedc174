// Previews: render the current voice alone, or the whole instrument, into a
// temporary sample file and play it once.
#pragma once

#include <functional>
#include <string>

#include "params/instrument_params.h"
#include "synth/build_types.h"

// Polled once per pass of a preview's wait: reads a pending key, if any, and
// returns true when it was Esc. It also paces the wait (the keyboard's
// polling idles about a millisecond when nothing happens).
using PreviewKeyCheck = std::function<bool()>;

// The keyboard's check: a waiting key is read; other keys are ignored. A
// close request of the window counts as Esc.
bool EscFromKeyboard();

// "$preview.tmp" in the private temporary directory.
std::string PreviewFilePath();

// The voice alone: global effects (flanger, smoothing, band width,
// resonance) off, every other voice's harmonics 1..HarmonicCount and their
// phases 0, global tremolo and vibrato depth, glissando and envelope off.
void IsolateVoice(InstrumentParams& p, int voice);

// Plays a rendered file and waits until it has been played, no preview file
// is open, or the check saw Esc; then stops playback.
void PlayPreview(const std::string& path, const PreviewKeyCheck& escPressed);

// Renders voice (1..32) alone, without the global effects and modulations,
// and plays it. The voice is rendered from a copy: the parameter set is not
// changed.
BuildResult VoicePreview(int voice, BuildProgress& progress, const PreviewKeyCheck& escPressed = EscFromKeyboard);

// Renders and plays the whole instrument; the parameter set is not changed.
BuildResult InstrumentPreview(BuildProgress& progress, const PreviewKeyCheck& escPressed = EscFromKeyboard);
