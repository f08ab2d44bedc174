// The make-instrument screen: the global envelope, glissando, vibrato and tremolo, the sound length, the piano keyboard and the build of one or more notes.
#pragma once

// Runs the screen until the user leaves it; the caller redraws afterwards.
void MakeInstrumentScreen();
