// Taking a voice's harmonics from a stretch of a raw sample file.
#pragma once

// Opens the screen for voice v; bank 0 fills the voice's own harmonics,
// bank 1 its modulator harmonics.
void TakeSample(int voice, int bank);

// Forgets the file name, the sample format, the position and the markers the
// screen keeps between visits, as at program start.
void ResetTakeSample();
