/*
 * Copies the configuration by value, any non-zero flag becoming true; Threads and Spare keep their
 * defaults, so the build stays single-threaded unless the caller sets them.
 */
#include "synth/build_types.h"

#include "params/settings.h"

BuildSettings BuildSettingsFrom(const Settings& settings, double noteFrequency) {
    BuildSettings s;
    s.SampleRateIndex = settings.SampleRateIndex;
    s.HighQuality = settings.HighQuality != 0;
    s.WavOutput = settings.WavOutput != 0;
    s.ConstDuration = settings.ConstDuration != 0;
    s.UseFlats = settings.UseFlats != 0;
    s.NoteFrequency = noteFrequency;
    return s;
}
