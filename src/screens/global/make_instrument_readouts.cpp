/*
 * Formats and draws the readouts for the note, the reference note, the sound length and the
 * voices, and handles the sound length slider. The text functions turn parameters and settings
 * into strings, and the drawing functions place them at fixed screen positions. Values are read
 * from gParams, gSettings and gNoteFrequency at each call, so a caller that changes the note must
 * update gNoteFrequency before redrawing.
 */
#include "screens/global/make_instrument_readouts.h"

#include <algorithm>

#include "params/instrument_params.h"
#include "params/note.h"
#include "params/param_layout.h"
#include "params/settings.h"
#include "params/voice_routines.h"
#include "screens/note_readouts.h"
#include "screens/voice/rate_text.h"
#include "synth/rounding.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {

constexpr int kMaxCutOff = 64;

// The right edge is offset 200 itself, which gives 65535, the largest 16-bit value. The way back
// divides by 65536 and yields 199.997, which rounds to 200 again.
SliderSpec SoundLengthSlider() {
    SliderSpec s;
    s.x0 = 10;
    s.width = 200;
    s.y = 220;
    s.top = 213;
    s.bottom = 227;
    s.left = 10;
    s.right = 210;
    s.thumbHalfHeight = 7;
    s.offColour = 10;
    s.valueAt = [](int offset) { return RoundToInt(offset / 200.0 * 65535.0); };
    s.offsetOf = [](int value) { return RoundToInt(value / 65536.0 * 200.0); };
    return s;
}

const SliderSpec kSoundLengthSlider = SoundLengthSlider();

void DrawSoundLengthReadout() {
    MouseHiddenScope hidden;
    FillBox(214, 216, 260, 228, 1);
    SmallText(210, 216, SoundLengthText(gParams.SoundLength), 11);
}

// The reference note of "Rel. to:" and its frequency.
int ReferenceNote() { return gParams.RelativeTo[RelativeToBytes::kNote]; }

// Voices count from 1, the arrays from 0. Detune moves a two-pixel mark from the centre at 45-46,
// volume one from 104-105: a detune of 2048 gives d = 2 and columns 47-48, a volume of 64 gives w
// = 10 and columns 114-115. Fractions are cut towards zero, so a detune within 1023 either way
// stays on the centre.
void DrawVoiceMarks(int voice, int y, int rows) {
    const int colour = VoiceHasHarmonics(gParams, voice) ? 10 : 2;
    const int d = gParams.VoiceDetune[voice - 1] / 1024;
    const int w = gParams.VoiceVolume[voice - 1] * 40 / 256;
    const int top = rows == 3 ? y - 1 : y;
    const int bottom = rows == 3 ? y + 1 : y;
    LineInColour(13, y, 78, y, 1);
    LineInColour(46, y - 1, 46, y + 1, 9);
    FillBox(45 + d, top, 46 + d, bottom, colour);
    LineInColour(84, y, 125, y, 1);
    LineInColour(105, y - 1, 105, y + 1, 9);
    FillBox(104 + w, top, 105 + w, bottom, colour);
}

}  // namespace

std::string FrequencyReadoutText(double hz) {
    return std::string(hz < 100 ? "  " : " ") + RateText(hz) + " Hz";
}

std::string CutOffText(double sampleRate, double noteFrequency) {
    return CutOffText(NyquistHarmonic(sampleRate, noteFrequency));
}

std::string RelativeToText() {
    const double hz = NoteToFrequency(ReferenceNote());
    const int n = NyquistHarmonic(gSettings.SampleRate, hz);
    const std::string cutOff = n > kMaxCutOff ? " co.>64" : " co.=" + std::to_string(n);
    return FrequencyReadoutText(hz) + " " + NoteText(ReferenceNote(), gSettings.UseFlats != 0) + cutOff;
}

std::string SoundLengthText(int soundLength) {
    const double s = RoundToInt(soundLength / 65535.0 * 25.0 * 100.0) / 100.0;
    // The padding is chosen from the rounded value, so 9.996 s counts as 10 and gets one blank,
    // not two.
    const char* blanks = s < 10 ? "  " : s < 100 ? " " : "";
    return blanks + RateText(s) + " s";
}

void DrawNoteReadout(bool severalKeys) {
    MouseHiddenScope hidden;
    FillBox(39, 370, 174, 381, 0);
    SmallText(39, 369, FrequencyReadoutText(gNoteFrequency), 10);
    // Both boxes cover column 39, so this one has to follow the frequency box and text to keep its
    // right edge.
    FillBox(14, 370, 39, 381, 4);
    SetTextStyle(DefaultFont, HorizDir, 1);
    TextInColour(16, 372, NoteText(gParams.Note, gSettings.UseFlats != 0), 15);
    SmallText(104, 369, CutOffText(gSettings.SampleRate, gNoteFrequency), 3);
    const int frame = severalKeys ? 4 : 9;
    DrawFrame(12, 368, 177, 383, frame);
    DrawFrame(11, 367, 178, 384, frame);
}

void DrawDependsOnFreqLabel() { SmallText(74, 115, "Depends on freq.", gParams.DecayDependsOnFreq != 0 ? 11 : 8); }

void DrawConstDurationLabel() { SmallText(90, 198, "(Const. duration)", gSettings.ConstDuration != 0 ? 11 : 8); }

void DrawRelativeToReadout() {
    MouseHiddenScope hidden;
    const bool on = gParams.RelativeTo[RelativeToBytes::kOn] != 0;
    SmallText(184, 370, "Rel. to:", on ? 11 : 8);
    SmallText(224, 371, RelativeToText(), on ? 12 : 8);
}

void DrawSoundLengthPanel() {
    MouseHiddenScope hidden;
    SmallText(10, 198, "Sound length", 11);
    DrawSlider(kSoundLengthSlider, gParams.SoundLength);
    DrawSoundLengthReadout();
    DrawConstDurationLabel();
}

// The slider moves a copy; the parameter and its readout follow only on a change, which the result
// reports to the caller.
bool SoundLengthControl(const PointerState& p) {
    std::uint16_t length = gParams.SoundLength;
    if (!Slider(kSoundLengthSlider, p, length)) return false;
    gParams.SoundLength = length;
    DrawSoundLengthReadout();
    return true;
}

void DrawVoicesChart() {
    MouseHiddenScope hidden;
    SmallText(37, 241, "Vcs. Params.", 11);
    SmallText(30, 321, "Freqs.", 3);
    SmallText(95, 321, "Vol.", 3);
    LineInColour(10, 254, 130, 254, 9);
    const int voices = VoiceLimit(gParams);
    const int step = 64 / voices;
    // The chart is 64 rows high: 16 voices stand 4 rows apart, leaving one row free between marks
    // 3 rows high, while 64 voices stand 1 apart and have room for single rows only.
    for (int i = 1; i <= voices; ++i) DrawVoiceMarks(i, 257 + i * step, voices == 16 ? 3 : 1);
}
