// A sound card whose output is captured, with the settings and parameter set
// at their defaults.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "audio/sound_driver.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/settings.h"
#include "platform/sound_device.h"
#include "support/raw_samples.h"

// Each test starts from fresh settings and its own capture device. A test can call Install(false)
// to replace that with an unavailable one.
class CardTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSettings = Settings{};
        ClearAllParams();
        UpdateNoteFrequency();
        Install(true);
        MixerWrite(kVolumeRegister, kStartVolume);
    }
    void TearDown() override {
        // Playback is stopped while the capture device is still installed, before the silent one
        // replaces it.
        StopPlayback();
        InstallSoundDevice(MakeSilentSoundDevice());
    }
    void Install(bool available) {
        auto device = std::make_unique<CaptureSoundDevice>(available);
        // The pointer is taken before the move empties device; capture only borrows it.
        capture = device.get();
        InstallSoundDevice(std::move(device));
    }

    CaptureSoundDevice* capture = nullptr;
};
