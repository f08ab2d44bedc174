// What the setup screen's sound choices do to the card. Each returns false
// when the choice was already selected, in which case nothing happens.
#pragma once

// A new sampling rate (table entry 1..10): playback stops, and a test tone
// that was playing starts again at the new rate.
bool ChooseSampleRate(int index);
// A new port or interrupt line (choices 1..5): playback stops; the new
// value is used from the next start.
bool ChooseSbPort(int choice);
bool ChooseSbIrq(int choice);
// A new test chorus (1..4): both increments change at once, without a restart.
bool ChooseTestChorus(int choice);

// The "Vol." slider: its position from mixer register 4, and the register
// from a position (the same level for left and right).
int VolumeSliderPosition();
void SetVolumeFromSlider(int position);
