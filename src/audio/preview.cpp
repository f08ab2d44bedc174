#include "audio/preview.h"

#include "audio/sound_driver.h"
#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "synth/build_instrument.h"

namespace {

// Renders p at the current note into the preview file, header off.
BuildResult RenderPreview(const InstrumentParams& p, BuildProgress& progress) {
    UpdateNoteFrequency();
    BuildSettings settings = BuildSettingsFrom(gSettings, gNoteFrequency);
    settings.WavOutput = false;
    // A render that cannot create its file must not play an older one.
    RemoveFile(PreviewFilePath());
    return BuildInstrument(p, settings, PreviewFilePath(), 1, progress);
}

// Renders p, plays the file once and removes it.
BuildResult RenderAndPlay(const InstrumentParams& p, BuildProgress& progress,
                          const PreviewKeyCheck& escPressed) {
    StopPlayback();
    const BuildResult result = RenderPreview(p, progress);
    PlayPreview(PreviewFilePath(), escPressed);
    RemoveFile(PreviewFilePath());
    return result;
}

// The preview has ended when the whole file was played or none is open.
bool PreviewDone() {
    const SoundCardStatus s = CurrentSoundCardStatus();
    return s.previewEnded || !s.previewOpen;
}

}  // namespace

void IsolateVoice(InstrumentParams& p, int voice) {
    p.FlangerParams[FlangerBytes::kOn] = 0;
    p.SmoothingParams[SmoothingBytes::kOn] = 0;
    p.BandWidthParams[BandWidthBytes::kOn] = 0;
    p.ResonanceParams[ResonanceBytes::kOn] = 0;
    const int harmonics = HarmonicLimit(p);
    for (int v = 1; v <= kMaxVoices; ++v) {
        if (v == voice) continue;
        for (int k = 0; k < harmonics; ++k) {
            p.Harmonics[v - 1][k] = 0;
            p.Phases[v - 1][k] = 0;
        }
    }
    p.GlobalTremolo[TremoloBytes::kDepth] = 0;
    p.GlobalGlissando[GlissandoBytes::kAmount] = 0;
    p.GlobalVibrato[VibratoBytes::kDepth] = 0;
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

void PlayPreview(const std::string& path, const PreviewKeyCheck& escPressed) {
    StartPreview(path);
    while (!escPressed() && !PreviewDone()) {
        // The key check paces the wait; the device plays meanwhile.
    }
    StopPlayback();
}

BuildResult VoicePreview(int voice, BuildProgress& progress, const PreviewKeyCheck& escPressed) {
    // The voice is rendered from a copy, so the parameter set is never changed.
    InstrumentParams alone = gParams;
    IsolateVoice(alone, voice);
    return RenderAndPlay(alone, progress, escPressed);
}

BuildResult InstrumentPreview(BuildProgress& progress, const PreviewKeyCheck& escPressed) {
    return RenderAndPlay(gParams, progress, escPressed);
}
