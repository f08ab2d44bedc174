/*
 * Takes a snapshot of the global settings and note frequency, so changing those globals afterwards
 * does not alter a BuildSettings already returned.
 */
#include "synth/current_build_settings.h"

#include "params/note.h"
#include "params/settings.h"

BuildSettings CurrentBuildSettings() {
    BuildSettings s;
    s.SampleRateIndex = gSettings.SampleRateIndex;
    s.HighQuality = gSettings.HighQuality != 0;
    s.WavOutput = gSettings.WavOutput != 0;
    s.ConstDuration = gSettings.ConstDuration != 0;
    s.UseFlats = gSettings.UseFlats != 0;
    s.NoteFrequency = gNoteFrequency;
    return s;
}
