#include "audio/preview.h"

#include <cstring>

#include "audio/sound_driver.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_file.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "synth/current_build_settings.h"

namespace {

// Renders gParams at the current note into the preview file, header off.
BuildResult RenderPreview(BuildProgress& progress) {
    UpdateNoteFrequency();
    BuildSettings settings = CurrentBuildSettings();
    settings.WavOutput = false;
    // A render that cannot create its file must not play an older one.
    RemoveFile(PreviewFilePath());
    return BuildInstrument(gParams, settings, PreviewFilePath(), 1, progress);
}

// The preview has ended when the whole file was played or none is open.
bool PreviewDone() {
    const SoundCardStatus s = CurrentSoundCardStatus();
    return s.previewEnded || !s.previewOpen;
}

}  // namespace

void IsolateVoice(InstrumentParams& p, int voice) {
    p.FlangerParams[0] = 0;
    p.SmoothingParams[0] = 0;
    p.BandWidthParams[0] = 0;
    p.ResonanceParams[0] = 0;
    const int harmonics = HarmonicLimit(p);
    for (int v = 1; v <= kMaxVoices; ++v) {
        if (v == voice) continue;
        for (int k = 0; k < harmonics; ++k) {
            p.Harmonics[v - 1][k] = 0;
            p.Phases[v - 1][k] = 0;
        }
    }
    p.GlobalTremolo[1] = 0;
    p.GlobalGlissando[0] = 0;
    p.GlobalVibrato[1] = 0;
    p.GlobalDecay = 0;
    p.GlobalAttack = 0;
    p.GlobalAttackDepth = 0;
}

bool EscFromKeyboard() {
    const bool keyWaiting = KeyPressed();  // pumps the display's events
    // A close request ends the wait as Esc does, also when the build already
    // took the Esc it queued; an Esc still queued is left for the screen, so
    // that it leaves as well.
    if (CloseRequested()) return true;
    return keyWaiting && ReadKey() == kKeyEsc;
}

std::string PreviewFilePath() { return TempDir() + "$preview.tmp"; }

std::string PreviewBackupPath() { return TempDir() + "$prwbak.tmp"; }

void PlayPreview(const std::string& path, const PreviewKeyCheck& escPressed) {
    StartPreview(path);
    while (!escPressed() && !PreviewDone()) {
        // The key check paces the wait; the device plays meanwhile.
    }
    StopPlayback();
}

PreviewResult VoicePreview(int voice, BuildProgress& progress, const PreviewKeyCheck& escPressed) {
    StopPlayback();
    PreviewResult result;
    // The file keeps the set in its tidy form; the copy in memory keeps every
    // byte and stands in when the file cannot be written or read back.
    const InstrumentParams before = gParams;
    const bool backedUp = SaveParams(PreviewBackupPath());
    result.backupInMemory = !backedUp;

    IsolateVoice(gParams, voice);
    result.build = RenderPreview(progress);
    PlayPreview(PreviewFilePath(), escPressed);

    const bool restored = backedUp && LoadParams(PreviewBackupPath());
    if (!restored || std::memcmp(&gParams, &before, sizeof before) != 0) {
        gParams = before;
        SetVoiceGridFromCount();
        UpdateNoteFrequency();
    }
    RemoveFile(PreviewBackupPath());
    RemoveFile(PreviewFilePath());
    return result;
}

PreviewResult InstrumentPreview(BuildProgress& progress, const PreviewKeyCheck& escPressed) {
    StopPlayback();
    PreviewResult result;
    result.build = RenderPreview(progress);
    PlayPreview(PreviewFilePath(), escPressed);
    RemoveFile(PreviewFilePath());
    return result;
}
