/*
 * Applies the setup screen's sound choices by storing them in gSettings and then stopping
 * playback, restarting the tone or recomputing its increments; the volume pair converts between a
 * slider position and the mixer register.
 */
#include "audio/setup_reactions.h"

#include <cstdint>

#include "audio/sound_driver.h"
#include "params/settings.h"

bool ChooseSampleRate(int index) {
    if (index == gSettings.SampleRateIndex) return false;
    // Read before StopPlayback, which clears the state this asks about.
    const bool testWasPlaying = CurrentSoundCardStatus().testTone;
    gSettings.SampleRateIndex = static_cast<std::uint8_t>(index);
    gSettings.SampleRate = SampleRateForIndex(index);
    StopPlayback();
    if (testWasPlaying) StartTest();
    return true;
}

bool ChooseSbPort(int choice) {
    if (choice == gSettings.SbPortChoice) return false;
    StopPlayback();
    gSettings.SbPortChoice = static_cast<std::uint8_t>(choice);
    return true;
}

bool ChooseSbIrq(int choice) {
    if (choice == gSettings.SbIrqChoice) return false;
    StopPlayback();
    gSettings.SbIrqChoice = static_cast<std::uint8_t>(choice);
    return true;
}

bool ChooseTestChorus(int choice) {
    if (choice == gSettings.TestChorus) return false;
    gSettings.TestChorus = static_cast<std::uint8_t>(choice);
    RecomputeTestIncrements();
    return true;
}

int VolumeSliderPosition() {
    const int r = MixerRead(kVolumeRegister);
    // Adds both nibbles doubled: 0xCC gives 24 + 24 = 48.
    return 2 * (r % 16) + 2 * (r / 16);
}

void SetVolumeFromSlider(int position) {
    // Times 17 copies the level into both nibbles: 48 / 4 = 12, and 12 * 17 = 0xCC.
    MixerWrite(kVolumeRegister, static_cast<std::uint8_t>((position / 4) * 17));
}
